/*
 * Tests the receive-frame banks that Build_Bank makes for the Ethernet gateways. Product type 3
 * gives one bank.bin. Type 9 gives bank_k.bin (image A: a parameter block, then 32-byte receive
 * slots) and bank.bin (image B: an 8-byte header, 11-byte frame records, an optional settings
 * section and a sorted identifier list). Projects are built in memory from XML tables and settings
 * files. The results are checked byte by byte at layout offsets, against expected images on disk,
 * or through the image record's dump, which decodes a bank set and reports inconsistencies.
 * Failing builds are checked on the exact message of the thrown BuildError.
 */
#include "compiler/image_ethernet.hpp"

#include <gtest/gtest.h>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "compiler/ethernet_layout.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// A receive row of product type 3 (and 8) as the editor writes it.
Row rxRow(const std::string& pgn, const std::string& source = "0", const std::string& tp = "N",
          const std::string& start = "", const std::string& bytes = "", const std::string& cancel = "N") {
  // StartByte and NumBytes default to empty because single-frame rows leave them blank; only rows
  // with TransportProtocol "Y" need them.
  return {{"DataPage", "0"},      {"PGN", pgn},        {"SourceAddress", source}, {"TransportProtocol", tp},
          {"StartByte", start},   {"NumBytes", bytes}, {"CancelData", cancel},    {"OnRequest", "N"},
          {"OnReq_Time", "1000"}, {"Mnemonic", ""}};
}
// The same row under product type 9's names.
Row cobRow(const std::string& pgn, const std::string& source = "0", const std::string& multi = "N",
           const std::string& start = "", const std::string& bytes = "", const std::string& del = "N") {
  // Position 4 is StartByte. The single-frame case below erases it by index, so reordering these
  // pairs would change which attribute that test removes.
  return {{"DataPage", "0"}, {"PGN", pgn},    {"ID_DEV", source}, {"MultiFrame", multi},  {"StartByte", start},
          {"NByte", bytes},  {"Delete", del}, {"OnRequest", "N"}, {"OnReq_Time", "1000"}, {"Mnemonic", ""}};
}

// Type 9 settings as its dialog writes them.
std::map<std::string, std::string> type9Settings() {
  // Holds every element the type 9 settings reader needs; dropping Protocol stops the build. Tests
  // therefore change single entries of a copy rather than build settings from scratch.
  return {{"Device_Type", "0"},  {"BaudRateCAN", "5"}, {"CANType", "1"},       {"TimeOut_Data", "0"},
          {"Peer_to_Peer", "0"}, {"Filter_FECA", "0"}, {"TimeOut_FECA", "50"}, {"J1939_Device_ID", "1"},
          {"IP1", "192"},        {"IP2", "168"},       {"IP3", "0"},           {"IP4", "10"},
          {"SN1", "255"},        {"SN2", "255"},       {"SN3", "255"},         {"SN4", "0"},
          {"Enable_GAT", "0"},   {"GAT1", "192"},      {"GAT2", "168"},        {"GAT3", "0"},
          {"GAT4", "1"},         {"PORT", "502"},      {"Protocol", "1"}};
}

// Runs a build that must fail and hands back the thrown BuildError so the caller can compare its
// message. If the build succeeds, the test is marked failed and an empty error is returned, so the
// caller still has a message to read.
BuildError ethernetError(const ProjectSource& p, int type) {
  try {
    Build_Bank(p, type);
  } catch (const BuildError& e) {
    return e;
  }
  ADD_FAILURE() << "the build did not stop";
  return BuildError("", 0, "", "");
}

// Slots are 32 bytes each and start right after the parameter block, so slot 1 begins at
// kParameterBlockSize + 32.
std::size_t slotAt(std::size_t i) { return ethernet::kParameterBlockSize + 32 * i; }

}  // namespace

TEST(EthernetImage, HandComputedFixtures) {
  const BankSet three = Build_Bank(ProjectFolder(dataDir() / "ethernet3"), 3);
  ASSERT_EQ(three.size(), 1u);
  EXPECT_EQ(three[0].name, "bank.bin");
  EXPECT_EQ(three[0].bytes, readExpectedImage(dataDir() / "ethernet3_expected" / "bank.txt"));

  // Type 9 yields image A first and image B second; the dump test below indexes the banks in this
  // order.
  const BankSet nine = Build_Bank(ProjectFolder(dataDir() / "ethernet9"), 9);
  ASSERT_EQ(nine.size(), 2u);
  EXPECT_EQ(nine[0].name, "bank_k.bin");
  EXPECT_EQ(nine[1].name, "bank.bin");
  EXPECT_EQ(nine[0].bytes, readExpectedImage(dataDir() / "ethernet9_expected" / "bank_k.txt"));
  EXPECT_EQ(nine[1].bytes, readExpectedImage(dataDir() / "ethernet9_expected" / "bank.txt"));
}

