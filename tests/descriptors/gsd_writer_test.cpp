/*
 * Tests the GSD writer from the outside: small in-memory projects are built from J1939 receive and
 * transmit tables and two PROFIBUS settings, turned into GSD text, and the text is picked apart
 * with CRLF line helpers. Module sizes and counts are checked for packed modules, for one module
 * per frame, and with status modules. The tests also cover refusals raised as BuildError, the
 * fixed banner and block layout, a byte-for-byte match with a stored file, and the registry record
 * that picks file names and writes the file atomically.
 */
#include "descriptors/gsd_writer.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "compiler/build_error.hpp"
#include "compiler_test_util.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// With no argument, a single-frame receive row with TransportProtocol N and an empty NumBytes; the
// tests count such a row as 8 bytes. With an argument, a transport-protocol row whose NumBytes is
// that count.
Row rx(int tpBytes = 0) {
  if (tpBytes == 0) return {{"DataPage", "0"}, {"PGN", "61444"}, {"TransportProtocol", "N"}, {"NumBytes", ""}};
  return {{"DataPage", "0"}, {"PGN", "65226"}, {"TransportProtocol", "Y"}, {"NumBytes", std::to_string(tpBytes)}};
}

// Sets Profi_Module and Profi_Send_J1939 in ParGen. The transmit table is always written, even
// with zero rows, so an empty transmit table still exists for the refusal checks; it uses the same
// element name as the receive table.
ProjectInMemory project(const char* module, const char* send, std::vector<Row> receive, int transmit) {
  ProjectInMemory p({{"ParGen.xml", settingsXml({{"Profi_Module", module}, {"Profi_Send_J1939", send}})},
                     {"J1939_Receive.xml", tableXml("ReceiveNMEA2000", receive)}});
  std::vector<Row> tx(static_cast<std::size_t>(transmit), Row{{"Priority", "6"}, {"PGN", "65280"}});
  p.set("J1939_Transmit.xml", tableXml("ReceiveNMEA2000", tx));
  return p;
}

// Splits on CRLF only; consecutive CRLFs give empty strings, and a trailing CRLF adds no empty
// last element because the loop stops at the end of the text.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// The lines from "Module-Definition-List" on that are not comments.
std::vector<std::string> moduleSection(const std::string& text) {
  const std::vector<std::string> all = lines(text);
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : all) {
    // The marker is found in the ";==== Module-Definition-List" header, which the ';' test then
    // drops; every later non-blank, non-comment line is kept, so the slot definition is included
    // too.
    if (l.find("Module-Definition-List") != std::string::npos) in = true;
    if (in && !l.empty() && l[0] != ';') out.push_back(l);
  }
  return out;
}

// The "(none)" return makes a missing line show up as a readable mismatch in EXPECT_EQ.
std::string lineStarting(const std::string& text, const std::string& prefix) {
  for (const std::string& l : lines(text))
    if (l.rfind(prefix, 0) == 0) return l;
  return "(none)";
}

// Returns the BuildError message, or "(written)" when writeGsd returns normally; any other
// exception escapes to the test.
std::string failureOf(const ProjectSource& p) {
  try {
    gsd::writeGsd(p);
  } catch (const BuildError& e) {
    return e.what();
  }
  return "(written)";
}

}  // namespace

