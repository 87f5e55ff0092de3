/*
 * Builds the message of a BuildError from its parts and keeps the parts for callers.
 */
#include "compiler/build_error.hpp"

namespace tessaro {

namespace {

// For example, file "a.xml", row 3, attribute "x" and reason "bad" give `a.xml, row 3, attribute
// "x": bad`. Row 0 and an empty attribute are left out.
std::string describe(const std::string& file, int row, const std::string& attribute, const std::string& reason) {
  if (file.empty()) return reason;
  std::string m = file;
  if (row > 0) m += ", row " + std::to_string(row);
  if (!attribute.empty()) m += ", attribute \"" + attribute + "\"";
  return m + ": " + reason;
}

}  // namespace

// The base is initialised before the members, so describe reads file and attribute before they are
// moved.
BuildError::BuildError(std::string file, int row, std::string attribute, std::string reason)
    : std::runtime_error(describe(file, row, attribute, reason)),
      file_(std::move(file)),
      row_(row),
      attribute_(std::move(attribute)),
      reason_(std::move(reason)) {}

}  // namespace tessaro
