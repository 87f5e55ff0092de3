/*
 * Resolves texts, falling back to a built-in English table when none is set, and builds the update
 * folders from the context's paths.
 */
#include "update/ui/update_context.hpp"

namespace tessaro {

const std::string& UpdateDialogContext::text(int index) const {
  static const TextTable english;
  return (texts ? *texts : english)[index];
}

UpdateFolders UpdateDialogContext::folders() const {
  return UpdateFolders::native(programFolder, projectPath ? projectPath() : std::filesystem::path(), masterFolder);
}

}  // namespace tessaro
