#include "common/data_folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "temp_dir.hpp"

using namespace tessaro;

namespace {

TEST(DataFolder, TheProgramFolderWhenWritableElseThePerUserFolder) {
  TempDir dir;
  EXPECT_TRUE(folderIsWritable(dir.path()));
  EXPECT_EQ(shellDataFolder(dir.path()), dir.path());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the probe leaves nothing behind
  EXPECT_FALSE(folderIsWritable(dir.path() / "missing"));

  // The per-user folder follows XDG_DATA_HOME, as the desktop's own rule does.
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", (dir.path() / "share").c_str(), 1);
  EXPECT_EQ(userDataFolder(), dir.path() / "share" / "Tarvex" / "Tessaro");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "share" / "Tarvex" / "Tessaro"));
  EXPECT_EQ(shellDataFolder(dir.path() / "missing"), dir.path() / "share" / "Tarvex" / "Tessaro");
  // An installed copy, even when root could write its folder.
  EXPECT_EQ(shellDataFolder("/usr/libexec/tessaro"), dir.path() / "share" / "Tarvex" / "Tessaro");
  EXPECT_EQ(shellDataFolder("/usr/../tmp/../usr/lib/x"), dir.path() / "share" / "Tarvex" / "Tessaro");
  EXPECT_FALSE(managedByPackages("/usrlocal/tessaro"));
  EXPECT_FALSE(managedByPackages("/opt/tessaro"));
  EXPECT_FALSE(managedByPackages("usr/tessaro"));
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");

  if (geteuid() != 0) {  // root writes into read-only folders anyway
    const auto ro = dir.path() / "ro";
    std::filesystem::create_directory(ro);
    chmod(ro.c_str(), 0555);
    EXPECT_FALSE(folderIsWritable(ro));
    chmod(ro.c_str(), 0755);
  }
}

}  // namespace
