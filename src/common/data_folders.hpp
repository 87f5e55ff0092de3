#pragma once
// Where the configurator keeps MASTER, PROJECTS, LANGUAGE and Tessaro.xml:
// beside the program when that folder can be written (a copy unpacked by the
// user), else in the per-user application-data folder (an installed copy).
// The configurator and tessaro-cli decide it the same way.
#include <filesystem>

namespace tessaro {

// Tries to create (and removes) a file there: permission bits do not tell
// about read-only mounts or access lists.
bool folderIsWritable(const std::filesystem::path& folder);
// %APPDATA%\Tarvex\Tessaro on Windows; $XDG_DATA_HOME/Tarvex/Tessaro or
// ~/.local/share/Tarvex/Tessaro elsewhere. Created when missing.
std::filesystem::path userDataFolder();
// A program folder below /usr belongs to the package manager: even an
// administrator's run keeps its data in the per-user folder there, so
// nothing is left behind when the package is removed.
bool managedByPackages(const std::filesystem::path& programFolder);
std::filesystem::path shellDataFolder(const std::filesystem::path& programFolder);

}  // namespace tessaro