TEST(EthernetImage, DefaultsWithoutAndWithASettingsFile) {
  const Bytes empty = bank(Build_Bank(ProjectInMemory{}, 3), "bank.bin");
  ASSERT_EQ(empty.size(), 2048u);
  EXPECT_EQ(u32At(empty, ethernet::kIpAddress), 0x0A00A8C0u);  // 192.168.0.10
  EXPECT_EQ(u32At(empty, ethernet::kGateway), 0xFFFFFFFFu);
  EXPECT_EQ(u16At(empty, ethernet::kPort), 10001u);
  EXPECT_EQ(u16At(empty, ethernet::kPortCopy), 10001u);
  EXPECT_EQ(u32At(empty, ethernet::kTimeout), 0u);
  // The stored checksum is pinned for this all-defaults image, so changing any default changes it
  // too.
  EXPECT_EQ(u32At(empty, ethernet::kChecksumOffset), 3741u);

  // A settings file without the elements: the element defaults.
  ProjectInMemory p({{"ParGen.xml", settingsXml({{"J1939_BAUDRATE", "9"}, {"ETHERNET_GAT1", "10"}})}});
  // Once a settings file exists, elements it lacks take element defaults that differ from the
  // no-file defaults: port 502 instead of 10001, and timeout 5000 instead of 0.
  const Bytes b = bank(Build_Bank(p, 3), "bank.bin");
  EXPECT_EQ(u32At(b, ethernet::kBitRate), 250000u);  // code 9 is product type 6's
  EXPECT_EQ(u32At(b, ethernet::kBitRateCopy), 250000u);
  EXPECT_EQ(u16At(b, ethernet::kPort), 502u);
  EXPECT_EQ(u32At(b, ethernet::kTimeout), 5000u);
  EXPECT_EQ(u32At(b, ethernet::kDeviceId), 1u);
  EXPECT_EQ(u32At(b, ethernet::kGateway), 0xFFFFFFFFu);  // the switch is missing
  EXPECT_EQ(u32At(b, ethernet::kSubnetMask), 0x00FFFFFFu);

  // p.set replaces the whole file, so GAT1 = 10 from the previous file is gone and the gateway
  // falls back to its default octets. IP4 is given in hex, and only its low byte 0xFF is stored.
  p.set("ParGen.xml", settingsXml({{"ETHERNET_Port", "8000"}, {"ETHERNET_EN_GAT", "1"}, {"ETHERNET_IP4", "0x1FF"}}));
  const Bytes c = bank(Build_Bank(p, 3), "bank.bin");
  EXPECT_EQ(u16At(c, ethernet::kPort), 8000u);
  EXPECT_EQ(u16At(c, ethernet::kPortCopy), 8000u);
  EXPECT_EQ(u32At(c, ethernet::kGateway), 0x0100A8C0u);  // 192.168.0.1, switched on
  EXPECT_EQ(c[ethernet::kIpAddress + 3], 0xFF);          // the low 8 bits
}

TEST(EthernetImage, Type9StartByteCountsFromOneInTheTableOnly) {
  // Type 9's table counts StartByte from 1. In image A, row 1's start 1 becomes 0 and its 20 bytes
  // go to slot offset 8. Row 2's start 0 stays 0 rather than wrapping, and its data offset (slot +
  // 10) is 20, the bytes of the frame before it. Image B's record keeps the typed start 1 at
  // offset 5 and the count 20 at offset 7.
  ProjectInMemory p({{"RCobDef.xml", tableXml("COBID", {cobRow("0xF004", "0", "Y", "1", "20"),
                                                        cobRow("0xFECA", "0", "Y", "0", "10")})}});
  const BankSet banks = Build_Bank(p, 9);
  const Bytes& a = bank(banks, "bank_k.bin");
  EXPECT_EQ(u16At(a, slotAt(0) + 6), 0u);
  EXPECT_EQ(u16At(a, slotAt(0) + 8), 20u);
  EXPECT_EQ(u16At(a, slotAt(1) + 6), 0u);  // 0 stays 0
  EXPECT_EQ(u16At(a, slotAt(1) + 10), 20u);
  const Bytes& b = bank(banks, "bank.bin");
  EXPECT_EQ(u16At(b, 8 + 5), 1u);
  EXPECT_EQ(u16At(b, 8 + 7), 20u);

  // Product type 3 keeps its start byte as typed.
  ProjectInMemory p3({{"J1939_Receive.xml", tableXml("ReceiveNMEA2000", {rxRow("0xF004", "0", "Y", "1", "20")})}});
  EXPECT_EQ(u16At(bank(Build_Bank(p3, 3), "bank.bin"), slotAt(0) + 6), 1u);
}

