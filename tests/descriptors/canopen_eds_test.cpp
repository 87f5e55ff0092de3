// The EDS file of the CANopen gateway.
#include "descriptors/eds_canopen.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "common/atomic_file.hpp"
#include "compiler/build_error.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "descriptors/eds_check.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

// Root of the reference files for these tests. TESSARO_TEST_DATA is a macro set at build time, and
// the first test reads canopen_empty.eds from this directory.
const std::filesystem::path kData = std::filesystem::path(TESSARO_TEST_DATA) / "descriptors";

// Renders a project that is held in memory, so no files are touched. Later tests expect a refusal
// to arrive as a thrown BuildError.
std::string eds(const ProjectInMemory& p) { return canopen::writeEds(p); }

// Splits text on CR LF pairs only, so a bare LF stays inside a line and breaks the exact
// comparisons. A last piece without CR LF gets "<no CR LF>" appended, so a missing line ending
// shows as a mismatch. For example, "a\r\nb" gives {"a", "b<no CR LF>"}, while "a\r\n" gives
// {"a"}.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at) + "<no CR LF>");
      break;
    }
    out.push_back(text.substr(at, end - at));
    // Skips both characters of the CR LF pair.
    at = end + 2;
  }
  return out;
}

// The lines of section [name] up to the next section, blank lines included.
std::vector<std::string> sectionOf(const std::string& text, const std::string& name) {
  // The header must match exactly, so "1600" does not pick up "[1600sub0]". An unknown name gives
  // an empty vector, and the check for 605A relies on that.
  const std::vector<std::string> lines = linesOf(text);
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    if (!l.empty() && l.front() == '[') {
      // Inside the section, the next header ends it before `in` could be reset. The blank lines
      // that close the section have already been collected by then.
      if (in) break;
      in = l == "[" + name + "]";
    }
    if (in) out.push_back(l);
  }
  return out;
}

// The lines expected for one PDO-related variable entry, in order: header, ParameterName,
// ObjectType 0x07, DataType, AccessType, DefaultValue (left out when def is empty), PDOMapping,
// then a blank line. Server SDO entries use a different order, as the expected list further down
// shows.
std::vector<std::string> variable(const std::string& name, const std::string& parameter, const std::string& type,
                                  const std::string& access, const std::string& def, int mapping = 0) {
  std::vector<std::string> v = {"[" + name + "]", "ParameterName=" + parameter, "ObjectType=0x07", "DataType=" + type,
                                "AccessType=" + access};
  if (!def.empty()) v.push_back("DefaultValue=" + def);
  v.push_back("PDOMapping=" + std::to_string(mapping));
  v.push_back("");
  return v;
}

// The lines of a record or array header. It has no DataType or AccessType, and SubNumber counts
// sub0 as well. For example, 1400 has sub0 to sub3, so SubNumber is 4.
std::vector<std::string> header(const std::string& name, int subs, const std::string& parameter,
                                const std::string& type) {
  return {"[" + name + "]", "SubNumber=" + std::to_string(subs), "ParameterName=" + parameter, "ObjectType=" + type,
          ""};
}

// Builds a PDO table with one row per (COB-ID, Dimension) pair and the other attributes fixed.
// Both values are text, so tests can pass decimal, hex or non-numbers.
std::string pdoRows(const std::string& root, const std::vector<std::pair<std::string, std::string>>& pdos) {
  std::string x = "<" + root + ">";
  for (const auto& [cob, dim] : pdos)
    x += "<row COB-ID=\"" + cob + "\" Dimension=\"" + dim + "\" Offset=\"1\" Frame_J1939=\"1\" Mnemonic=\"\"/>";
  return x + "</" + root + ">";
}

// One server SDO row, with every field kept as the text that goes into the XML attribute.
struct Sdo {
  std::string index, sub, dimension;
};
// One row per Sdo, with NrPdo, B1 to B4 and Send_SDO fixed, so only Index, SubIndex and Dimension
// vary.
std::string sdoRows(const std::string& root, const std::vector<Sdo>& sdos) {
  std::string x = "<" + root + ">";
  for (const Sdo& s : sdos)
    x += "<row NrPdo=\"1\" Index=\"" + s.index + "\" SubIndex=\"" + s.sub + "\" Dimension=\"" + s.dimension +
         "\" B1=\"1\" B2=\"0\" B3=\"0\" B4=\"0\" Send_SDO=\"0\"/>";
  return x + "</" + root + ">";
}

}  // namespace

