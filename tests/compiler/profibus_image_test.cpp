/*
 * Checks the single PROFIBUS bank that Build_Bank builds for product type 8. The checks cover a
 * hand-computed fixture, the defaults of an empty project, the 30-frame limit of each J1939 table,
 * the receive data offsets and PROFIBUS data lengths, the status bytes that follow the transmit
 * data, settings defaults and the transmit timer default. A final test checks how the image's dump
 * judges a good bank and damaged ones. The row helpers give every attribute an explicit value, so
 * each test changes only the attribute it is about. rxSlot and txSlot find a frame's 32-byte slot
 * within its table.
 */
#include "compiler/image_profibus.hpp"

#include <gtest/gtest.h>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "compiler/profibus_layout.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;

namespace {

// A receive row defaults to a single frame ("N") with an empty NumBytes, so tests that need a
// transport-protocol frame pass both tp and bytes.
Row rxRow(const std::string& pgn, const std::string& tp = "N", const std::string& bytes = "") {
  return {{"DataPage", "0"},      {"PGN", pgn},        {"SourceAddress", "0"}, {"TransportProtocol", tp},
          {"StartByte", "0"},     {"NumBytes", bytes}, {"CancelData", "N"},    {"OnRequest", "N"},
          {"OnReq_Time", "1000"}, {"Mnemonic", ""}};
}
// Every transmit row declares NumByte 8, so each transmit frame adds 8 bytes to the output length;
// 30 rows give 240.
Row txRow(const std::string& pgn) {
  return {{"Priority", "6"},  {"DataPage", "0"},   {"PGN", pgn},     {"SourceAddress", "0"},  {"NumByte", "8"},
          {"OnRequest", "N"}, {"DataChange", "N"}, {"OnTimer", "Y"}, {"OnTimer_Time", "100"}, {"Mnemonic", ""}};
}

// EXPECT rather than ASSERT, so a wrong bank count or size is reported while the bytes are still
// returned for the caller's own checks.
Bytes buildProfibus(const ProjectSource& p) {
  const BankSet banks = Build_Bank(p, 8);
  EXPECT_EQ(banks.size(), 1u);
  const Bytes& b = bank(banks, "bank.bin");
  EXPECT_EQ(b.size(), profibus::kBankSize);
  return b;
}

// Slot i starts 32 * i bytes into its table; for example, the 30th transmit slot is at
// kTransmitSlotsOffset + 928.
std::size_t rxSlot(std::size_t i) { return profibus::kReceiveSlotsOffset + 32 * i; }
std::size_t txSlot(std::size_t i) { return profibus::kTransmitSlotsOffset + 32 * i; }

}  // namespace

TEST(ProfibusImage, HandComputedFixture) {
  EXPECT_EQ(buildProfibus(ProjectFolder(dataDir() / "profibus8")),
            readExpectedImage(dataDir() / "profibus8_expected" / "bank.txt"));
}