TEST(EthernetImage, ImageBWithoutSettingsEndsAfterItsRecords) {
  // Three single frames and no ParGen.xml give image B as just the 8-byte header plus three
  // 11-byte records, with no settings section or identifier list. The header's first word holds 8
  // and its second the file length. The third record's field at offset 9 reads 16: the 8 bytes
  // counted for each of the two single frames before it.
  ProjectInMemory p({{"RCobDef.xml", tableXml("COBID", {cobRow("1"), cobRow("2"), cobRow("3")})}});
  const Bytes b = bank(Build_Bank(p, 9), "bank.bin");
  ASSERT_EQ(b.size(), 8u + 11 * 3);
  EXPECT_EQ(u32At(b, 0), 8u);
  EXPECT_EQ(u32At(b, 4), b.size());
  // Single frames keep start and count 0 in the record but count 8 bytes.
  EXPECT_EQ(u16At(b, 8 + 11 * 2 + 9), 16u);
}

TEST(EthernetImage, BothImagesTakeTheDocumentElementAsTheRoot) {
  const std::string table = tableXml("COBID", {cobRow("1"), cobRow("2")});
  const BankSet plain = Build_Bank(ProjectInMemory({{"RCobDef.xml", table}}), 9);
  // A leading XML comment must not be taken for the root, so both images must come out
  // byte-identical to the plain build.
  const BankSet decorated = Build_Bank(ProjectInMemory({{"RCobDef.xml", "<!-- note -->" + table}}), 9);
  // Shows that the plain table was really read, so the equalities below do not compare two empty
  // images.
  EXPECT_GT(bank(plain, "bank_k.bin").size(), ethernet::kParameterBlockSize);
  EXPECT_EQ(bank(decorated, "bank_k.bin"), bank(plain, "bank_k.bin"));
  EXPECT_EQ(bank(decorated, "bank.bin"), bank(plain, "bank.bin"));
}

TEST(EthernetImage, ImageBSortsItsIdentifiersAndClearsSourcesPeerToPeer) {
  ProjectInMemory p({{"RCobDef.xml", tableXml("COBID", {cobRow("0x18FEF1"), cobRow("0x0CF004"), cobRow("0x18FEEE")})},
                     {"ParGen.xml", settingsXml(type9Settings())}});
  Bytes b = bank(Build_Bank(p, 9), "bank.bin");
  // With settings, image B is the header, the 11-byte records and a 53-byte settings section, then
  // one 4-byte identifier per record in ascending order. Each identifier is the PGN shifted left 8
  // with the source in the low byte, so 0x0CF004 becomes 0x0CF00400.
  std::size_t list = 8 + 11 * 3 + 53;
  ASSERT_EQ(b.size(), list + 12);
  EXPECT_EQ(u32At(b, list), 0x0CF00400u);
  EXPECT_EQ(u32At(b, list + 4), 0x18FEEE00u);
  EXPECT_EQ(u32At(b, list + 8), 0x18FEF100u);
  EXPECT_EQ(u16At(b, 8 + 1), 0xFEF1u);  // the record keeps the PGN's low 16 bits

  auto settings = type9Settings();
  settings["Peer_to_Peer"] = "1";
  p.set("ParGen.xml", settingsXml(settings));
  // With Peer_to_Peer set, the list drops the source. The rows with source 3 and source 0
  // therefore give the same 0x00FEF100 twice, and the duplicate is kept.
  p.set("RCobDef.xml", tableXml("COBID", {cobRow("0xFEF1", "3"), cobRow("0xFEF1", "0")}));
  b = bank(Build_Bank(p, 9), "bank.bin");
  list = 8 + 11 * 2 + 53;
  EXPECT_EQ(u32At(b, list), 0x00FEF100u);
  EXPECT_EQ(u32At(b, list + 4), 0x00FEF100u);
  EXPECT_EQ(b[8 + 11 * 2 + 2], 1);  // Peer_to_Peer in the settings section
  EXPECT_EQ(b[8 + 3], 3);           // the record keeps its source address
}

