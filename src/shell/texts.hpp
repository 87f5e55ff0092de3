#pragma once
// The text table: every caption and message of the configurator, by index,
// English by default and overwritten entry by entry from a language file.
#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/atomic_file.hpp"

namespace tessaro {

// The original table holds 827 texts (0..826); the texts that came later
// follow them, so every original index keeps its meaning.
inline constexpr int kOriginalTextCount = 827;
inline constexpr int kTextCount = 841;
extern const std::array<const char*, kTextCount> kEnglishTexts;

// The texts added after the original table, by name.
struct TextId {
  enum : int {
    VersionCheckFailed = 827,
    VersionCheckRunning,
    MapEmpty,
    MapMalformedPair,
    MapStatusPairOutOfRange,
    MapRegisterPairOutOfRange,
    MapPairCount,
    ValidationStatusLine,
    RowsBelowGapQuestion,
    RowsWithoutKeyQuestion,
    InsertLosesLastRowQuestion,
    BackupKept,
    BackupFailed,
    BuildRunning,
  };
};
static_assert(TextId::BuildRunning == kTextCount - 1);

class TextTable {
 public:
  TextTable() { Load_Default_Lang(); }

  // Empties the table and fills it with the English texts.
  void Load_Default_Lang();
  // Applies a language file; false (table unchanged) when it cannot be read.
  bool Load_Lang_File(const std::filesystem::path& path);
  // Applies the lines of an already decoded (UTF-8) language file.
  void applyLanguageText(std::string_view utf8);
  // English, then "<folder>/<language>.lng" when it exists, else English.lng.
  // Returns the language in effect ("English" when the file is missing).
  std::string Init_Lang(const std::filesystem::path& languageFolder, const std::string& language);

  // Text by index; empty for an index outside the table.
  const std::string& operator[](int index) const;
  int count() const { return count_; }

 private:
  std::vector<std::string> texts_;
  int count_ = 0;
};

// `pattern` with "%1" .. "%9" replaced by the arguments; a placeholder
// without an argument stays as it is.
std::string formatText(std::string_view pattern, std::initializer_list<std::string> args);

// A language file that sets every entry of `texts` ("STR<n> = <text>"), UTF-8
// with a byte-order mark; a text with blanks at either end is written
// between pilcrows, so reading the file back gives the table exactly.
std::string languageFileText(const TextTable& texts);

// The language file shipped with the program, written from the built-in texts.
inline constexpr const char* kEnglishLanguageFile = "English.lng";

// When the language folder in use is not the program's own (an installed
// copy keeps its data in the user's folder), the shipped English file is
// copied there once, so English is always offered. Nothing happens when the
// folder has the file already or the program has none; a failed copy is
// returned.
IoResult seedLanguageFolder(const std::filesystem::path& shippedFolder, const std::filesystem::path& languageFolder);

// A text file's bytes as UTF-8: a byte-order mark selects UTF-8 or UTF-16
// (LE, BE); without one, the ANSI code page on Windows, and elsewhere UTF-8
// when the bytes are valid UTF-8, else Windows-1252.
std::string decodeTextFile(std::string_view bytes);

}  // namespace tessaro
