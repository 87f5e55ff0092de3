#include "shell/texts.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

TEST(Texts, EnglishDefaults) {
  TextTable t;
  EXPECT_EQ(t.count(), kTextCount);
  EXPECT_EQ(t[0], "Begin");
  EXPECT_EQ(t[8], "None Configuration Opened ");
  EXPECT_EQ(t[34], "List of Avaliable Configurations");
  EXPECT_EQ(t[39], " J1939 ");
  EXPECT_EQ(t[74], "N\xC2\xB0");
  EXPECT_EQ(t[112], "!! Transmition Type must be \"On Data Change\" or \"On Timer\"");
  EXPECT_EQ(t[318], "!! Transmition Type must be \"On Data Change\" or \"On Timer\" or \"On Request\"");
  EXPECT_EQ(t[616], "!! Type must be \"2.0A (11bits)\" or \"2.0B (29bits)\"");
  EXPECT_EQ(t[717],
            "Error!! Is not possible to create a module greater of 64 byte. Please, uncheck the "
            "\"Module for every J1939 Frame\" option");
  EXPECT_EQ(t[65],
            "Error J1939!! Modbus Register for Remote Request (Priority and Destination) must be "
            "different form Modbus Register for Remote Request (PGN 1)");
  EXPECT_EQ(t[826], "Error J1939!! Stop Send Frames Number of Fails must be between 2 and 200");
  // The texts added later follow the original 827.
  EXPECT_EQ(t[827], "The check for a new version could not be made");
  EXPECT_EQ(t[kTextCount], "");
  EXPECT_EQ(t[-1], "");
  for (int i = 0; i < kTextCount; ++i) EXPECT_FALSE(t[i].empty()) << i;
}

TEST(Texts, LanguageLines) {
  struct Case {
    const char* line;
    int index;
    const char* expected;  // text of `index` afterwards
  } cases[] = {
      {"STR12 = Hello", 12, "Hello"},
      {"STR12=Hello", 1, "Hello"},  // the character before "=" is not part of the index
      {"STR12=Hello", 12, "Open Configuration"},
      {"STR123 = x", 123, "x"},
      {"STR841 = x", 840, "Building the configuration..."},  // beyond the table
      {"STR827 = x", 827, "x"},                              // the added texts load like the others
      {"STR-1 = x", 0, "Begin"},
      {"STRX = x", 0, "Begin"},
      {"STR5 =", 5, "Step 5"},
      {"STR5 =    ", 5, "Step 5"},
      {"STR5 = /#/ note", 5, "Step 5"},
      {"STR39 = \xC2\xB6 J1939 \xC2\xB6 /#/ padded", 39, " J1939 "},
      {"STR40 = Rate /#/ a /#/ b", 40, "Rate"},
      {"STR41 = a \xC2\xB6 b", 41, "a "},
      {"   STR3 = Step three   ", 3, "Step three"},
      {"str3 = lower", 3, "Step 3"},
      {"; STR3 = commented", 3, "Step 3"},
      {"STR3 Step three", 3, "Step 3"},
      {"STR = x", 0, "Begin"},
      {"STR 4 = four", 4, "four"},
      {"STR9 = a = b", 9, "a = b"},
  };
  for (const auto& c : cases) {
    TextTable t;
    t.applyLanguageText(c.line);
    EXPECT_EQ(t[c.index], c.expected) << c.line;
  }
}

TEST(Texts, LaterLineWinsAndBadLinesAreSkipped) {
  TextTable t;
  t.applyLanguageText("[Deutsch]\r\nSTR7 = Schritt\r\nSTRgarbage\r\n\r\nSTR7 = Schritt 7\nSTR8 = Keine \rSTR2 = Zwei");
  EXPECT_EQ(t[7], "Schritt 7");
  EXPECT_EQ(t[8], "Keine");
  EXPECT_EQ(t[2], "Zwei");
  t.Load_Default_Lang();
  EXPECT_EQ(t[7], "Step 7");
}

TEST(Texts, FileEncodings) {
  const std::string deutsch = "STR11 = Neue Konfiguration f\xC3\xBCr \xE2\x82\xAC\n";
  auto utf16 = [](const std::string& ascii, bool be) {
    std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
      // ü and € written as UTF-16 units; everything else is ASCII here
      out += be ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
  };
  struct Case {
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"\xEF\xBB\xBF" + deutsch, "Neue Konfiguration f\xC3\xBCr \xE2\x82\xAC"},
      {deutsch, "Neue Konfiguration f\xC3\xBCr \xE2\x82\xAC"},
      {"STR11 = f\xFCr \x80\n", "f\xC3\xBCr \xE2\x82\xAC"},  // not UTF-8: Windows-1252
      {utf16("STR11 = Hallo\r\n", false), "Hallo"},
      {utf16("STR11 = Hallo\r\n", true), "Hallo"},
      {std::string("\xFF\xFE", 2) + std::string("S\0T\0R\0001\0001\0 \0=\0 \0\xFC\0\xAC\x20", 20),
       "\xC3\xBC\xE2\x82\xAC"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    ASSERT_TRUE(writeFileAtomic(dir.path() / "Deutsch.lng", c.bytes));
    TextTable t;
    EXPECT_EQ(t.Init_Lang(dir.path(), "Deutsch"), "Deutsch");
    EXPECT_EQ(t[11], c.expected);
  }
}

