/*
 * Turns lists of product types into the wording that messages use, and decides which product type
 * a project folder is served as. chooseProjectType reads the folder's product_type file with a
 * small size cap and weighs it against the --type value and the fallback. Its refusals list the
 * valid numbers through knownProductTypesText.
 */
#include "cli/project_type.hpp"

#include <algorithm>

#include "common/atomic_file.hpp"
#include "common/text.hpp"

namespace tessaro {

namespace fs = std::filesystem;

// The vector is taken by value so that sorting changes only this copy. Example: {5, 1, 2} sorts to
// 1, 2, 5; the run 1, 2 is too short for "to", so the text is "1, 2 or 5". An empty list gives an
// empty string.
std::string productTypesText(std::vector<ProductType> types) {
  std::sort(types.begin(), types.end());
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < types.size();) {
    // A run grows while each number is one above the one before, so a duplicate ends a run.
    std::size_t end = i + 1;
    while (end < types.size() && types[end] == types[end - 1] + 1) ++end;
    if (end - i >= 3) {
      parts.push_back(std::to_string(types[i]) + " to " + std::to_string(types[end - 1]));
    } else {
      for (std::size_t k = i; k < end; ++k) parts.push_back(std::to_string(types[k]));
    }
    i = end;
  }
  std::string text;
  for (std::size_t k = 0; k < parts.size(); ++k)
    text += (k == 0 ? "" : k + 1 == parts.size() ? " or " : ", ") + parts[k];
  return text;
}

std::string knownProductTypesText() { return productTypesText({std::begin(kProductTypes), std::end(kProductTypes)}); }

ProjectTypeChoice chooseProjectType(const fs::path& dir, std::optional<ProductType> given, ProductType fallback) {
  const fs::path file = dir / kProductTypeFile;
  // A larger file is refused before anything is parsed; a 65-byte file, for one, never reaches the
  // number check.
  constexpr std::uintmax_t kLargest = 64;  // a number and a line end
  const ExistingFile read = readExistingFile(file, kLargest);
  // No file means the given type or the fallback, with named false because the folder said
  // nothing.
  if (read.status == ExistingFile::Status::Missing) return {true, given.value_or(fallback), false, {}};
  // Any other status, a file over the cap included, refuses the project instead of falling back.
  if (read.status != ExistingFile::Status::Ok)
    return {false, 0, false, "Cannot read the product type of the project: " + displayPath(file) + ": " + read.error};
  const std::string text = trim(read.bytes);
  const std::optional<std::int32_t> named = textToIntStrict(text);
  if (!named || !isKnownProductType(*named))
    return {false, 0, false,
            "The file " + displayPath(file) + " names no product type (" + knownProductTypesText() + "): \"" +
                (text.size() > 20 ? text.substr(0, 20) + "...\" (" + std::to_string(text.size()) + " characters)"
                                  : text + "\"")};
  if (given && *given != *named)
    return {false, 0, true,
            "The project " + displayPath(dir) + " is of product type " + std::to_string(*named) + " (its file " +
                kProductTypeFile + "), not " + std::to_string(*given) + "; leave out --type or give --type " +
                std::to_string(*named) + "."};
  return {true, *named, true, {}};
}

}  // namespace tessaro