// With no input files, the output must equal the reference template byte for byte and must also
// pass the conformance check.
TEST(CanopenEds, WithoutPdosAndSdosTheFileIsTheTemplate) {
  const std::string text = eds(ProjectInMemory{});
  EXPECT_EQ(text, *readFileBytes(kData / "canopen_empty.eds"));
  // Ends with the [1280sub3] entry and one empty line.
  EXPECT_EQ(text.substr(text.size() - 16), "PDOMapping=0\r\n\r\n");
  // checkEds lists problems, and an empty list means the file conforms. formatEdsProblems prints
  // the list only when the check fails.
  EXPECT_TRUE(checkEds(text).empty()) << formatEdsProblems(checkEds(text));
}

TEST(CanopenEds, OneReceiveAndOneTransmitPdoLineByLine) {
  ProjectInMemory p;
  // Decimal 513 is 0x201, which shows up later as DefaultValue 0x00000201. Dimension 4 gives four
  // mapping entries.
  p.set("CANopen_RPDO.xml", pdoRows("Define_RPDO", {{"513", "4"}}));
  // Hex COB-ID with dimension 2. The expected 0x40000181 is 0x181 with bit 30 (0x40000000) set.
  p.set("CANopen_TPDO.xml", pdoRows("Define_TPDO", {{"0x181", "2"}}));
  const std::string text = eds(p);
  // 11 objects: the five fixed ones 1005, 1006, 1008, 1017 and 1280, plus one each of 1400, 1600,
  // 1800, 1A00, 6000 and 6050. Object numbers count from 1.
  EXPECT_EQ(sectionOf(text, "OptionalObjects"),
            (std::vector<std::string>{"[OptionalObjects]", "SupportedObjects=11", "1=0x1005", "2=0x1006", "3=0x1008",
                                      "4=0x1017", "5=0x1280", "6=0x1400", "7=0x1600", "8=0x1800", "9=0x1A00",
                                      "10=0x6000", "11=0x6050", ""}));
  const std::vector<std::string> device = sectionOf(text, "DeviceInfo");
  // Only the last three lines of DeviceInfo depend on the PDOs: the two counts and the blank line
  // that closes the section.
  EXPECT_EQ(std::vector<std::string>(device.end() - 3, device.end()),
            (std::vector<std::string>{"NrOfRXPDO=1", "NrOfTXPDO=1", ""}));

  // After [1280sub3], without a blank line between them.
  const std::vector<std::string> lines = linesOf(text);
  // The five lines after the last template header end with PDOMapping=0. So at+6 is the first
  // generated line, and no blank line separates it from the template.
  const auto at = std::find(lines.begin(), lines.end(), "[1280sub3]");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 5), "PDOMapping=0");
  EXPECT_EQ(*(at + 6), "[1400]");

  // The whole generated tail in emitted order: communication and mapping parameters for receive,
  // then for transmit, then the 6000 and 6050 objects that hold the mapped values.
  std::vector<std::string> expected;
  auto add = [&](const std::vector<std::string>& v) { expected.insert(expected.end(), v.begin(), v.end()); };
  add(header("1400", 4, "Receive PDO Communication Parameter", "0x09"));
  add(variable("1400sub0", "Number of Entries", "0x0005", "ro", "0x03"));
  add(variable("1400sub1", "COB-ID", "0x0007", "rw", "0x00000201"));
  add(variable("1400sub2", "Transmission Type", "0x0005", "rw", "0xFE"));
  add(variable("1400sub3", "Inhibit Time", "0x0006", "rw", "0x0"));
  add(header("1600", 5, "Receive PDO Mapping Parameter", "0x09"));
  add(variable("1600sub0", "Number of Entries", "0x0005", "ro", "0x04"));
  // Each mapping default is 0x6000, then sub-index k as two hex digits, then 08. For k = 3 that
  // gives 0x60000308.
  for (int k = 1; k <= 4; ++k)
    add(variable("1600sub" + std::to_string(k), "Mapping Entry " + std::to_string(k), "0x0007", "ro",
                 "0x60000" + std::string(1, char('0' + k)) + "08"));
  add(header("1800", 4, "Transmit PDO Communication Parameter 1", "0x09"));
  add(variable("1800sub0", "Number of Entries", "0x0005", "ro", "0x03"));
  add(variable("1800sub1", "COB-ID", "0x0007", "rw", "0x40000181"));
  add(variable("1800sub2", "Transmission Type", "0x0005", "rw", "0xFE"));
  add(variable("1800sub3", "Inhibit Time", "0x0006", "rw", "0x0"));
  add(header("1A00", 3, "Transmit PDO Mapping Parameter 1", "0x09"));
  add(variable("1A00sub0", "Number of Entries", "0x0005", "ro", "0x02"));
  add(variable("1A00sub1", "Mapping Entry 1", "0x0007", "ro", "0x60500108"));
  add(variable("1A00sub2", "Mapping Entry 2", "0x0007", "ro", "0x60500208"));
  add(header("6000", 5, "RPDO1", "0x08"));
  // The count here is written as "0x4", without the zero padding the mapping parameter's "0x04"
  // has. It is ro here but rw for the transmit object below.
  add(variable("6000sub0", "Number of Entries", "0x0005", "ro", "0x4"));
  for (int k = 1; k <= 4; ++k)
    add(variable("6000sub" + std::to_string(k), "b" + std::to_string(k), "0x0005", "rww", "0x0", 1));
  add(header("6050", 3, "TPDO1", "0x08"));
  add(variable("6050sub0", "Number of Entries", "0x0005", "rw", "0x2"));
  for (int k = 1; k <= 2; ++k)
    add(variable("6050sub" + std::to_string(k), "l" + std::to_string(k), "0x0005", "rwr", "0x0", 1));
  // The template alone ends with one blank line. With generated objects, one more blank line
  // follows the last entry.
  expected.push_back("");  // the last entry is followed by two empty lines
  const std::vector<std::string> got(at + 6, lines.end());
  // Sizes are compared first, so a missing or extra line fails once instead of shifting every
  // later comparison. Each per-line mismatch reports its index.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i;
  EXPECT_TRUE(checkEds(text).empty()) << formatEdsProblems(checkEds(text));
}

