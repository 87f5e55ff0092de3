#pragma once
// Which update dialog "Update Device" opens.
#include <filesystem>

#include "shell/catalogue.hpp"

namespace tessaro {

// The dialog of the product type's update route; types 7 and 9 take the
// hardware variant from the project's ParGen.xml (`Select_Type_808`).
// `board` is 1 for the USB button, 0 otherwise.
UpdateDialog chooseUpdateDialog(ProductType type, int board, const std::filesystem::path& parGenPath);

}  // namespace tessaro
