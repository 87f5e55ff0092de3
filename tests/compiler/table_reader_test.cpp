/*
 * Checks how project XML files are opened and read. TableFile::open parses a file from a project
 * and turns each element under the root element into a row. A row's attributes go through lenient
 * converters, which fall back to a default, or strict ones, which throw BuildError naming the
 * file, the 1-based row and the attribute. SettingsFile reads the text of the root's child
 * elements with the same integer rules. Broken, oversized or non-UTF-8 input is refused when the
 * file is opened, and the message gives the file and, where there is one, the line. The last test
 * maps bit-rate and baud-rate codes to rates.
 */
#include "compiler/table_reader.hpp"

#include <gtest/gtest.h>

#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// The project is static, so it lives across calls; each call overwrites the named file in that one
// project before opening it.
TableFile openText(const std::string& text, const std::string& name = "T.xml") {
  static ProjectInMemory project;
  project.set(name, text);
  return TableFile::open(project, name);
}

TEST(TableReader, FieldConversionsFollowTheirRule) {
  // The row covers each integer form: hex with "0x" and with "$", a leading space, a trailing
  // space, an empty value and a negative number.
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
  // flagExact accepts only "Y", while flagUpper also accepts "y". Both give false for "N" and for
  // a missing attribute.
  EXPECT_TRUE(r.flagExact("Y"));
  EXPECT_FALSE(r.flagExact("y"));
  EXPECT_TRUE(r.flagUpper("y"));
  EXPECT_FALSE(r.flagUpper("N"));
  EXPECT_FALSE(r.flagUpper("missing"));
}

// Rows are numbered from 1, so the second element, the one holding "abc", is reported as row 2,
// and the third element, which has no A, is row 3.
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
    // A missing attribute gets its own message, with the word "missing" in it, instead of the
    // invalid-value text.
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

TEST(TableReader, RowsAreTheElementsOfTheDocumentElement) {
  // Every element of the root is a row, whatever its name; what an XML tool
  // writes around them is not; a missing file has none.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"as the editors write it", "<T><row A=\"1\"/><other A=\"2\"/></T><!--SW_VERSION = 1.402-->"},
      {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<T><row A=\"1\"/><other A=\"2\"/></T>"},
      {"comment and PI in front", "<!--x-->\n<?tool y?>\n<T><row A=\"1\"/><other A=\"2\"/></T>"},
      {"between the rows", "<T>\n  <!-- note -->\n  <row A=\"1\"/>\n  <?pi x?>\n  <other A=\"2\"/>\n</T>\n"},
  };
  for (const Case& c : cases) {
    const TableFile t = openText(c.text);
    const auto rows = t.rows();
    ASSERT_EQ(rows.size(), 2u) << c.name;
    EXPECT_EQ(rows[0].strictInteger("A"), 1) << c.name;
    EXPECT_EQ(rows[1].strictInteger("A"), 2) << c.name;
    // row() counts only elements, so comments and processing instructions between rows never shift
    // the numbers.
    EXPECT_EQ(rows[1].row(), 2) << c.name;
  }
  // A file the project does not hold is no error: present() is false and it yields no rows.
  ProjectInMemory none;
  TableFile missing = TableFile::open(none, "T.xml");
  EXPECT_FALSE(missing.present());
  EXPECT_TRUE(missing.rows().empty());
}

