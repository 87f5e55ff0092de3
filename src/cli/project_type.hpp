#pragma once
// The product type a project folder names: the number in its file
// `product_type` (the example projects have one). A project built as another
// type would give banks of the wrong device, so the folder's word wins over
// the program's default and a --type that contradicts it is refused.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/catalogue.hpp"

namespace tessaro {

inline constexpr const char* kProductTypeFile = "product_type";

struct ProjectTypeChoice {
  bool ok = false;
  ProductType type = 0;
  bool named = false;   // the folder names the type
  std::string message;  // why not, when !ok
};

// Product types as messages name them: runs of three or more read "a to b",
// the last joined by "or" ("0 to 10 or 1006"). Of the catalogue's when none given.
std::string productTypesText(std::vector<ProductType> types);
std::string knownProductTypesText();

// The type to serve for the project in `dir`: `given` (from --type) when
// the folder names none or the same; the folder's when nothing is given;
// `fallback` when neither. Refused: a `product_type` file that names no
// product type (or cannot be read), and a `given` type the folder contradicts.
ProjectTypeChoice chooseProjectType(const std::filesystem::path& dir, std::optional<ProductType> given,
                                    ProductType fallback);

}  // namespace tessaro