// 3 single frames of 8 bytes give 24 input bytes and 2 transmit frames give 16 output bytes, so
// there is one module each way. The second identifier byte is the length minus one (0x17 = 23,
// 0x0F = 15), and Max_Data_Len is 24 + 16 = 40.
TEST(GsdWriter, PackedModulesOfAtMost64Bytes) {
  // 3 receive frames of 8 bytes and 2 transmit frames: one module each way.
  std::string text = gsd::writeGsd(project("0", "0", {rx(), rx(), rx()}, 2));
  EXPECT_EQ(
      moduleSection(text),
      (std::vector<std::string>{"Module=\"DI  (PORT1)    \" 0x42,0x17,0x00,0x01", "1", "EndModule",
                                "Module=\"DO  (PORT2)    \" 0x82,0x0F,0x00,0x02", "2", "EndModule", "SlotDefinition",
                                "Slot(1) = \"Slot 1\" 1 1", "Slot(2) = \"Slot 2\" 2 2", "EndSlotDefinition"}));
  EXPECT_EQ(lineStarting(text, "Max_Module="), "Max_Module=2");
  EXPECT_EQ(lineStarting(text, "Max_Input_Len="), "Max_Input_Len=24");
  EXPECT_EQ(lineStarting(text, "Max_Output_Len="), "Max_Output_Len=16");
  EXPECT_EQ(lineStarting(text, "Max_Data_Len="), "Max_Data_Len=40");

  // 70 input bytes: 64 and 6. With status bytes (9 transmit frames: 2) both
  // directions grow before they are packed: 72 in, 74 out.
  const gsd::Sizes z = gsd::computeSizes(project("0", "0", {rx(62), rx()}, 0));
  // computeSizes exposes the split directly: 62 + 8 = 70 input bytes become 64 and 6.
  ASSERT_EQ(z.modules.size(), 2u);
  EXPECT_EQ(z.modules[0].bytes, 64);
  EXPECT_EQ(z.modules[1].bytes, 6);
  // Traced: inputs 70 + 2 = 72 give 64 and 8 (0x3F, 0x07), outputs 9 × 8 + 2 = 74 give 64 and 10
  // (0x3F, 0x09). That makes four modules and Max_Data_Len 72 + 74 = 146.
  text = gsd::writeGsd(project("0", "1", {rx(62), rx()}, 9));
  EXPECT_EQ(lineStarting(text, "Module=\"DI  (PORT1)"), "Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01");
  EXPECT_EQ(lineStarting(text, "Module=\"DI  (PORT2)"), "Module=\"DI  (PORT2)    \" 0x42,0x07,0x00,0x02");
  EXPECT_EQ(lineStarting(text, "Module=\"DO  (PORT3)"), "Module=\"DO  (PORT3)    \" 0x82,0x3F,0x00,0x03");
  EXPECT_EQ(lineStarting(text, "Module=\"DO  (PORT4)"), "Module=\"DO  (PORT4)    \" 0x82,0x09,0x00,0x04");
  EXPECT_EQ(lineStarting(text, "Max_Module="), "Max_Module=4");
  EXPECT_EQ(lineStarting(text, "Max_Data_Len="), "Max_Data_Len=146");

  // Nothing to exchange: no modules, no slots.
  text = gsd::writeGsd(project("0", "1", {}, 0));
  EXPECT_EQ(moduleSection(text), (std::vector<std::string>{"SlotDefinition", "EndSlotDefinition"}));
}

// Per frame: 20, 8 and a 2-byte status module in, then nine 8-byte frames and a 2-byte status
// module out. That gives inputs 30, outputs 74, Max_Data_Len 104 and 13 modules, each in its own
// slot of the same number.
TEST(GsdWriter, OneModulePerFrameWithStatusModules) {
  const std::string text = gsd::writeGsd(project("1", "1", {rx(20), rx()}, 9));
  std::vector<std::string> expected;
  // Builds one expected Module/number/EndModule triple; the identifier byte is len - 1 in two hex
  // digits and k is both the PORT number and the module number.
  auto module = [&](const char* dir, const char* id, int len, int k) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "Module=\"%s  (PORT%d)    \" %s,0x%02X,0x00,0x%02X", dir, k, id, len - 1, k);
    expected.insert(expected.end(), {buf, std::to_string(k), "EndModule"});
  };
  module("DI", "0x42", 20, 1);
  module("DI", "0x42", 8, 2);
  module("DI", "0x42", 2, 3);  // status
  for (int k = 4; k <= 12; ++k) module("DO", "0x82", 8, k);
  module("DO", "0x82", 2, 13);  // status
  expected.push_back("SlotDefinition");
  for (int k = 1; k <= 13; ++k)
    expected.push_back("Slot(" + std::to_string(k) + ") = \"Slot " + std::to_string(k) + "\" " + std::to_string(k) +
                       " " + std::to_string(k));
  expected.push_back("EndSlotDefinition");
  EXPECT_EQ(moduleSection(text), expected);
  EXPECT_EQ(lineStarting(text, "Max_Module="), "Max_Module=13");
  EXPECT_EQ(lineStarting(text, "Max_Input_Len="), "Max_Input_Len=30");
  EXPECT_EQ(lineStarting(text, "Max_Output_Len="), "Max_Output_Len=74");
  EXPECT_EQ(lineStarting(text, "Max_Data_Len="), "Max_Data_Len=104");

  // Without status bytes: one module per frame and nothing more.
  const gsd::Sizes z = gsd::computeSizes(project("1", "0", {rx(64), rx()}, 3));
  EXPECT_EQ(z.maxModule, 5);
  EXPECT_EQ(z.maxDataLen, 72 + 24);
  EXPECT_EQ(z.modules.front().bytes, 64);
}