// What the editors never write is refused, naming the file and the line,
// instead of building as if it were not there or were other data.
TEST(TableReader, RefusesWithFileAndLineWhatNoEditorWrites) {
  const std::string row = "<row PGN=\"1\"/>";
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    const char* says;
  } const cases[] = {
      {"text between rows", "J1939_Receive.xml", "<R>" + row + "\nnote\n" + row + "</R>",
       "J1939_Receive.xml: line 2: the text \"note\" directly inside the table element \"R\", where only rows stand"},
      {"CDATA between rows", "J1939_Receive.xml", "<R>" + row + "<![CDATA[x]]>" + row + "</R>",
       "J1939_Receive.xml: line 1: a CDATA section directly inside the table element \"R\""},
      {"setting holding an element", "ParGen.xml", "<Par_Gen>\n<J1939_TIMEOUT>4<b>5</b></J1939_TIMEOUT></Par_Gen>",
       "ParGen.xml: line 2: the setting \"J1939_TIMEOUT\" holds the element \"b\""},
      {"file of NUL bytes", "J1939_Receive.xml", std::string(1000, '\0'),
       "J1939_Receive.xml: not well-formed XML (line 1: a NUL byte, which XML does not allow)"},
      {"NUL after the document", "J1939_Receive.xml", "<R>" + row + "</R>\n" + std::string(8, '\0'),
       "J1939_Receive.xml: not well-formed XML (line 2: a NUL byte"},
      {"invalid UTF-8", "ParGen.xml", "<Par_Gen>\n<Name>M\xFCller</Name></Par_Gen>",
       "ParGen.xml: not well-formed XML (line 2: the byte 0xFC, which is not UTF-8 text)"},
      {"larger than any editor writes", "J1939_Receive.xml", std::string(kMaxProjectFileBytes + 1, ' '),
       "J1939_Receive.xml: the file cannot be read: it is 33554433 bytes, more than 33554432 (32 MiB, the largest "
       "project file the program reads)"},
  };
  for (const Case& c : cases) {
    ProjectInMemory p;
    p.set(c.file, c.text);
    try {
      // ParGen.xml is a settings file, so it goes through SettingsFile, which refuses a setting
      // that holds an element; every other file goes through TableFile.
      if (std::string(c.file) == "ParGen.xml")
        SettingsFile::open(p, c.file);
      else
        TableFile::open(p, c.file);
      ADD_FAILURE() << c.name << ": read";
    } catch (const BuildError& e) {
      // rfind(..., 0) == 0 checks that the message starts with the expected text, so a case such
      // as the trailing NUL bytes can give just the beginning of its message.
      EXPECT_EQ(std::string(e.what()).rfind(c.says, 0), 0u) << c.name << ": " << e.what();
    }
  }
}

// A value in a message is cut, whatever its length in the file.
TEST(TableReader, LongValuesAreCutInMessages) {
  ProjectInMemory p;
  p.set("T.xml", "<T><row A=\"" + std::string(5000, '7') + "x\"/></T>");
  const TableFile t = TableFile::open(p, "T.xml");
  try {
    t.rows()[0].strictInteger("A");
    FAIL() << "no error";
  } catch (const BuildError& e) {
    // The value has 5000 sevens and an "x", 5001 characters in all; the message keeps the first 40
    // characters, adds "..." and gives the full length.
    EXPECT_EQ(e.reason(), "\"" + std::string(40, '7') + "...\" (5001 characters) is not a valid integer value");
  }
}

TEST(SettingsReader, ElementDefaultWhenMissingOrBadSettingsPresence) {
  ProjectInMemory p;
  p.set("ParGen.xml", "<Par_Gen><A>7</A><B>x</B><C></C><D>0x10</D></Par_Gen>");
  SettingsFile s = SettingsFile::open(p, "ParGen.xml");
  EXPECT_TRUE(s.present());
  EXPECT_EQ(s.integer("A", 5), 7);
  // Text that is not a number and an empty element both fall back to the default, just as a
  // missing element does at E; "0x10" gives 16.
  EXPECT_EQ(s.integer("B", 5), 5);
  EXPECT_EQ(s.integer("C", 5), 5);
  EXPECT_EQ(s.integer("D", 5), 16);
  EXPECT_EQ(s.integer("E", 5), 5);
  // The value is all of the element's text; a comment between its pieces is skipped, never its end.
  p.set("ParGen.xml", "<Par_Gen><J1939_TIMEOUT>3<!--c-->0</J1939_TIMEOUT></Par_Gen>");
  // "3" and "0" on either side of the comment are joined into "30".
  EXPECT_EQ(SettingsFile::open(p, "ParGen.xml").integer("J1939_TIMEOUT", 5), 30);
  // A default-constructed project holds no ParGen.xml, so the settings are reported as absent.
  EXPECT_FALSE(SettingsFile::open(ProjectInMemory{}, "ParGen.xml").present());
}

// Codes 9 and 10 are the only ones where the J1939 rate depends on the second argument: 667000 and
// 750000 with 6, against the 250000 fallback with 5. Codes outside 0–10, such as -1 and 11, fall
// back to 250000 for J1939 and CAN and to 9600 for serial, and serial already gives 9600 from code
// 8 up.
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
