/*
 * Reads and writes the shell's settings file with loadShellSettings and Save_Setting. Loading
 * takes each value on its own and falls back to that value's default when the element is missing
 * or its text is not exact. Saving writes one fixed document with no declaration or whitespace,
 * and adds update_host and a windows element only when there is a host or a placed window. Round
 * trips check that what was saved loads back the same.
 */
#include "shell/settings_file.hpp"

#include <gtest/gtest.h>

#include "temp_dir.hpp"

using namespace tessaro;

namespace {

// Every group is filled in. Its closing tag "</Conf_Settings>" is 16 characters long, so inserting
// at size() - 16 puts new elements just inside the root.
const char* const kFull =
    "<Conf_Settings><lastproj><projectname>Pump</projectname></lastproj>"
    "<lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
    "<lastlang><language>Deutsch</language></lastlang>"
    "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update></lastinternet>"
    "</Conf_Settings>";

TEST(SettingsFile, LoadsEveryValueOnItsOwn) {
  struct Case {
    std::string xml;
    ShellSettings expected;
  };
  // Builds the expected settings from the five values the loop compares.
  auto s = [](std::string p, std::string ip, std::string lang, bool inet, bool upd) {
    ShellSettings x;
    x.projectName = p, x.ipAddress = ip, x.language = lang, x.internetEnabled = inet, x.checkAtStart = upd;
    return x;
  };
  const Case cases[] = {
      {kFull, s("Pump", "10.0.0.7", "Deutsch", true, true)},
      // Missing groups and values take their own defaults.
      {"<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>",
       s("", "192.168.2.205", "Deutsch", false, false)},
      {"<Conf_Settings><lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
       "</lastinternet></Conf_Settings>",
       s("", "192.168.2.205", "English", true, false)},
      {"<Conf_Settings><lastinternet><enable_internet>yes</enable_internet><enable_update> 1</enable_update>"
       "</lastinternet></Conf_Settings>",
       s("", "192.168.2.205", "English", false, false)},
      // A declaration or comment in front is not the root.
      {std::string("<?xml version=\"1.0\"?>") + kFull, s("Pump", "10.0.0.7", "Deutsch", true, true)},
      {std::string("<!-- saved -->") + kFull, s("Pump", "10.0.0.7", "Deutsch", true, true)},
      // The root's name is not checked.
      {"<Other><lastproj><projectname>P</projectname></lastproj></Other>",
       s("P", "192.168.2.205", "English", false, false)},
      {"<Conf_Settings><lastproj><projectname>Pu", s("", "192.168.2.205", "English", false, false)},
  };
  TempDir dir;
  const auto file = dir.path() / "Tessaro.xml";
  for (const auto& c : cases) {
    // One file is overwritten for every case.
    ASSERT_TRUE(writeFileAtomic(file, c.xml));
    ShellSettings got = loadShellSettings(file);
    EXPECT_EQ(got.projectName, c.expected.projectName) << c.xml;
    EXPECT_EQ(got.ipAddress, c.expected.ipAddress) << c.xml;
    EXPECT_EQ(got.language, c.expected.language) << c.xml;
    EXPECT_EQ(got.internetEnabled, c.expected.internetEnabled) << c.xml;
    EXPECT_EQ(got.checkAtStart, c.expected.checkAtStart) << c.xml;
  }
  // A file that does not exist also loads as defaults.
  ShellSettings none = loadShellSettings(dir.path() / "missing.xml");
  EXPECT_EQ(none.ipAddress, "192.168.2.205");
  EXPECT_EQ(none.language, "English");
}

TEST(SettingsFile, SaveSettingWritesTheExactDocument) {
  TempDir dir;
  const auto file = dir.path() / "Tessaro.xml";
  ShellSettings first;  // first run: nothing chosen yet
  // Default settings still write every group, with an empty project name.
  ASSERT_TRUE(Save_Setting(file, first));
  EXPECT_EQ(*readFileBytes(file),
            "<Conf_Settings><lastproj><projectname></projectname></lastproj><lastipadd><ipaddress>192.168.2.205"
            "</ipaddress></lastipadd><lastlang><language>English</language></lastlang><lastinternet>"
            "<enable_internet>0</enable_internet><enable_update>0</enable_update></lastinternet>"
            "</Conf_Settings>");

  ShellSettings s = loadShellSettings(file);
  // An ampersand has to survive the round trip through XML.
  s.projectName = "Pump & Co";
  s.internetEnabled = true;
  ASSERT_TRUE(Save_Setting(file, s));
  ShellSettings back = loadShellSettings(file);
  EXPECT_EQ(back.projectName, "Pump & Co");
  EXPECT_TRUE(back.internetEnabled);
  EXPECT_FALSE(back.checkAtStart);
  // No update host was read, so none is written or loaded back.
  EXPECT_FALSE(back.updateHost.has_value());
}

TEST(SettingsFile, UpdateHostIsKeptAsRead) {
  TempDir dir;
  const auto file = dir.path() / "Tessaro.xml";
  // The host element goes just before the closing root tag, after lastinternet.
  ASSERT_TRUE(writeFileAtomic(file, std::string(kFull).insert(std::string(kFull).size() - 16,
                                                              "<update_host>http://127.0.0.1:8080</update_host>")));
  ShellSettings s = loadShellSettings(file);
  ASSERT_EQ(s.updateHost, "http://127.0.0.1:8080");
  ASSERT_TRUE(Save_Setting(file, s));
  // Save_Setting writes the host it loaded back unchanged.
  EXPECT_EQ(loadShellSettings(file).updateHost, "http://127.0.0.1:8080");
}

// Window places come after every other element and only once a window was
// placed; what does not read as a place is dropped on its own.
TEST(SettingsFile, WindowPlacesFollowTheOtherElements) {
  TempDir dir;
  const auto file = dir.path() / "Tessaro.xml";
  ASSERT_TRUE(writeFileAtomic(file, std::string(kFull)));
  ShellSettings s = loadShellSettings(file);
  EXPECT_TRUE(s.windowPlaces.empty());
  ASSERT_TRUE(Save_Setting(file, s));
  // Equal bytes also show that Save_Setting writes the groups in the same order as kFull.
  EXPECT_EQ(*readFileBytes(file), kFull);  // nothing placed: the file is unchanged

  // Coordinates may be negative; the key is the window's name.
  s.windowPlaces["TFReceive_J1939_803"] = {10, -20, 900, 600};
  ASSERT_TRUE(Save_Setting(file, s));
  const std::string written = *readFileBytes(file);
  // The windows element goes after lastinternet, with its attributes in the order name, x, y,
  // width, height.
  EXPECT_EQ(written, std::string(kFull).insert(std::string(kFull).size() - 16,
                                               "<windows><window name=\"TFReceive_J1939_803\" x=\"10\" y=\"-20\" "
                                               "width=\"900\" height=\"600\"/></windows>"));
  EXPECT_EQ(loadShellSettings(file).windowPlaces, s.windowPlaces);

  // Every window except A is dropped, for a zero width, a non-numeric x, a missing name or a width
  // of 99999999.
  const std::string bad =
      std::string(kFull).insert(std::string(kFull).size() - 16,
                                "<windows><window name=\"A\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
                                "<window name=\"NoSize\" x=\"1\" y=\"2\" width=\"0\" height=\"4\"/>"
                                "<window name=\"Text\" x=\"a\" y=\"2\" width=\"3\" height=\"4\"/>"
                                "<window x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
                                "<window name=\"Huge\" x=\"1\" y=\"2\" width=\"99999999\" height=\"4\"/></windows>");
  ASSERT_TRUE(writeFileAtomic(file, bad));
  const auto places = loadShellSettings(file).windowPlaces;
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places.at("A"), (WindowPlace{1, 2, 3, 4}));
}

TEST(SettingsFile, WriteFailureIsReported) {
  TempDir dir;
  // The parent folder does not exist, so the write fails.
  IoResult r = Save_Setting(dir.path() / "no-such-folder" / "Tessaro.xml", ShellSettings{});
  EXPECT_FALSE(r);
  // The message names the file.
  EXPECT_NE(r.message.find("Tessaro.xml"), std::string::npos);
}

}  // namespace