TEST(GsdWriter, SettingsAreReadAsIntegersAndTablesMayBeMissing) {
  struct Case {
    const char* module;
    bool expected;
  } const cases[] = {{"1", true}, {"0x1", true}, {" 1", true}, {"1 ", false}, {"Y", false}, {"2", false}};
  for (const Case& c : cases)
    EXPECT_EQ(gsd::computeSizes(project(c.module, "0", {rx()}, 1)).modulePerFrame, c.expected) << c.module;

  // A ParGen file with no settings and no tables describes nothing but is not refused. A project
  // with no ParGen at all gets the refusal message, and status modules without transmit frames are
  // refused naming J1939_Transmit.xml (19 characters with the colon).
  ProjectInMemory none;
  none.set("ParGen.xml", "<Par_Gen/>");
  const gsd::Sizes z = gsd::computeSizes(none);
  EXPECT_EQ(z.maxModule, 0);
  const TextTable texts;
  EXPECT_EQ(gsd::gsdRefusal(none, texts), "");
  EXPECT_EQ(gsd::gsdRefusal(ProjectInMemory{}, texts),
            "Error! Please set the Set Communication Parameter before to create the GSD file");
  EXPECT_EQ(gsd::gsdRefusal(project("1", "1", {rx()}, 0), texts).substr(0, 19), "J1939_Transmit.xml:");
  // A receive row without the attribute is a single frame.
  ProjectInMemory bare;
  bare.set("J1939_Receive.xml",
           "<ReceiveNMEA2000><row/><row TransportProtocol=\"y\" NumBytes=\"x\"/></ReceiveNMEA2000>");
  // The row without attributes counts 8 bytes. The lowercase "y" row is taken as transport
  // protocol, and its non-numeric NumBytes counts 0 here without any refusal from computeSizes.
  EXPECT_EQ(gsd::computeSizes(bare).receiveBytes, (std::vector<int>{8, 0}));
}

TEST(GsdWriter, ProjectsItCannotDescribeAreRefused) {
  EXPECT_EQ(failureOf(project("1", "1", {rx()}, 0)),
            "J1939_Transmit.xml: \"Send J1939 Frames with PROFIBUS\" adds a status module of one bit per transmit "
            "frame, and there is no transmit frame. Add a transmit frame or clear the option.");
  // Per frame, a 65-byte frame and a 0-byte frame each fall outside the 1 to 64 a module holds,
  // and the error names the row and attribute.
  EXPECT_EQ(failureOf(project("1", "0", {rx(), rx(65)}, 1)),
            "J1939_Receive.xml, row 2, attribute \"NumBytes\": a module for this frame would hold 65 bytes; a PROFIBUS "
            "module holds 1 to 64");
  EXPECT_EQ(failureOf(project("1", "0", {rx(), {{"TransportProtocol", "Y"}, {"NumBytes", "0"}}}, 1)),
            "J1939_Receive.xml, row 2, attribute \"NumBytes\": a module for this frame would hold 0 bytes; a PROFIBUS "
            "module holds 1 to 64");
  // A negative NumBytes is refused even in packed mode, before any module is formed.
  EXPECT_EQ(failureOf(project("0", "0", {{{"TransportProtocol", "Y"}, {"NumBytes", "-5"}}}, 1)),
            "J1939_Receive.xml, row 1, attribute \"NumBytes\": -5 is not a number of bytes a frame can hold (0 to "
            "65535)");
  // Packed, the same frames are fine; status bytes without transmit frames add nothing.
  EXPECT_EQ(failureOf(project("0", "1", {rx(65)}, 0)), "(written)");
  // 200 receive rows plus 56 transmit rows with status off need 256 modules, one more than a GSD
  // file can number.
  EXPECT_EQ(failureOf(project("1", "0", std::vector<Row>(200, rx()), 56)),
            "the project needs 256 PROFIBUS modules; a GSD file numbers at most 255");
  ProjectInMemory broken;
  broken.set("J1939_Transmit.xml", "<ReceiveNMEA2000><row></ReceiveNMEA2000>");
  // Malformed XML is reported with the file's name in the message.
  EXPECT_NE(failureOf(broken).find("J1939_Transmit.xml"), std::string::npos);
}