// Ten is the table maximum: eleven rows are refused in the test of bad values.
TEST(CanopenEds, TenPdosOfEachKindNamesLettersAndNumbers) {
  std::vector<std::pair<std::string, std::string>> rx, tx;
  for (int i = 0; i < 10; ++i) {
    rx.push_back({std::to_string(0x201 + i), "8"});
    // i % 9 gives dimensions 0 to 8, so transmit PDOs 1 (i=0) and 10 (i=9) have dimension 0, and
    // PDO 9 (i=8) has 8 entries.
    tx.push_back({std::to_string(0x181 + i), std::to_string(i % 9)});  // dimension 0 too
  }
  ProjectInMemory p;
  p.set("CANopen_RPDO.xml", pdoRows("Define_RPDO", rx));
  p.set("CANopen_TPDO.xml", pdoRows("Define_TPDO", tx));
  const std::string text = eds(p);
  // Names count from 1 while indexes count from 0: 0x1401 is parameter 2 and 0x1609 is parameter
  // 10.
  EXPECT_EQ(sectionOf(text, "1401").at(2), "ParameterName=Receive PDO Communication Parameter 2");
  EXPECT_EQ(sectionOf(text, "1609").at(2), "ParameterName=Receive PDO Mapping Parameter 10");
  // The fourth receive PDO maps to 0x6003, so its entry 5 is 0x6003, then 05, then 08.
  EXPECT_EQ(sectionOf(text, "1603sub5").at(5), "DefaultValue=0x60030508");
  EXPECT_EQ(sectionOf(text, "1A08sub8").at(5), "DefaultValue=0x60580808");
  // The letter prefixes are not in index order; these spot values pin them for receive PDOs 8 and
  // 10 and transmit PDO 9.
  EXPECT_EQ(sectionOf(text, "6007sub1").at(1), "ParameterName=j1");
  EXPECT_EQ(sectionOf(text, "6009sub1").at(1), "ParameterName=i1");
  EXPECT_EQ(sectionOf(text, "6058sub1").at(1), "ParameterName=t1");
  // Transmit value objects run from 0x6050 up, so the tenth is 0x6059 and 0x605A must not exist.
  EXPECT_EQ(sectionOf(text, "6059").at(2), "ParameterName=TPDO10");
  EXPECT_EQ(sectionOf(text, "605A").size(), 0u);
  // Transmit PDO 1 has Dimension 0: SubNumber 1 and only sub-index 0.
  EXPECT_EQ(sectionOf(text, "1A00").at(1), "SubNumber=1");
  EXPECT_EQ(sectionOf(text, "1A00sub0").at(5), "DefaultValue=0x00");
  EXPECT_TRUE(sectionOf(text, "1A00sub1").empty());
  EXPECT_EQ(sectionOf(text, "6050").at(1), "SubNumber=1");
  // 65 = 5 fixed objects + 4 × 10 parameter objects + 10 receive and 10 transmit value objects.
  // Entry n is at position n+1, after the header and the count.
  EXPECT_EQ(sectionOf(text, "OptionalObjects").at(1), "SupportedObjects=65");
  EXPECT_EQ(sectionOf(text, "OptionalObjects").at(66), "65=0x6059");
  EXPECT_TRUE(checkEds(text).empty()) << formatEdsProblems(checkEds(text));
}

