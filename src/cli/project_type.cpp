#include "cli/project_type.hpp"

#include "common/atomic_file.hpp"
#include "common/text.hpp"

namespace tessaro {

namespace fs = std::filesystem;

ProjectTypeChoice chooseProjectType(const fs::path& dir, std::optional<ProductType> given, ProductType fallback) {
  const fs::path file = dir / kProductTypeFile;
  constexpr std::uintmax_t kLargest = 64;  // a number and a line end
  const ExistingFile read = readExistingFile(file, kLargest);
  if (read.status == ExistingFile::Status::Missing) return {true, given.value_or(fallback), false, {}};
  if (read.status != ExistingFile::Status::Ok)
    return {false, 0, false, "Cannot read the product type of the project: " + displayPath(file) + ": " + read.error};
  const std::string text = trim(read.bytes);
  const std::optional<std::int32_t> named = textToIntStrict(text);
  if (!named || !isKnownProductType(*named))
    return {false, 0, false,
            "The file " + displayPath(file) + " names no product type (0 to 10 or 1006): \"" +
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
