#pragma once
// The map string of a Modbus master request: one pair [a,b] per Modbus point,
// in point order, e.g. "[1,2][3,0][0,0]". For a register a and b are the J1939
// byte positions of its high and low byte; for a status point a is the byte
// position and b the bit 1..8. Position 0 means "no byte".
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

inline constexpr int kMaxMapPosition = 2000;
// The most points a request can have (read requests of coils or inputs).
inline constexpr int kMaxMapPoints = 2000;

// Point kinds; the numbers are those the request dialogs pass as TypePoint.
enum MapKind : int { StatusMap = 0, RegisterMap = 1 };

// "COIL STATUS" or "INPUT STATUS" (trimmed, upper-cased) are bit points;
// every other type is a register request.
MapKind mapKindOfType(std::string_view type);

// Whether a decoded pair may stand in a map of this kind.
bool mapPairInRange(MapKind kind, int a, int b);

// Walks a map string pair by pair: "[", ",", "]" are looked for in this
// order; text between a "]" and the next "[" is skipped.
class MapScanner {
 public:
  struct Step {
    enum Kind { Pair, Malformed } kind;
    int a = -1, b = -1;     // Text_To_Int with default -1 of the trimmed numbers
    std::string_view text;  // the pair as written, from "[" to "]" (to the end when malformed)
  };
  explicit MapScanner(std::string_view map);
  bool done() const { return rest_.empty(); }
  Step next();

 private:
  std::string_view rest_;
};

// `Check_Map`: 1 valid, 2 malformed (an empty map included), 3 a pair out of
// range, 4 the number of pairs differs from NumPoint.
int Check_Map(std::string_view str_map, int NumPoint, int TypePoint);

// `Check_Map` with what it found: the code, the pair at fault (codes 2 and
// 3: its 1-based number and its text as written; 0 and empty for an empty
// map) and the number of valid pairs read.
struct MapCheck {
  int code = 1;
  int pair = 0;
  std::string text;
  int pairs = 0;
};
MapCheck checkMap(std::string_view str_map, int NumPoint, int TypePoint);

// The pairs decoded until the first malformed or out-of-range pair, at most
// `maxPairs` of them (the map dialog's `Decode_String_Setting`).
std::vector<std::array<int, 2>> decodeMapPairs(std::string_view map, MapKind kind, int maxPairs);

// Map string from the two position cells of each point: "[" h "," l "]" with
// h and l read by Text_To_Int with default 0 ("<None>" and blanks are 0).
std::string buildMapString(const std::vector<std::array<std::string, 2>>& cells);

}  // namespace tessaro