TEST(CanopenEds, PdoValuesThatAreNotNumbersFallBackAndDimensionsStopAtEight) {
  ProjectInMemory p;
  // Rows in order: a non-numeric COB-ID and Dimension, a COB-ID above 16 bits with dimension 12,
  // dimension -1, and dimension 264. Each expectation below carries the value it falls back or is
  // cut to.
  p.set("CANopen_RPDO.xml", pdoRows("Define_RPDO", {{"abc", "x"}, {"0x10205", "12"}, {"386", "-1"}, {"1", "264"}}));
  const std::string text = eds(p);
  EXPECT_EQ(sectionOf(text, "1400sub1").at(5), "DefaultValue=0x00000201");  // 513
  // SubNumber 9 is sub0 plus 8 mapping entries, the value a non-numeric dimension turns into here.
  EXPECT_EQ(sectionOf(text, "1600").at(1), "SubNumber=9");                  // 8
  // 0x10205 cut to its low 16 bits is 0x0205.
  EXPECT_EQ(sectionOf(text, "1401sub1").at(5), "DefaultValue=0x00000205");  // 16 bits kept
  EXPECT_EQ(sectionOf(text, "1601").at(1), "SubNumber=9");                  // 12 stops at 8
  EXPECT_EQ(sectionOf(text, "1602").at(1), "SubNumber=9");                  // -1 is 255 in 8 bits
  // 264 is 0x108, and its low byte is 8.
  EXPECT_EQ(sectionOf(text, "1603").at(1), "SubNumber=9");                  // 264 is 8 in 8 bits
}

// Read rows give ro entries and write rows give rw entries. Entries of one index stay together,
// with the read file's rows first, so the write file's 0x2000 entry (decimal 8192) comes before
// the read file's 0x2100 entry.
TEST(CanopenEds, ServerSdosGroupedByIndexReadFileFirst) {
  ProjectInMemory p;
  p.set("CANopen_Define_Server_SDO_Read.xml",
        sdoRows("DefineSDOServerRecJ1939", {{"0x2000", "1", "2"}, {"0x2100", "0", "1"}}));
  p.set("CANopen_Define_Server_SDO_Write.xml",
        sdoRows("DefineSDOServerTraJ1939", {{"8192", "12", "0"}, {"0x5fff", "255", "7"}}));
  const std::string text = eds(p);
  const std::vector<std::string> lines = linesOf(text);
  const auto at = std::find(lines.begin(), lines.end(), "[1280sub3]");
  ASSERT_NE(at, lines.end());
  // The limits follow Dimension: 2 gives an 8-bit range, 1 a 16-bit range, and 0 and 7 a 32-bit
  // range. Indexes are written in upper-case hex and sub-indexes in decimal.
  const std::vector<std::string> expected = {"[2000sub1]",
                                             "ParameterName=Application Variable",
                                             "ObjectType=0x7",
                                             "DataType=0x0005",
                                             "LowLimit=0x00",
                                             "HighLimit=0xFF",
                                             "DefaultValue=0x00",
                                             "AccessType=ro",
                                             "PDOMapping=0",
                                             "",
                                             "[2000sub12]",
                                             "ParameterName=Application Variable",
                                             "ObjectType=0x7",
                                             "DataType=0x0007",
                                             "LowLimit=0x00000000",
                                             "HighLimit=0xFFFFFFFF",
                                             "DefaultValue=0x00000000",
                                             "AccessType=rw",
                                             "PDOMapping=0",
                                             "",
                                             "[2100sub0]",
                                             "ParameterName=Application Variable",
                                             "ObjectType=0x7",
                                             "DataType=0x0006",
                                             "LowLimit=0x0000",
                                             "HighLimit=0xFFFF",
                                             "DefaultValue=0x0000",
                                             "AccessType=ro",
                                             "PDOMapping=0",
                                             "",
                                             "[5FFFsub255]",
                                             "ParameterName=Application Variable",
                                             "ObjectType=0x7",
                                             "DataType=0x0007",
                                             "LowLimit=0x00000000",
                                             "HighLimit=0xFFFFFFFF",
                                             "DefaultValue=0x00000000",
                                             "AccessType=rw",
                                             "PDOMapping=0",
                                             "",
                                             ""};
  EXPECT_EQ(std::vector<std::string>(at + 6, lines.end()), expected);
  // Not listed among the objects.
  EXPECT_EQ(sectionOf(text, "OptionalObjects").at(1), "SupportedObjects=5");
  EXPECT_EQ(sectionOf(text, "ManufacturerObjects").at(1), "SupportedObjects=0");
}