TEST(EthernetImage, ImageBDeleteBitmap) {
  std::vector<Row> rows;
  for (int i = 0; i < 12; ++i)
    rows.push_back(cobRow(std::to_string(i), "0", "N", "", "", i == 0 || i == 9 ? "y" : "N"));
  ProjectInMemory p({{"RCobDef.xml", tableXml("COBID", rows)}, {"ParGen.xml", settingsXml(type9Settings())}});
  const Bytes b = bank(Build_Bank(p, 9), "bank.bin");
  const std::size_t bitmap = 8 + 11 * 12 + 21;
  EXPECT_EQ(b[bitmap], 0x01);
  EXPECT_EQ(b[bitmap + 1], 0x02);
  for (std::size_t i = 2; i < 32; ++i) EXPECT_EQ(b[bitmap + i], 0) << i;
  // Image A marks the same rows with its cancel-data flag.
  const Bytes a = bank(Build_Bank(p, 9), "bank_k.bin");
  // In image A the cancel-data mark is the 0x02 bit of the byte at slot offset 4.
  EXPECT_EQ(a[slotAt(9) + 4], 0x02);
}

TEST(EthernetImage, ImageBStopsOnFieldsThatAreNotNumbers) {
  struct Case {
    const char* name;
    std::string table;
    std::map<std::string, std::string> settings;
    // An empty expected message means the build must succeed.
    std::string expected;
  };
  auto withoutProtocol = type9Settings();
  withoutProtocol.erase("Protocol");
  auto badPort = type9Settings();
  // A trailing blank is refused, so settings values are parsed without trimming.
  badPort["PORT"] = "502 ";
  Row noStart = cobRow("1", "0", "Y", "", "8");
  Row singleWithoutStart = cobRow("1");
  singleWithoutStart.erase(singleWithoutStart.begin() + 4);  // StartByte is not read for a single frame
  const Case cases[] = {
      {"PGN not a number",
       tableXml("COBID", {cobRow("1"), cobRow("abc")}),
       {},
       "RCobDef.xml, row 2, attribute \"PGN\": \"abc\" is not a valid integer value"},
      {"multi-frame start byte missing",
       tableXml("COBID", {noStart}),
       {},
       "RCobDef.xml, row 1, attribute \"StartByte\": \"\" is not a valid integer value"},
      {"single frame without a start byte", tableXml("COBID", {singleWithoutStart}), {}, ""},
      {"settings element missing", tableXml("COBID", {cobRow("1")}), withoutProtocol,
       "ParGen.xml: element Protocol is missing"},
      {"settings element with a trailing blank", tableXml("COBID", {cobRow("1")}), badPort,
       "ParGen.xml: element PORT: \"502 \" is not a valid integer value"},
  };
  for (const Case& c : cases) {
    ProjectInMemory p({{"RCobDef.xml", c.table}});
    // An empty settings map means no ParGen.xml at all.
    if (!c.settings.empty()) p.set("ParGen.xml", settingsXml(c.settings));
    if (c.expected.empty()) {
      EXPECT_NO_THROW(Build_Bank(p, 9)) << c.name;
      continue;
    }
    EXPECT_EQ(std::string(ethernetError(p, 9).what()), c.expected) << c.name;
  }
}