// Only ASCII bytes are allowed, every line break must be CRLF, and the text must end with one.
TEST(GsdWriter, TextLayout) {
  const std::string text = gsd::writeGsd(project("1", "1", {rx(20), rx()}, 9));
  for (unsigned char c : text) ASSERT_LT(c, 0x80);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    } else if (text[i] == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
    }
  }

  const std::vector<std::string> l = lines(text);
  EXPECT_EQ(l[0], ";");
  EXPECT_EQ(l[1], ";*********************** J1939 / PROFIBUS Slave - Converter *************************");
  // The banner's frame: 85 wide, ";*" ... "*", up to the closing line.
  std::size_t i = 2;
  // The ASSERT_LT bound stops the loop at a fixed number of lines if the banner's closing row is
  // never found.
  for (; l[i] != ";" + std::string(84, '*'); ++i) {
    ASSERT_LT(i, 30u);
    EXPECT_EQ(l[i].size(), 85u) << l[i];
    EXPECT_EQ(l[i].substr(0, 2), ";*");
    EXPECT_EQ(l[i].back(), '*');
  }
  std::ostringstream banner;
  for (std::size_t k = 2; k < i; ++k) banner << l[k] << "\n";
  EXPECT_NE(banner.str().find(";* Vendor:         Tarvex "), std::string::npos);
  EXPECT_NE(banner.str().find(";* Function:       J1939 / PROFIBUS Slave - Converter "), std::string::npos);
  EXPECT_NE(banner.str().find(";* Order Number : HD40809-A1 "), std::string::npos);
  EXPECT_EQ(l[i + 1], "");
  EXPECT_EQ(l[i + 2], "");
  EXPECT_EQ(l[i + 3], "#Profibus_DP");

  // Block headers: three lines of one width, then a blank.
  struct Block {
    const char* title;
    std::size_t width;
  } const blocks[] = {{"Prm-Text-Def-List", 85},   {"Ext-User-Prm-Data-Def-List", 86}, {"General DP Keywords", 86},
                      {"Supported baudrates", 79}, {"Slave specific values", 79},      {"User-Prm-Data", 79},
                      {"Modulstatus", 79},         {"Module-Definition-List", 79}};
  std::size_t from = 0;
  for (const Block& b : blocks) {
    const std::string head = std::string(";==== ") + b.title + " ";
    std::size_t at = from;
    while (at < l.size() && l[at].rfind(head, 0) != 0) ++at;
    ASSERT_LT(at, l.size()) << b.title;
    EXPECT_EQ(l[at].size(), b.width) << b.title;
    EXPECT_EQ(l[at].find_first_not_of('=', head.size()), std::string::npos) << b.title;
    EXPECT_EQ(l[at - 1], ";" + std::string(b.width - 1, '=')) << b.title;
    EXPECT_EQ(l[at + 1], l[at - 1]) << b.title;
    EXPECT_EQ(l[at + 2], "") << b.title;
    EXPECT_EQ(l[at - 2], "") << b.title;  // every block follows a blank
    from = at;
  }
  // Fixed lines the master's tool reads, where they stand.
  EXPECT_EQ(lineStarting(text, "Ident_Number"), "Ident_Number = 0x6C4A");
  EXPECT_EQ(lineStarting(text, "Slave_Family"), "Slave_Family = 9@Tarvex@HD40809");
  EXPECT_EQ(lineStarting(text, "Info_Text"), "Info_Text=\"Tarvex: J1939 / PROFIBUS Slave - Converter\"");
  EXPECT_EQ(lineStarting(text, "MaxTsdr_12M"), "MaxTsdr_12M=95");
  EXPECT_EQ(lineStarting(text, "Text(5)"), "Text(5)  = \"50\"");
  // Three blanks before the slots, four at the end.
  EXPECT_NE(text.find("EndModule\r\n\r\n\r\n\r\nSlotDefinition\r\n"), std::string::npos);
  // 27 is the 17 characters of "EndSlotDefinition" plus five CRLFs: one ends the line and four
  // blank lines follow.
  EXPECT_EQ(text.substr(text.size() - 27), "EndSlotDefinition\r\n\r\n\r\n\r\n\r\n");
}