TEST(ProfibusImage, EmptyProjectIsAllSlotsZeroWithChecksum1945) {
  const Bytes b = buildProfibus(ProjectInMemory{});
  // With no project files at all, the checksum covers only the defaulted header words.
  EXPECT_EQ(u32At(b, profibus::kChecksumOffset), 1945u);
  EXPECT_EQ(u32At(b, profibus::kStationAddress), 0u);  // the settings default
  EXPECT_EQ(u32At(b, profibus::kTimeout), 5000u);
  // Every byte from the first receive slot to the end of the bank must be zero when there are no
  // frames.
  for (std::size_t i = profibus::kReceiveSlotsOffset; i < profibus::kBankSize; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(ProfibusImage, ThirtyRowsPerTableARowBeyondIsRefused) {
  const std::string rx30 = tableXml("ReceiveNMEA2000", std::vector<Row>(30, rxRow("61444")));
  // The transmit table uses the same root element name as the receive table and still builds as
  // transmit frames, so the file name, not the root, decides the table.
  const std::string tx30 = tableXml("ReceiveNMEA2000", std::vector<Row>(30, txRow("65280")));
  const Bytes b = buildProfibus(ProjectInMemory({{"J1939_Receive.xml", rx30}, {"J1939_Transmit.xml", tx30}}));
  EXPECT_EQ(u32At(b, profibus::kReceiveCount), 30u);
  EXPECT_EQ(u32At(b, profibus::kTransmitCount), 30u);
  EXPECT_EQ(u32At(b, profibus::kInputLength), 240u);
  EXPECT_EQ(u32At(b, profibus::kOutputLength), 240u);
  // The field at offset 10 of the last transmit slot is its data offset, 29 * 8 = 232.
  EXPECT_EQ(u16At(b, txSlot(29) + 10), 232u);

  // Each case adds a 31st row to one table while the other holds 30, so the error must name that
  // file and row 31.
  struct Case {
    std::string receive, transmit;
    const char* says;
  } const cases[] = {
      {tableXml("ReceiveNMEA2000", std::vector<Row>(31, rxRow("61444"))), tx30,
       "J1939_Receive.xml, row 31: the receive table holds at most 30 frames"},
      {rx30, tableXml("ReceiveNMEA2000", std::vector<Row>(31, txRow("65280"))),
       "J1939_Transmit.xml, row 31: the transmit table holds at most 30 frames"},
  };
  for (const Case& c : cases) {
    try {
      Build_Bank(ProjectInMemory({{"J1939_Receive.xml", c.receive}, {"J1939_Transmit.xml", c.transmit}}), 8);
      // Reached only if Build_Bank returned, which counts as a failure for that case.
      ADD_FAILURE() << "built: " << c.says;
    } catch (const BuildError& e) {
      EXPECT_STREQ(e.what(), c.says);
    }
  }
}

TEST(ProfibusImage, ReceiveDataOffsetsAndInputLength) {
  ProjectInMemory p(
      {{"J1939_Receive.xml", tableXml("ReceiveNMEA2000", {rxRow("1"), rxRow("2", "Y", "20"), rxRow("3", "y", "4")})}});
  const Bytes b = buildProfibus(p);
  EXPECT_EQ(u16At(b, rxSlot(0) + 10), 0u);
  EXPECT_EQ(u16At(b, rxSlot(1) + 10), 8u);
  // The data offsets accumulate as 0, then 0 + 8, then 8 + 20 = 28, and the input length is 28 + 4
  // = 32.
  EXPECT_EQ(u16At(b, rxSlot(2) + 10), 28u);
  EXPECT_EQ(u16At(b, rxSlot(2) + 8), 4u);  // "y" is a transport-protocol frame here
  EXPECT_EQ(u32At(b, profibus::kInputLength), 32u);
}

TEST(ProfibusImage, StatusBytesFollowTheTransmitFrames) {
  struct Case {
    const char* send;
    const char* module;
    int frames;
    std::uint32_t status;
  } const cases[] = {{"1", "0", 9, 2}, {"1", "1", 8, 1}, {"1", "0", 0, 0}, {"0", "1", 9, 0}, {"01", "0", 9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.send) + " / " + std::to_string(c.frames));
    ProjectInMemory p({{"J1939_Transmit.xml", tableXml("ReceiveNMEA2000", std::vector<Row>(c.frames, txRow("1")))},
                       {"J1939_Receive.xml", tableXml("ReceiveNMEA2000", {rxRow("1")})},
                       {"ParGen.xml", settingsXml({{"Profi_Send_J1939", c.send}, {"Profi_Module", c.module}})}});
    const Bytes b = buildProfibus(p);
    // The status bytes are added to both lengths; for example, with 9 frames and Profi_Module 0
    // the input is 8 + 2 = 10 and the output is 72 + 2 = 74.
    EXPECT_EQ(u32At(b, profibus::kInputLength), 8u + c.status);
    EXPECT_EQ(u32At(b, profibus::kOutputLength), 8u * c.frames + c.status);
    EXPECT_EQ(u32At(b, profibus::kModulePerFrame), std::string(c.module) == "1" ? 1u : 0u);
  }
}

TEST(ProfibusImage, ElementDefaults) {
  // The settings file exists but lacks most elements, so the element defaults apply instead of the
  // empty-project settings defaults; an unparsable J1939_Device_ID gives 1.
  ProjectInMemory p({{"ParGen.xml", settingsXml({{"J1939_Device_ID", "abc"}, {"Can_Baud", "9"}})}});
  const Bytes b = buildProfibus(p);
  EXPECT_EQ(u32At(b, profibus::kTimeout), 5000u);
  EXPECT_EQ(u32At(b, profibus::kDeviceId), 1u);
  // Can_Baud "9" gives 250000 in both bit-rate words.
  EXPECT_EQ(u32At(b, profibus::kBitRate), 250000u);
  EXPECT_EQ(u32At(b, profibus::kBitRateCopy), 250000u);
  // This is 10 rather than the 0 of an empty project, because a settings file is present.
  EXPECT_EQ(u32At(b, profibus::kStationAddress), 10u);
  EXPECT_EQ(u32At(b, profibus::kFecaTime), 100u);
}

TEST(ProfibusImage, TransmitRowWithoutTimerGetsOneSecond) {
  Row row = txRow("0xFEF1");
  row.erase(row.begin() + 8);  // OnTimer_Time
  ProjectInMemory p({{"J1939_Transmit.xml", tableXml("ReceiveNMEA2000", {row})}});
  const Bytes b = buildProfibus(p);
  // The missing OnTimer_Time becomes a 1000 ms period at slot offset 16.
  EXPECT_EQ(u32At(b, txSlot(0) + 16), 1000u);
  // The identifier word is priority 6 shifted left 26 (0x18000000), plus PGN 0xFEF1 shifted left
  // 8, plus source address 0.
  EXPECT_EQ(u32At(b, txSlot(0)), 0x18FEF100u);
  EXPECT_EQ(b[txSlot(0) + 4], 0x04);
}

TEST(ProfibusImage, DumpChecksTheBank) {
  Bytes b = buildProfibus(ProjectFolder(dataDir() / "profibus8"));
  const ImageRecord* image = findImage(8);
  ASSERT_NE(image, nullptr);
  DumpReport r = image->dump({{"bank.bin", "bank.bin", b}}, DumpFormat::Text);
  EXPECT_TRUE(r.ok) << r.output;
  // The dump of a good bank is ok and lists the input length the fixture's slots give (29).
  EXPECT_NE(r.output.find("PROFIBUS input data length                   29"), std::string::npos) << r.output;
  Bytes bad = b;
  bad[profibus::kInputLength] = 30;
  // The input length is raised to 30 and the stored checksum byte is raised by one along with it;
  // the dump must then report the header lengths against what the slots give.
  bad[profibus::kChecksumOffset] = static_cast<std::uint8_t>(bad[profibus::kChecksumOffset] + 1);
  r = image->dump({{"bank.bin", "bank.bin", bad}}, DumpFormat::Text);
  EXPECT_NE(r.output.find("PROBLEM: bank.bin: data lengths 30 in and 25 out; the slots give 29 and 25"),
            std::string::npos)
      << r.output;
  bad = b;
  // A nonzero byte where the bank must be zero makes the dump fail, and so does a bank truncated
  // to 100 bytes.
  bad[profibus::kBankSize - 1] = 1;
  EXPECT_FALSE(image->dump({{"bank.bin", "bank.bin", bad}}, DumpFormat::Text).ok);
  bad.resize(100);
  EXPECT_FALSE(image->dump({{"bank.bin", "bank.bin", bad}}, DumpFormat::Text).ok);
}
