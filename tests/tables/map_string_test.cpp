#include "tables/map_string.hpp"

#include <gtest/gtest.h>

using namespace tessaro;

TEST(MapString, CheckMapCodes) {
  struct {
    const char* map;
    int points;
    int typePoint;  // 0 status, 1 register
    int expected;
  } const cases[] = {
      {"[1,2][3,0][0,0]", 3, 1, 1},
      {"[1,2] [3,4]", 2, 1, 1},        // text between pairs is skipped
      {" [ 1 , 2 ]x[3,4] ", 2, 1, 1},  // blanks inside pairs are trimmed
      {"[1,2][3,4]y", 2, 1, 2},        // trailing text is a pair without "["
      {"[0x10,$20]", 1, 1, 1},         // hexadecimal numbers
      {"[2000,2000]", 1, 1, 1},
      {"[5,1][6,8]", 2, 0, 1},
      {"", 1, 1, 2},  // every request needs a map
      {"   ", 0, 1, 2},
      {"1,2", 1, 1, 2},    // no "["
      {"[1 2]", 1, 1, 2},  // no ","
      {"[1,2", 1, 1, 2},   // no "]"
      {"[a,2]", 1, 1, 2},
      {"[1,2 ]", 1, 1, 1},
      {"[-1,2]", 1, 1, 2},  // -1 reads as "not a number"
      {"[1,2][3,4", 2, 1, 2},
      {"[-2,2]", 1, 1, 3},
      {"[2001,0]", 1, 1, 3},
      {"[1,2001]", 1, 1, 3},
      {"[5,0]", 1, 0, 3},  // bit 0 does not exist
      {"[5,9]", 1, 0, 3},
      {"[5,3][2001,1][x,1]", 3, 0, 3},  // the first faulty pair decides
      {"[1,2]", 2, 1, 4},               // one pair fewer than NPoint
      {"[1,2][3,4][5,6]", 2, 1, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Check_Map(c.map, c.points, c.typePoint), c.expected) << '"' << c.map << "\" " << c.points;
}

TEST(MapString, KindOfTypeIsTrimmedAndCaseBlind) {
  EXPECT_EQ(mapKindOfType("Coil Status"), StatusMap);
  EXPECT_EQ(mapKindOfType(" coil status "), StatusMap);
  EXPECT_EQ(mapKindOfType("INPUT STATUS"), StatusMap);
  EXPECT_EQ(mapKindOfType("Holding Register"), RegisterMap);
  EXPECT_EQ(mapKindOfType(""), RegisterMap);
  EXPECT_EQ(mapKindOfType("Coil  Status"), RegisterMap);
}

TEST(MapString, DecodeStopsAtTheFirstFaultyPairAndAtTheRowCount) {
  using P = std::vector<std::array<int, 2>>;
  EXPECT_EQ(decodeMapPairs("[5,6][0,7]", RegisterMap, 3), (P{{5, 6}, {0, 7}}));
  EXPECT_EQ(decodeMapPairs("[5,6][0,7][1,1]", RegisterMap, 2), (P{{5, 6}, {0, 7}}));
  EXPECT_EQ(decodeMapPairs("[3,0][4,1]", StatusMap, 2), P{});
  EXPECT_EQ(decodeMapPairs("[4,1][3,0][5,1]", StatusMap, 3), (P{{4, 1}}));
  EXPECT_EQ(decodeMapPairs("[4,1][x,1]", StatusMap, 3), (P{{4, 1}}));
  EXPECT_EQ(decodeMapPairs("", RegisterMap, 3), P{});
}

TEST(MapString, BuildReadsCellsWithDefaultZero) {
  EXPECT_EQ(buildMapString({{"5", "6"}, {"<None>", "7"}, {"<None>", "<None>"}}), "[5,6][0,7][0,0]");
  EXPECT_EQ(buildMapString({{"", ""}}), "[0,0]");
  EXPECT_EQ(buildMapString({{"0x10", " 3"}, {"3 ", "-"}}), "[16,3][0,0]");
  EXPECT_EQ(buildMapString({}), "");
}

// What the request dialogs' status line says about a bad map: the pair at
// fault, as the user wrote it.
TEST(MapString, CheckMapNamesThePairAtFault) {
  struct {
    const char* map;
    int points, typePoint;
    MapCheck expected;
  } const cases[] = {
      {"[1,2][3,4]", 2, 1, {1, 0, "", 2}},
      {"", 1, 1, {2, 0, "", 0}},                  // empty: no pair to name
      {"[1,2] [3 4]", 2, 1, {2, 2, "[3 4]", 1}},  // the rest of the map when "," or "]" is missing
      {"[1,2][3,4]y", 2, 1, {2, 3, "y", 2}},
      {"[1,2][ x ,4]", 2, 1, {2, 2, "[ x ,4]", 1}},
      {"[5,3] [2001, 1][x,1]", 3, 0, {3, 2, "[2001, 1]", 1}},
      {"[5,0]", 1, 0, {3, 1, "[5,0]", 0}},
      {"[1,2]", 2, 1, {4, 0, "", 1}},
      {"[1,2][3,4][5,6]", 2, 1, {4, 0, "", 3}},
  };
  for (const auto& c : cases) {
    const MapCheck m = checkMap(c.map, c.points, c.typePoint);
    EXPECT_EQ(m.code, c.expected.code) << c.map;
    EXPECT_EQ(m.pair, c.expected.pair) << c.map;
    EXPECT_EQ(m.text, c.expected.text) << c.map;
    EXPECT_EQ(m.pairs, c.expected.pairs) << c.map;
    EXPECT_EQ(Check_Map(c.map, c.points, c.typePoint), m.code) << c.map;
  }
}
