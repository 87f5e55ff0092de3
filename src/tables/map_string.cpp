/*
 * Reads and writes map strings, which are runs of "[a,b]" pairs. MapScanner hands out one pair at
 * a time from a view into the text, so the text must outlive the scanner. checkMap and
 * decodeMapPairs both call next() until done(): checkMap stops at the first bad pair with a code
 * and that pair's text, while decodeMapPairs keeps the good pairs up to a limit. buildMapString
 * writes cells back in the same form.
 */
#include "tables/map_string.hpp"

#include "common/text.hpp"

namespace tessaro {

MapKind mapKindOfType(std::string_view type) {
  const std::string t = toUpperAscii(trimView(type));
  // Only coil and input status types are status maps; any other text, blank included, is a
  // register map.
  return (t == "COIL STATUS" || t == "INPUT STATUS") ? StatusMap : RegisterMap;
}

bool mapPairInRange(MapKind kind, int a, int b) {
  if (a < 0 || a > kMaxMapPosition) return false;
  // In a status map b must be 1..8, so [5,9] is out of range there but fine in a register map.
  if (kind == StatusMap) return b >= 1 && b <= 8;
  return b >= 0 && b <= kMaxMapPosition;
}

MapScanner::MapScanner(std::string_view map) : rest_(trimView(map)) {}

MapScanner::Step MapScanner::next() {
  Step step;
  step.kind = Step::Malformed;
  // Every view below points into the same text, so the pair's text is the
  // span from its "[" to wherever the scan stops.
  const char* const end = rest_.data() + rest_.size();
  // Anything before the next "[" is skipped, so "x[1,2]" reads as [1,2].
  std::size_t open = rest_.find('[');
  if (open == std::string_view::npos) {
    step.text = rest_;
    rest_ = {};
    return step;
  }
  const char* const first = rest_.data() + open;
  auto upTo = [first](const char* last) { return std::string_view(first, static_cast<std::size_t>(last - first)); };
  rest_ = trimView(rest_.substr(open + 1));
  std::size_t comma = rest_.find(',');
  if (comma == std::string_view::npos) {
    step.text = upTo(end);
    rest_ = {};
    return step;
  }
  // An unreadable number gives -1, which both callers treat as malformed; a written -1 is refused
  // the same way.
  step.a = Text_To_Int(trimView(rest_.substr(0, comma)), -1);
  rest_ = trimView(rest_.substr(comma + 1));
  std::size_t close = rest_.find(']');
  if (close == std::string_view::npos) {
    step.text = upTo(end);
    rest_ = {};
    return step;
  }
  step.b = Text_To_Int(trimView(rest_.substr(0, close)), -1);
  step.text = upTo(rest_.data() + close + 1);
  rest_ = trimView(rest_.substr(close + 1));
  step.kind = Step::Pair;
  return step;
}

// Gives only checkMap's code: 1 when good, 2 when malformed, 3 when out of range, and 4 when the
// pair count differs from NumPoint.
int Check_Map(std::string_view str_map, int NumPoint, int TypePoint) {
  return checkMap(str_map, NumPoint, TypePoint).code;
}

MapCheck checkMap(std::string_view str_map, int NumPoint, int TypePoint) {
  // TypePoint 0 means a status map; any other value means a register map.
  const MapKind kind = TypePoint == 0 ? StatusMap : RegisterMap;
  MapScanner scan(str_map);
  MapCheck result;
  do {
    MapScanner::Step s = scan.next();
    const int code = (s.kind == MapScanner::Step::Malformed || s.a == -1 || s.b == -1) ? 2
                     : !mapPairInRange(kind, s.a, s.b)                                 ? 3
                                                                                       : 1;
    if (code != 1) {
      result.code = code;
      // The failing pair is named by its 1-based position, so a bad third pair gives 3. An empty
      // map fails with code 2 and names no pair, because its text is empty.
      if (!s.text.empty()) {
        result.pair = result.pairs + 1;
        result.text = std::string(s.text);
      }
      return result;
    }
    ++result.pairs;
  } while (!scan.done());
  // Every pair can be good and the map still fail: "[1,2][3,4]" with NumPoint 3 gives 4.
  if (result.pairs != NumPoint) result.code = 4;
  return result;
}

std::vector<std::array<int, 2>> decodeMapPairs(std::string_view map, MapKind kind, int maxPairs) {
  std::vector<std::array<int, 2>> pairs;
  MapScanner scan(map);
  do {
    MapScanner::Step s = scan.next();
    if (s.kind == MapScanner::Step::Malformed || s.a == -1 || s.b == -1) break;
    if (!mapPairInRange(kind, s.a, s.b)) break;
    // Pairs beyond maxPairs are dropped, as is everything from the first bad pair on.
    if (static_cast<int>(pairs.size()) >= maxPairs) break;
    pairs.push_back({s.a, s.b});
  } while (!scan.done());
  return pairs;
}

std::string buildMapString(const std::vector<std::array<std::string, 2>>& cells) {
  std::string out;
  for (const auto& c : cells)
    out += "[" + std::to_string(Text_To_Int(c[0], 0)) + "," + std::to_string(Text_To_Int(c[1], 0)) + "]";
  return out;
}

}  // namespace tessaro