// Every case ends in refusal: a bad attribute, a missing one, too many rows, or broken XML. Row
// numbers count from 1.
TEST(CanopenEds, AValueThatIsNotANumberStopsTheWriterAndNothingIsWritten) {
  struct Case {
    const char* file;
    std::string text;
    std::string expected;
  } const cases[] = {
      {"CANopen_Define_Server_SDO_Write.xml",
       sdoRows("DefineSDOServerTraJ1939", {{"0x2000", "1", "0"}, {"0x2000", "x", "0"}}),
       "CANopen_Define_Server_SDO_Write.xml, row 2, attribute \"SubIndex\": \"x\" is not a valid integer value"},
      {"CANopen_Define_Server_SDO_Read.xml", sdoRows("DefineSDOServerRecJ1939", {{"", "1", "0"}}),
       "CANopen_Define_Server_SDO_Read.xml, row 1, attribute \"Index\": \"\" is not a valid integer value"},
      {"CANopen_Define_Server_SDO_Read.xml", "<D><row NrPdo=\"1\" Index=\"0x2000\" SubIndex=\"1\"/></D>",
       "CANopen_Define_Server_SDO_Read.xml, row 1, attribute \"Dimension\": the attribute is missing"},
      {"CANopen_TPDO.xml", pdoRows("Define_TPDO", std::vector<std::pair<std::string, std::string>>(11, {"1", "1"})),
       "CANopen_TPDO.xml, row 11: a PDO table holds at most 10 PDOs; the file has 11 rows"},
      {"CANopen_RPDO.xml", "<Define_RPDO><row>", "CANopen_RPDO.xml: not well-formed XML"},
  };
  // The registry record for key 4 and the EDS kind. writeDeviceFile goes through this record
  // instead of calling the writer directly.
  const DescriptorRecord* record = findDescriptor(4, DeviceFileKind::EDS);
  ASSERT_NE(record, nullptr);
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_TRUE(writeFileAtomic(dir.path() / c.file, c.text));
    const auto target = dir.path() / "out.eds";
    // A target that already exists, so the test can show that a failed write leaves it untouched.
    ASSERT_TRUE(writeFileAtomic(target, std::string("old")));
    const IoResult r = writeDeviceFile(*record, dir.path(), target);
    EXPECT_FALSE(r.ok);
    // Only the start of the message is compared, so details after it do not matter.
    EXPECT_EQ(r.message.substr(0, c.expected.size()), c.expected) << r.message;
    // Still "old": a refused project does not replace the file, not even in part.
    EXPECT_EQ(readFileBytes(target), "old") << c.file;
  }
}

