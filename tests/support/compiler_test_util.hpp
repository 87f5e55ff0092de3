/*
 * Turns hand-written expectation files and in-memory values into the bytes, XML and project
 * folders that the compiler tests feed in and compare against. An expected image is built from a
 * token text, and `le` and its fixed-width wrappers read numbers back out of it or out of a
 * compiled bank, which `bank` picks from a BankSet by name. The XML builders produce input
 * documents in the editors' layout. `shownField` pulls one value out of a text dump.
 */
#pragma once
// Helpers shared by the compiler tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/atomic_file.hpp"
#include "compiler/bank_set.hpp"

namespace tessaro::testing {

using Bytes = std::vector<std::uint8_t>;

inline std::filesystem::path dataDir() { return std::filesystem::path(TESSARO_TEST_DATA) / "compiler"; }

// Reads an expected image written by hand: u8:V u16:V u32:V little-endian
// values, fill:BB:N runs, '#' comments; a line that starts with repeat:N
// stands for its other tokens N times (the empty slots of a fixed table).
inline Bytes readExpectedImage(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("missing " + path.string());
  Bytes out;
  auto append = [&](const std::string& tokens) {
    std::istringstream words(tokens);
    std::string w;
    // Each whitespace-separated token is split at its first colon into kind and rest. Values are
    // parsed with base 0, so a 0x prefix works: u16:0x1234 appends 0x34 then 0x12.
    while (words >> w) {
      const auto colon = w.find(':');
      const std::string kind = w.substr(0, colon);
      const std::string rest = w.substr(colon + 1);
      if (kind == "fill") {
        const auto c2 = rest.find(':');
        // The fill byte is always read as hex and the count as decimal: fill:ff:3 appends three
        // 0xff bytes.
        const auto byte = static_cast<std::uint8_t>(std::stoul(rest.substr(0, c2), nullptr, 16));
        out.insert(out.end(), std::stoul(rest.substr(c2 + 1)), byte);
        continue;
      }
      const unsigned long v = std::stoul(rest, nullptr, 0);
      const int n = kind == "u8" ? 1 : kind == "u16" ? 2 : kind == "u32" ? 4 : 0;
      // An unknown kind throws rather than being skipped, so a typo cannot quietly shorten the
      // image.
      if (n == 0) throw std::runtime_error("bad token " + w + " in " + path.string());
      // Bytes go lowest first, and only the low n bytes of the value are kept: u8:0x1ff appends
      // 0xff.
      for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
  };
  std::string line;
  while (std::getline(in, line)) {
    // Everything from the first '#' on is dropped. A line without '#' stays whole because find
    // returns npos.
    line = line.substr(0, line.find('#'));
    unsigned long times = 1;
    if (line.rfind("repeat:", 0) == 0) {
      std::size_t used = 0;
      // `used` counts the digits parsed, so "repeat:3 u8:0" leaves " u8:0", which is appended
      // three times. repeat:0 appends nothing.
      times = std::stoul(line.substr(7), &used);
      line = line.substr(7 + used);
    }
    for (unsigned long t = 0; t < times; ++t) append(line);
  }
  return out;
}

inline std::uint32_t le(const Bytes& b, std::size_t offset, int width) {
  std::uint32_t v = 0;
  // Reads from the highest byte down so that the first byte ends up lowest: width 2 over bytes 34
  // 12 gives 0x1234. at() throws when the range runs past the end.
  for (int i = width - 1; i >= 0; --i) v = v << 8 | b.at(offset + static_cast<std::size_t>(i));
  return v;
}
inline std::uint32_t u32At(const Bytes& b, std::size_t o) { return le(b, o, 4); }
inline std::uint32_t u16At(const Bytes& b, std::size_t o) { return le(b, o, 2); }
inline std::uint32_t u8At(const Bytes& b, std::size_t o) { return b.at(o); }

inline const Bytes& bank(const BankSet& banks, const std::string& name) {
  // The first file with that name wins. No match throws.
  for (const BankFile& f : banks)
    if (f.name == name) return f.bytes;
  throw std::runtime_error("no bank " + name);
}

// A table file as the editors write it: root, rows of attributes, version comment.
using Row = std::vector<std::pair<std::string, std::string>>;
inline std::string tableXml(const std::string& root, const std::vector<Row>& rows) {
  // Only &, < and the double quote are escaped, which is what a value inside double-quoted
  // attributes needs. Keys and the root name go in as given.
  auto esc = [](const std::string& s) {
    std::string o;
    for (char c : s) {
      if (c == '&')
        o += "&amp;";
      else if (c == '<')
        o += "&lt;";
      else if (c == '"')
        o += "&quot;";
      else
        o += c;
    }
    return o;
  };
  std::string x = "<" + root + ">";
  for (const Row& r : rows) {
    x += "<row";
    for (const auto& [k, v] : r) x += " " + k + "=\"" + esc(v) + "\"";
    x += "/>";
  }
  return x + "</" + root + "><!--SW_VERSION = 1.402-->";
}

inline std::string settingsXml(const std::map<std::string, std::string>& elements) {
  std::string x = "<Par_Gen>";
  // std::map yields the elements in key order, not in the order the caller listed them. Values are
  // inserted unescaped.
  for (const auto& [k, v] : elements) x += "<" + k + ">" + v + "</" + k + ">";
  return x + "</Par_Gen><!--SW_VERSION = 1.402-->";
}

inline void copyProject(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  // Copies only the entries directly inside `from`. copy_file with default options throws if `to`
  // already holds a file of the same name.
  for (const auto& e : std::filesystem::directory_iterator(from))
    std::filesystem::copy_file(e.path(), to / e.path().filename());
}

inline Bytes fileBytes(const std::filesystem::path& p) {
  auto s = readFileBytes(p);
  if (!s) throw std::runtime_error("cannot read " + p.string());
  return Bytes(s->begin(), s->end());
}

// What a text dump shows for `field` of the part titled `part` ("receive
// frame 2"), or "(no such field)".
inline std::string shownField(const std::string& dump, const std::string& part, const std::string& field) {
  std::istringstream lines(dump);
  std::string line;
  bool inPart = false;
  while (std::getline(lines, line)) {
    // A line that does not start with four spaces and '@' is a part header, and each header
    // decides anew whether the field lines after it belong to `part`.
    if (line.rfind("    @", 0) != 0) {
      inPart = line.rfind("  " + part + " @", 0) == 0;
      continue;
    }
    if (!inPart) continue;
    // The name starts after the run of spaces that follows the first space past the '@' token.
    const std::size_t name = line.find_first_not_of(' ', line.find(' ', 5));
    if (line.compare(name, field.size(), field) != 0) continue;
    const std::size_t value = line.find_first_not_of(' ', name + field.size());
    // Requiring a gap after the name stops a longer field from matching: for field "count", a line
    // ending "countMax 3" is skipped, while "count   7" gives "7".
    if (value != std::string::npos && value > name + field.size()) return line.substr(value);
  }
  return "(no such field)";
}

}  // namespace tessaro::testing
