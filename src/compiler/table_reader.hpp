#pragma once
// How the compiler reads a project's files. These are the compiler's own
// reading rules, looser than the dialogs' checks: a missing file is an empty
// table, a missing or bad value takes its stated default, and only malformed
// XML or a bad field read as an unguarded strict integer stops the build.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/xml_file.hpp"
#include "compiler/project_source.hpp"

namespace tessaro {

// One row of a table file: an attribute per field.
class RowFields {
 public:
  RowFields(const std::string& file, int row, pugi::xml_node node) : file_(file), row_(row), node_(node) {}

  int row() const { return row_; }  // 1-based

  // The attribute's text; the empty text when it is missing.
  std::string text(const char* attribute) const;
  bool has(const char* attribute) const { return static_cast<bool>(node_.attribute(attribute)); }

  // Integer with default, and guarded strict integer: both accept the
  // Text_To_Int notation and give `fallback` for a missing, empty or
  // non-numeric text, so one reader serves both.
  std::int32_t integer(const char* attribute, std::int32_t fallback) const;

  // Unguarded strict integer: a missing or non-numeric text stops the build.
  std::int32_t strictInteger(const char* attribute) const;
  // The same, read as a 64-bit integer (textToInt64Strict).
  std::int64_t strictInteger64(const char* attribute) const;

  // Flags: the text compared with "Y" exactly, or after upper-casing.
  bool flagExact(const char* attribute) const;
  bool flagUpper(const char* attribute) const;
  // ... after removing the blanks around it and upper-casing.
  bool flagTrimmedUpper(const char* attribute) const;

  [[noreturn]] void fail(const char* attribute, const std::string& reason) const;

 private:
  std::string file_;
  int row_;
  pugi::xml_node node_;
};

// A table file: every element child of the root (the document element) is a
// row, in document order, whatever its name; comments and processing
// instructions between them are not rows.
class TableFile {
 public:
  // Missing file: no rows. A file that is not well-formed, holds text beside
  // its rows (or, for the settings file, a setting holding an element), or
  // is too large: throws BuildError naming the file and the line.
  static TableFile open(const ProjectSource& source, const std::string& name, XmlLayout layout = XmlLayout::Table);

  const std::string& name() const { return name_; }
  bool present() const { return xml_.ok(); }
  // The rows point into this file's document: keep the file alive while
  // they are used (hence no rows() on a temporary).
  std::vector<RowFields> rows() const&;
  std::vector<RowFields> rows() && = delete;
  // The rows, for files whose root is found by name: none when the document
  // element is not named `element`.
  std::vector<RowFields> rowsUnder(const char* element) const&;
  std::vector<RowFields> rowsUnder(const char* element) && = delete;
  pugi::xml_node root() const { return xml_.root(); }

 private:
  std::vector<RowFields> rowsOf(pugi::xml_node root) const;

  std::string name_;
  XmlFile xml_;
};

// The settings file: each setting is the text of the root's child element of
// that name; a missing element or a bad text gives the element default.
class SettingsFile {
 public:
  static SettingsFile open(const ProjectSource& source, const std::string& name);

  bool present() const { return table_.present(); }
  std::optional<std::string> text(const char* element) const;
  std::int32_t integer(const char* element, std::int32_t elementDefault) const;
  // Unguarded strict integer: a missing element or a text that is not a
  // number stops the build.
  std::int32_t strictInteger(const char* element) const;

 private:
  TableFile table_;
};

}  // namespace tessaro