// The written file must be 7-bit ASCII, and every line break must be a full CR LF pair.
TEST(CanopenEds, WrittenAtomicallyAsAsciiWithCrLf) {
  TempDir dir;
  const DescriptorRecord* record = findDescriptor(4, DeviceFileKind::EDS);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(writeFileAtomic(dir.path() / "CANopen_TPDO.xml", pdoRows("Define_TPDO", {{"0x181", "8"}})));
  const auto target = dir.path() / "gateway.eds";
  ASSERT_TRUE(writeDeviceFile(*record, dir.path(), target));
  const std::string text = *readFileBytes(target);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Every byte is below 0x80.
    ASSERT_LT(static_cast<unsigned char>(text[i]), 0x80) << i;
    const bool lf = text[i] == '\n', cr = text[i] == '\r';
    // An LF at position 0, or one not preceded by CR, fails the test. The next line checks the
    // mirror case for a CR not followed by LF.
    ASSERT_TRUE(!lf || (i > 0 && text[i - 1] == '\r')) << "bare LF at " << i;
    ASSERT_TRUE(!cr || (i + 1 < text.size() && text[i + 1] == '\n')) << "bare CR at " << i;
  }
  // Only the target is written: no leftovers beside it.
  std::set<std::string> names;
  // Lists the directory to show that no temporary file is left beside the target.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"CANopen_TPDO.xml", "gateway.eds"}));
}

// Random valid projects (as the dialogs let them be saved) give files that
// pass the conformance check and describe exactly their PDOs and objects.
TEST(CanopenEds, RandomValidProjectsPassTheConformanceCheck) {
  // A fixed seed makes every run draw the same projects, and a failure prints its round number.
  std::mt19937 rng(20240614);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Writes a value in decimal, as 0x with upper-case hex, or as $ with lower-case hex, chosen at
  // random, so all three notations reach the parser. 16 bytes holds any int in these forms.
  auto notation = [&](int v) {
    char b[16];
    switch (pick(0, 2)) {
      case 0: return std::to_string(v);
      case 1: std::snprintf(b, sizeof b, "0x%X", v); return std::string(b);
      default: std::snprintf(b, sizeof b, "$%x", v); return std::string(b);
    }
  };
  for (int round = 0; round < 200; ++round) {
    ProjectInMemory p;
    // Zero to ten PDOs of each kind, COB-IDs 0 to 2047 and dimensions 1 to 8 keep every project
    // valid.
    const int nr = pick(0, 10), nt = pick(0, 10);
    std::vector<std::pair<std::string, std::string>> rx, tx;
    for (int i = 0; i < nr; ++i) rx.push_back({notation(pick(0, 2047)), std::to_string(pick(1, 8))});
    for (int i = 0; i < nt; ++i) tx.push_back({notation(pick(0, 2047)), std::to_string(pick(1, 8))});
    p.set("CANopen_RPDO.xml", pdoRows("Define_RPDO", rx));
    p.set("CANopen_TPDO.xml", pdoRows("Define_TPDO", tx));
    // Objects unique within each file; some in both files, with one size
    // (one read-write entry, see the next test).
    std::set<std::pair<int, int>> used;
    std::vector<Sdo> read, write;
    std::size_t shared = 0;
    for (int k = pick(0, 30); k > 0; --k) {
      // One draw in four forces index 0x2000, so many objects share an index. The set of used
      // (index, sub) pairs drops repeats, so no object appears twice in one file.
      const int index = pick(0, 3) == 0 ? 0x2000 : pick(0x2000, 0x5FFF), sub = pick(0, 255);
      if (!used.insert({index, sub}).second) continue;
      const Sdo object{notation(index), notation(sub), std::to_string(pick(0, 2))};
      // where 0 puts the object in the read file only, 1 in the write file only, and 2 to 4 in
      // both with the same dimension. `shared` counts the objects in both files, which the writer
      // merges into one entry.
      const int where = pick(0, 4);
      if (where != 1) read.push_back(object);
      if (where != 0) write.push_back(object);
      shared += where >= 2;
    }
    p.set("CANopen_Define_Server_SDO_Read.xml", sdoRows("DefineSDOServerRecJ1939", read));
    p.set("CANopen_Define_Server_SDO_Write.xml", sdoRows("DefineSDOServerTraJ1939", write));
    const std::string text = eds(p);
    const auto problems = checkEds(text);
    ASSERT_TRUE(problems.empty()) << "round " << round << "\n" << formatEdsProblems(problems);
    // Position 21 of DeviceInfo is NrOfRXPDO, because the template fixes the lines before it.
    EXPECT_EQ(sectionOf(text, "DeviceInfo").at(21), "NrOfRXPDO=" + std::to_string(nr));
    std::size_t variables = 0;
    for (const std::string& l : linesOf(text)) variables += l == "ParameterName=Application Variable";
    // For example, 3 read rows and 2 write rows with 1 shared give 4 entries.
    EXPECT_EQ(variables, read.size() + write.size() - shared);
  }
}

