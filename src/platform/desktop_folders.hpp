#pragma once
// Where the configurator keeps MASTER, PROJECTS, LANGUAGE and Tessaro.xml:
// beside the program when that folder can be written (a copy unpacked by the
// user), else in the per-user application-data folder (an installed copy).
#include <filesystem>

namespace tessaro {

bool folderIsWritable(const std::filesystem::path& folder);
std::filesystem::path userDataFolder();  // created when missing
std::filesystem::path shellDataFolder(const std::filesystem::path& programFolder);

}  // namespace tessaro