TEST(EthernetImage, CapacitiesAreRefusedWithTableRowAndLimit) {
  // 61444 is decimal, and 256 single-frame rows fill image A to its largest size; row 257 is
  // refused and named in the message. Type 9 below has the same limit.
  std::vector<Row> rows(256, rxRow("61444"));
  ProjectInMemory p({{"J1939_Receive.xml", tableXml("ReceiveNMEA2000", rows)}});
  EXPECT_EQ(bank(Build_Bank(p, 3), "bank.bin").size(), ethernet::kLargestImageA);
  rows.push_back(rxRow("61444"));
  p.set("J1939_Receive.xml", tableXml("ReceiveNMEA2000", rows));
  EXPECT_EQ(std::string(ethernetError(p, 3).what()),
            "J1939_Receive.xml, row 257: the receive table holds at most 256 frames");

  std::vector<Row> cob(257, cobRow("61444"));
  ProjectInMemory p9({{"RCobDef.xml", tableXml("COBID", cob)}});
  EXPECT_EQ(std::string(ethernetError(p9, 9).what()),
            "RCobDef.xml, row 257: the receive table holds at most 256 frames");

  // 16-bit fields of the slots and records.
  p.set("J1939_Receive.xml", tableXml("ReceiveNMEA2000", {rxRow("1", "0", "Y", "0", "65536")}));
  EXPECT_EQ(std::string(ethernetError(p, 3).what()),
            "J1939_Receive.xml, row 1, attribute \"NumBytes\": 65536 does not fit the 16-bit field of the receive "
            "slot (0 to 65535)");
  // Row 1 takes 65535 bytes and row 2, a single frame, counts 8, so 65543 bytes come before row 3.
  // Row 2's own offset of 65535 still fits, so the error falls on row 3.
  p.set("J1939_Receive.xml", tableXml("ReceiveNMEA2000", {rxRow("1", "0", "Y", "0", "65535"), rxRow("2"), rxRow("3")}));
  EXPECT_EQ(std::string(ethernetError(p, 3).what()),
            "J1939_Receive.xml, row 3: the frames before this row hold 65543 data bytes; a receive slot's data "
            "offset reaches at most 65535");
  // -1 is checked as typed against image B's record, not after type 9's one-based adjustment.
  p9.set("RCobDef.xml", tableXml("COBID", {cobRow("1", "0", "Y", "-1", "8")}));
  EXPECT_EQ(std::string(ethernetError(p9, 9).what()),
            "RCobDef.xml, row 1, attribute \"StartByte\": -1 does not fit the 16-bit field of the frame record (0 to "
            "65535)");
}

TEST(EthernetImage, DumpDecodesAndChecksTheBanks) {
  const BankSet nine = Build_Bank(ProjectFolder(dataDir() / "ethernet9"), 9);
  std::vector<BankInput> inputs;
  // Each bank is passed to the dump under its own name for both name fields.
  for (const BankFile& b : nine) inputs.push_back({b.name, b.name, b.bytes});
  const ImageRecord* image = findImage(9);
  ASSERT_NE(image, nullptr);
  DumpReport r = image->dump(inputs, DumpFormat::Text);
  EXPECT_TRUE(r.ok) << r.output;
  EXPECT_NE(r.output.find("IP address                                   192.168.2.205"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("identifier 1                                 0x00F00400"), std::string::npos);
  // The JSON form reports each field with its name, byte offset and decoded value.
  EXPECT_NE(image->dump(inputs, DumpFormat::Json).output.find("\"name\":\"port\",\"offset\":54,\"value\":502"),
            std::string::npos);

  // Each case overwrites one byte of one bank and expects the dump to fail with the given problem
  // line.
  struct Tamper {
    const char* name;
    std::size_t bank, offset;
    std::uint8_t value;
    const char* problem;
  } const tampers[] = {
      {"checksum", 0, 100, 1, "bank_k.bin: checksum 4560 stored, 4561 computed"},
      {"slot data offset", 0, ethernet::kParameterBlockSize + 32 + 10, 9,
       "bank_k.bin: receive slot 2 has data offset 9, the slots before it hold 8 bytes"},
      {"unsorted list", 1, 8 + 33 + 53 + 3, 0x7F, "bank.bin: the identifier list is not in ascending order at entry 2"},
      {"record count", 1, 8 + 33 + 17, 2, "bank.bin: the settings count 2 frame records, the file holds 3"},
  };
  for (const Tamper& t : tampers) {
    std::vector<BankInput> bad = inputs;
    bad[t.bank].bytes[t.offset] = t.value;
    r = image->dump(bad, DumpFormat::Text);
    EXPECT_FALSE(r.ok) << t.name;
    EXPECT_NE(r.output.find(std::string("PROBLEM: ") + t.problem), std::string::npos) << t.name << "\n" << r.output;
  }
  std::vector<BankInput> cut = inputs;
  // Image A is cut to half a slot past 2048 bytes, and image B below is cut inside its records;
  // the dump must refuse both.
  cut[0].bytes.resize(2048 + 16);
  EXPECT_FALSE(image->dump(cut, DumpFormat::Text).ok);
  cut = inputs;
  cut[1].bytes.resize(50);
  EXPECT_FALSE(image->dump(cut, DumpFormat::Text).ok);
}