// An object both server SDO files hold is one object read and written: one
// entry, rw, where the read file's stands. Two sizes for it stop the writer.
TEST(CanopenEds, AnObjectOfBothServerSdoFilesIsOneReadWriteEntry) {
  // Collects "[section] access" for every AccessType in a sub-entry whose index starts with 2 or
  // higher. That covers the server SDO entries; these projects have no PDOs, so no 6000 objects
  // appear.
  auto variables = [](const std::string& text) {
    std::vector<std::string> out;  // "section access", in file order
    std::string section;
    for (const std::string& l : linesOf(text)) {
      if (!l.empty() && l.front() == '[') section = l;
      if (l.rfind("AccessType=", 0) == 0 && section.find("sub") != std::string::npos && section[1] >= '2')
        out.push_back(section + " " + l.substr(11));
    }
    return out;
  };
  // The cases cover one object in both files, where the merged entry stands, repeats inside one
  // file staying as they are, and two dimensions for one object. That last case is refused with
  // the exact message.
  struct Case {
    const char* name;
    std::vector<Sdo> read, write;
    std::vector<std::string> entries;  // empty: refused
    std::string refusal;
  } const cases[] = {
      {"one object in both", {{"0x2000", "1", "2"}}, {{"8192", "1", "2"}}, {"[2000sub1] rw"}, ""},
      {"the read file's place",
       {{"0x2000", "1", "0"}, {"0x2000", "2", "0"}},
       {{"0x2100", "0", "1"}, {"0x2000", "1", "0"}},
       {"[2000sub1] rw", "[2000sub2] ro", "[2100sub0] rw"},
       ""},
      {"a repeat inside the read file stays",
       {{"0x2000", "1", "0"}, {"0x2000", "1", "0"}},
       {{"0x2000", "1", "0"}},
       {"[2000sub1] rw", "[2000sub1] ro"},
       ""},
      {"a repeat inside the write file stays",
       {{"0x2000", "1", "0"}},
       {{"0x2000", "1", "0"}, {"0x2000", "1", "0"}},
       {"[2000sub1] rw", "[2000sub1] rw"},
       ""},
      {"two sizes",
       {{"0x2000", "3", "1"}, {"0x2000", "1", "2"}},
       {{"0x2001", "1", "0"}, {"0x2000", "1", "0"}},
       {},
       "CANopen_Define_Server_SDO_Write.xml, row 2, attribute \"Dimension\": Index 0x2000, SubIndex 1 is also row 2 of "
       "CANopen_Define_Server_SDO_Read.xml with Dimension 2, and one object cannot have two sizes"},
  };
  for (const Case& c : cases) {
    ProjectInMemory p;
    p.set("CANopen_Define_Server_SDO_Read.xml", sdoRows("DefineSDOServerRecJ1939", c.read));
    p.set("CANopen_Define_Server_SDO_Write.xml", sdoRows("DefineSDOServerTraJ1939", c.write));
    // An empty `entries` means rendering must throw. Returning text counts as a failure.
    if (c.entries.empty()) {
      try {
        eds(p);
        ADD_FAILURE() << c.name << ": written";
      } catch (const BuildError& e) {
        EXPECT_EQ(std::string(e.what()), c.refusal) << c.name;
      }
      continue;
    }
    const std::string text = eds(p);
    EXPECT_EQ(variables(text), c.entries) << c.name;
    // Repeats inside one file leave duplicate sections. For those cases only the entry list is
    // pinned, and the conformance check is skipped.
    const bool repeats = std::string(c.name).find("repeat") != std::string::npos;
    if (!repeats) {
      EXPECT_TRUE(checkEds(text).empty()) << c.name << "\n" << formatEdsProblems(checkEds(text));
    }
  }
}

// The writer refuses the project with exactly `refusal`, or, when it is
// empty, writes a file that passes the conformance check.
static void expectRefusedOrSound(const ProjectInMemory& p, const std::string& refusal, const std::string& what) {
  // An empty refusal means the project must render and pass the conformance check.
  if (refusal.empty()) {
    const std::string text = eds(p);
    EXPECT_TRUE(checkEds(text).empty()) << what << "\n" << formatEdsProblems(checkEds(text));
    return;
  }
  // Otherwise rendering must throw BuildError with exactly this text. A returned file is reported
  // as a failure.
  try {
    eds(p);
    ADD_FAILURE() << what << ": written";
  } catch (const BuildError& e) {
    EXPECT_EQ(std::string(e.what()), refusal) << what;
  }
}

