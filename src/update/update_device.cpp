/*
 * Returns the dialog of the catalogue route for the type, the board and Select_Type_808's answer
 * for the ParGen file.
 */
#include "update/update_device.hpp"

namespace tessaro {

UpdateDialog chooseUpdateDialog(ProductType type, int board, const std::filesystem::path& parGenPath) {
  return updateRoute(type, board, Select_Type_808(type, parGenPath)).dialog;
}

}  // namespace tessaro