// The same project as TextLayout, compared byte for byte with the stored file, including line
// endings and padding.
TEST(GsdWriter, HandWrittenFileOfTheModulePerFrameCase) {
  const std::string text = gsd::writeGsd(project("1", "1", {rx(20), rx()}, 9));
  auto expected = readFileBytes(std::filesystem::path(TESSARO_TEST_DATA) / "descriptors" / "module_per_frame.gsd");
  ASSERT_TRUE(expected);
  EXPECT_EQ(text, *expected);
}

TEST(GsdWriter, RegisteredForTheProfibusSlaveAndWrittenAtomically) {
  // Only the record looked up with 8 is checked: it writes GSD and has no EDS writer.
  const DescriptorRecord* r = findDescriptor(8, DeviceFileKind::GSD);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(findDescriptor(8, DeviceFileKind::EDS), nullptr);
  EXPECT_STREQ(r->filter, "Generic Station Description (*.gsd)");

  struct NameCase {
    const char* chosen;
    const char* written;
  } const names[] = {{"unit.GSD", "unit.GSD"},
                     {"unit", "unit.gsd"},
                     {"unit.gsd.txt", "unit.gsd.txt.gsd"},
                     {"a.gsd.gsd", "a.gsd.gsd.gsd"},
                     {"x.gsd/unit", "x.gsd/unit.gsd"}};
  for (const NameCase& n : names) EXPECT_EQ(withExtension(*r, n.chosen).generic_string(), n.written) << n.chosen;

  // A path that names no regular file is never given the extension: the
  // write says what stands there instead of making "/dev/null.gsd".
  TempDir places;
  std::filesystem::create_directory(places.path() / "folder");
  std::filesystem::create_symlink(places.path() / "gone", places.path() / "dangling");
  std::filesystem::create_symlink(places.path() / "folder", places.path() / "to_folder");
  writeFileAtomic(places.path() / "plain", std::string("x"));
  std::filesystem::create_symlink(places.path() / "plain", places.path() / "to_plain");
  // Existing non-regular targets (a device, a folder, a dangling link, a link to a folder, a
  // trailing separator, "." and "..") are returned unchanged. A regular file, a link to one or a
  // new name gets ".gsd".
  for (const std::filesystem::path& kept :
       {std::filesystem::path("/dev/null"), places.path() / "folder", places.path() / "dangling",
        places.path() / "to_folder", places.path() / "out" / "", places.path() / ".", places.path() / ".."})
    EXPECT_EQ(withExtension(*r, kept), kept) << kept;
  for (const char* file : {"plain", "to_plain", "new"})
    EXPECT_EQ(withExtension(*r, places.path() / file), places.path() / (std::string(file) + ".gsd")) << file;

  TempDir dir;
  const auto out = dir.path() / "out.gsd";
  ASSERT_TRUE(writeFileAtomic(out, std::string("old")));
  writeFileAtomic(dir.path() / "ParGen.xml", settingsXml({{"Profi_Module", "1"}, {"Profi_Send_J1939", "1"}}));
  // Status modules without transmit frames: refused, the old file stays.
  IoResult result = writeDeviceFile(*r, dir.path(), out);
  EXPECT_FALSE(result);
  EXPECT_NE(result.message.find("no transmit frame"), std::string::npos) << result.message;
  EXPECT_EQ(*readFileBytes(out), "old");
  // One transmit row with only a Priority is enough to lift the refusal.
  writeFileAtomic(dir.path() / "J1939_Transmit.xml", tableXml("ReceiveNMEA2000", {{{"Priority", "6"}}}));
  ASSERT_TRUE(writeDeviceFile(*r, dir.path(), out));
  // The file written through the registry must equal writeGsd run over the same folder read from
  // disk.
  EXPECT_EQ(*readFileBytes(out), gsd::writeGsd(ProjectFolder(dir.path())));
  // A target that cannot be written is reported.
  EXPECT_FALSE(writeDeviceFile(*r, dir.path(), dir.path() / "missing" / "out.gsd"));
}