TEST(Texts, FormatFillsNumberedPlaceholders) {
  EXPECT_EQ(formatText("Row %1, %2: %3", {"3", "PGN", "too big"}), "Row 3, PGN: too big");
  EXPECT_EQ(formatText("%2 before %1", {"a", "b"}), "b before a");  // a translation may reorder
  EXPECT_EQ(formatText("100% of %1 and %3", {"x"}), "100% of x and %3");
}

// The English language file shipped with the program is written from the
// table itself; reading it back over a table of other texts restores every
// entry exactly, blanks at either end and non-ASCII characters included.
TEST(Texts, EnglishLanguageFileRestoresEveryText) {
  const TextTable english;
  const std::string file = languageFileText(english);
  EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
  TextTable other;
  std::string scrambled;
  for (int i = 0; i < kTextCount; ++i) scrambled += "STR" + std::to_string(i) + " = other " + std::to_string(i) + "\n";
  other.applyLanguageText(scrambled);
  ASSERT_EQ(other[39], "other 39");
  other.applyLanguageText(decodeTextFile(file));
  for (int i = 0; i < kTextCount; ++i) EXPECT_EQ(other[i], english[i]) << i;
}

// The build writes LANGUAGE/English.lng beside the programs from the same
// table, so the shipped file never drifts from the program.
TEST(Texts, TheShippedEnglishFileIsTheBuiltInTable) {
  const auto shipped = std::filesystem::path(TESSARO_BIN_DIR) / "LANGUAGE" / kEnglishLanguageFile;
  const std::optional<std::string> bytes = readFileBytes(shipped);
  ASSERT_TRUE(bytes) << displayPath(shipped);
  EXPECT_EQ(*bytes, languageFileText(TextTable()));
}

// An installed copy keeps its language files in the user's folder: the
// shipped English file is copied there once, never over an existing one.
TEST(Texts, TheShippedEnglishFileSeedsAnotherLanguageFolder) {
  TempDir dir;
  const auto program = dir.path() / "program" / "LANGUAGE", user = dir.path() / "user" / "LANGUAGE";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(user);
  EXPECT_TRUE(seedLanguageFolder(program, user));  // nothing shipped: nothing to do
  EXPECT_FALSE(std::filesystem::exists(user / "English.lng"));

  ASSERT_TRUE(writeFileAtomic(program / "English.lng", std::string("STR0 = Begin")));
  EXPECT_TRUE(seedLanguageFolder(program, user));
  EXPECT_EQ(readFileBytes(user / "English.lng"), std::optional<std::string>("STR0 = Begin"));

  ASSERT_TRUE(writeFileAtomic(user / "English.lng", std::string("STR0 = edited by the user")));
  EXPECT_TRUE(seedLanguageFolder(program, user));
  EXPECT_EQ(readFileBytes(user / "English.lng"), std::optional<std::string>("STR0 = edited by the user"));
  EXPECT_TRUE(seedLanguageFolder(program, program));  // the program's own folder: left alone

  std::filesystem::remove(user / "English.lng");
  std::filesystem::remove(user);  // the folder is gone: the copy fails and says so
  const IoResult r = seedLanguageFolder(program, user);
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.message.empty());
}

TEST(Texts, InitLangFallsBackToEnglish) {
  TempDir dir;
  TextTable t;
  t.applyLanguageText("STR0 = stale");
  EXPECT_EQ(t.Init_Lang(dir.path(), "Klingon"), "English");
  EXPECT_EQ(t[0], "Begin");
  ASSERT_TRUE(writeFileAtomic(dir.path() / "English.lng", std::string("STR0 = Start")));
  EXPECT_EQ(t.Init_Lang(dir.path(), "Klingon"), "English");
  EXPECT_EQ(t[0], "Start");
  // A language file that cannot be read leaves the English texts.
  std::filesystem::create_directory(dir.path() / "Broken.lng");
  EXPECT_FALSE(t.Load_Lang_File(dir.path() / "Broken.lng"));
}

}  // namespace
