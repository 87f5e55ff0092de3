#pragma once
// What the table tests build their cases from: a grid filled from rows of
// cell texts, a validation result as one text, and the built-in texts.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/texts.hpp"
#include "tables/table.hpp"

namespace tessaro::test {

// Rows 1, 2, ... of the grid, each from its first column on.
inline TableGrid gridOf(const TableSchema& s, const std::vector<std::vector<std::string>>& rows) {
  TableGrid g(s);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      g.setCell(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
  return g;
}

// The numbered rows only, each from its first column on.
inline TableGrid gridAt(const TableSchema& s, const std::vector<std::pair<int, std::vector<std::string>>>& rows) {
  TableGrid g(s);
  for (const auto& [r, cells] : rows)
    for (std::size_t c = 0; c < cells.size(); ++c) g.setCell(r, static_cast<int>(c) + 1, cells[c]);
  return g;
}

// The whole message of a refused value, or "valid".
inline std::string messageOf(const std::optional<ValidationError>& e) { return e ? e->message : "valid"; }

inline const TextTable& texts() {
  static const TextTable t;
  return t;
}

}  // namespace tessaro::test