// An object outside the area the server SDO windows create them in (hand
// edited) would stand on the gateway's own objects, or, cut to 16 or 8 bits,
// on another one: the writer refuses it, naming the row, instead of writing
// a file that CANopen tools refuse.
TEST(CanopenEds, ServerSdoObjectsOutsideTheWindowsRangeAreRefused) {
  // Indexes below 0x2000, at 0x6000 or above 16 bits, and sub-indexes above 255, are refused. The
  // edges 0x5FFF/255 and 8192 (0x2000)/0 are accepted.
  struct Case {
    const char* file;
    const char* root;
    Sdo object;
    std::string refusal;  // empty: written
  } const cases[] = {
      {"CANopen_Define_Server_SDO_Read.xml",
       "DefineSDOServerRecJ1939",
       {"0x1000", "1", "0"},
       "CANopen_Define_Server_SDO_Read.xml, row 2, attribute \"Index\": \"0x1000\" is not from 0x2000 to 0x5FFF, "
       "where the server SDO objects go"},
      {"CANopen_Define_Server_SDO_Write.xml",
       "DefineSDOServerTraJ1939",
       {"0x6000", "0", "1"},
       "CANopen_Define_Server_SDO_Write.xml, row 2, attribute \"Index\": \"0x6000\" is not from 0x2000 to 0x5FFF, "
       "where the server SDO objects go"},
      {"CANopen_Define_Server_SDO_Read.xml",
       "DefineSDOServerRecJ1939",
       {"0x12000", "1", "0"},
       "CANopen_Define_Server_SDO_Read.xml, row 2, attribute \"Index\": \"0x12000\" is not from 0x2000 to "
       "0x5FFF, where the server SDO objects go"},
      {"CANopen_Define_Server_SDO_Write.xml",
       "DefineSDOServerTraJ1939",
       {"0x2000", "257", "0"},
       "CANopen_Define_Server_SDO_Write.xml, row 2, attribute \"SubIndex\": \"257\" is not from 0 to 255"},
      {"CANopen_Define_Server_SDO_Read.xml", "DefineSDOServerRecJ1939", {"0x5FFF", "255", "0"}, ""},
      {"CANopen_Define_Server_SDO_Write.xml", "DefineSDOServerTraJ1939", {"8192", "0", "2"}, ""},
  };
  for (const Case& c : cases) {
    ProjectInMemory p;
    // A valid 0x2100 row comes first, so the case object is row 2, as the expected messages say.
    p.set(c.file, sdoRows(c.root, {{"0x2100", "1", "0"}, c.object}));
    expectRefusedOrSound(p, c.refusal, c.object.index + "/" + c.object.sub);
  }
}

// The same for a PDO's identifier beyond 11 bits (the window takes 0 to 2047).
TEST(CanopenEds, PdoIdentifiersBeyondElevenBitsAreRefused) {
  // 0x849 is 2121, above 2047, and -1 is below 0. 2047 is the highest value accepted.
  struct Case {
    const char* file;
    const char* root;
    std::string cobId;
    std::string refusal;  // empty: written
  } const cases[] = {
      {"CANopen_RPDO.xml", "Define_RPDO", "0x849",
       "CANopen_RPDO.xml, row 2, attribute \"COB-ID\": \"0x849\" is not from 0 to 2047 (an 11-bit identifier)"},
      {"CANopen_TPDO.xml", "Define_TPDO", "-1",
       "CANopen_TPDO.xml, row 2, attribute \"COB-ID\": \"-1\" is not from 0 to 2047 (an 11-bit identifier)"},
      {"CANopen_TPDO.xml", "Define_TPDO", "2047", ""},
  };
  for (const Case& c : cases) {
    ProjectInMemory p;
    // A valid 0x181 row first makes the tested identifier row 2.
    p.set(c.file, pdoRows(c.root, {{"0x181", "8"}, {c.cobId, "8"}}));
    expectRefusedOrSound(p, c.refusal, c.cobId);
  }
}
