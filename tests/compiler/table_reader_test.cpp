#include "compiler/table_reader.hpp"

#include <gtest/gtest.h>

#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

TableFile openText(const std::string& text, const std::string& name = "T.xml") {
  static ProjectInMemory project;
  project.set(name, text);
  return TableFile::open(project, name);
}

TEST(TableReader, FieldConversionsFollowTheirRule) {
  TableFile t =
      openText("<T><row A=\"0x1F\" B=\" 12\" C=\"12 \" D=\"\" E=\"$ff\" F=\"-3\" Y=\"Y\" y=\"y\" N=\"N\"/></T>");
  auto rows = t.rows();
  ASSERT_EQ(rows.size(), 1u);
  const RowFields& r = rows[0];
  struct Case {
    const char* attr;
    std::int32_t expected;
  } cases[] = {{"A", 31}, {"B", 12}, {"C", -7}, {"D", -7}, {"E", 255}, {"F", -3}, {"missing", -7}};
  for (const auto& c : cases) EXPECT_EQ(r.integer(c.attr, -7), c.expected) << c.attr;

  EXPECT_EQ(r.strictInteger("A"), 31);
  EXPECT_TRUE(r.flagExact("Y"));
  EXPECT_FALSE(r.flagExact("y"));
  EXPECT_TRUE(r.flagUpper("y"));
  EXPECT_FALSE(r.flagUpper("N"));
  EXPECT_FALSE(r.flagUpper("missing"));
}

TEST(TableReader, UnguardedStrictFieldNamesFileRowAndAttribute) {
  TableFile t = openText("<T><row A=\"1\"/><row A=\"abc\"/><row/></T>", "Modbus_Read_Req.xml");
  auto rows = t.rows();
  ASSERT_EQ(rows.size(), 3u);
  try {
    rows[1].strictInteger("A");
    FAIL() << "no error";
  } catch (const BuildError& e) {
    EXPECT_EQ(e.file(), "Modbus_Read_Req.xml");
    EXPECT_EQ(e.row(), 2);
    EXPECT_EQ(e.attribute(), "A");
    EXPECT_STREQ(e.what(), "Modbus_Read_Req.xml, row 2, attribute \"A\": \"abc\" is not a valid integer value");
  }
  try {
    rows[2].strictInteger("A");
    FAIL() << "no error";
  } catch (const BuildError& e) {
    EXPECT_EQ(e.row(), 3);
    EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos);
  }
}

TEST(TableReader, MalformedFileStopsWithFileLineAndParserReason) {
  try {
    openText("<T>\n<row A=\"1\">\n</T>", "J1939_Receive.xml");
    FAIL() << "no error";
  } catch (const BuildError& e) {
    EXPECT_EQ(e.file(), "J1939_Receive.xml");
    EXPECT_NE(e.reason().find("not well-formed"), std::string::npos) << e.what();
    EXPECT_NE(e.reason().find("line 3"), std::string::npos) << e.what();
    EXPECT_NE(e.reason().find("mismatch"), std::string::npos) << e.what();
  }
}

TEST(TableReader, RowsAreEveryChildOfTheFirstNode) {
  // Every child node counts, whatever its name; a leading declaration or
  // comment becomes the root and so yields no rows; a missing file has none.
  auto rowCount = [](const std::string& text) {
    const TableFile t = openText(text);
    return t.rows().size();
  };
  EXPECT_EQ(rowCount("<T><row/><other/><!--c--></T>"), 3u);
  EXPECT_EQ(rowCount("<?xml version=\"1.0\"?><T><row/></T>"), 0u);
  EXPECT_EQ(rowCount("<!--x--><T><row/></T>"), 0u);
  ProjectInMemory none;
  TableFile missing = TableFile::open(none, "T.xml");
  EXPECT_FALSE(missing.present());
  EXPECT_TRUE(missing.rows().empty());
}

TEST(SettingsReader, ElementDefaultWhenMissingOrBadSettingsPresence) {
  ProjectInMemory p;
  p.set("ParGen.xml", "<Par_Gen><A>7</A><B>x</B><C></C><D>0x10</D></Par_Gen>");
  SettingsFile s = SettingsFile::open(p, "ParGen.xml");
  EXPECT_TRUE(s.present());
  EXPECT_EQ(s.integer("A", 5), 7);
  EXPECT_EQ(s.integer("B", 5), 5);
  EXPECT_EQ(s.integer("C", 5), 5);
  EXPECT_EQ(s.integer("D", 5), 16);
  EXPECT_EQ(s.integer("E", 5), 5);
  // The value is all of the element's text; a comment between its pieces is skipped, never its end.
  p.set("ParGen.xml", "<Par_Gen><J1939_TIMEOUT>3<!--c-->0</J1939_TIMEOUT></Par_Gen>");
  EXPECT_EQ(SettingsFile::open(p, "ParGen.xml").integer("J1939_TIMEOUT", 5), 30);
  EXPECT_FALSE(SettingsFile::open(ProjectInMemory{}, "ParGen.xml").present());
}

TEST(CodeTables, MapCodesToRates) {
  struct Case {
    std::int32_t code;
    std::uint32_t j1939, j1939Type6, can, serial;
  } cases[] = {
      {0, 10000, 10000, 10000, 1200},      {3, 100000, 100000, 62500, 9600},    {5, 250000, 250000, 125000, 38400},
      {7, 800000, 800000, 500000, 115200}, {8, 1000000, 1000000, 800000, 9600}, {9, 250000, 667000, 1000000, 9600},
      {10, 250000, 750000, 250000, 9600},  {-1, 250000, 250000, 250000, 9600},  {11, 250000, 250000, 250000, 9600},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(j1939BitRate(c.code, 5), c.j1939) << c.code;
    EXPECT_EQ(j1939BitRate(c.code, 6), c.j1939Type6) << c.code;
    EXPECT_EQ(canBitRate(c.code), c.can) << c.code;
    EXPECT_EQ(serialBaudRate(c.code), c.serial) << c.code;
  }
}

}  // namespace
