// Second look at the Modbus master image: field widths, the defaults of the
// frame tables, which map rule a request gets, damaged XML and byte counts
// that do not fit their fields. Expected bytes are worked out by hand.
#include <gtest/gtest.h>

#include <optional>

#include "compiler/bank.hpp"
#include "compiler/image_modbus_master.hpp"
#include "compiler/build_error.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;
using namespace tessaro::modbus_master;

namespace {

// b1 is read as 32-bit words by index, and b2 holds the frame and request records that the tests
// reach by byte offset.
struct Banks {
  Bytes b1, b2;
  std::uint32_t word(std::size_t i) const { return u32At(b1, 4 * i); }
};

Banks build(const ProjectSource& p) {
  BankSet banks = Build_Bank(p, 5);
  return {bank(banks, "bank1.bin"), bank(banks, "bank2.bin")};
}

// Gives the BuildError if Build_Bank throws one and nullopt if the build succeeds; any other
// exception type propagates to the test.
std::optional<BuildError> buildError(const ProjectSource& p) {
  try {
    Build_Bank(p, 5);
  } catch (const BuildError& e) {
    return e;
  }
  return std::nullopt;
}

// Every other request attribute is fixed, so a test varies only the type, the point count and the
// map text.
Row request(const std::string& type, const std::string& npoint, const std::string& map) {
  return {{"SlaveID", "1"},     {"Type", type}, {"Address", "0"},        {"NPoint", npoint},
          {"PollTime", "100"}, {"MaxError", "0"},  {"Regs_Status_Map", map}};
}

TEST(ModbusMasterReview, RequestFieldsAreStoredInTheirWidths) {
  // SlaveID u8 at 4, Address u16 at 6, PollTime u32 at 12, MaxError u32 at 16.
  struct Case {
    const char* attribute;
    const char* text;
    std::size_t offset;
    int width;
    std::uint32_t expected;
  } cases[] = {
      {"SlaveID", "0x1FF", 4, 1, 0xFF},       {"SlaveID", "256", 4, 1, 0},
      {"SlaveID", "-1", 4, 1, 0xFF},          {"Address", "70000", 6, 2, 4464},
      {"Address", "-1", 6, 2, 0xFFFF},        {"Address", "$1234", 6, 2, 0x1234},
      {"PollTime", "-1", 12, 4, 0xFFFFFFFF},  {"PollTime", "0xFFFFFFFE", 12, 4, 0xFFFFFFFE},
      {"MaxError", "-2", 16, 4, 0xFFFFFFFE},  {"MaxError", " +7", 16, 4, 7},
  };
  for (const auto& c : cases) {
    // Write and read requests share this layout, so each case is built once through each file,
    // with the same root element.
    for (const char* file : {"Modbus_Write_Req.xml", "Modbus_Read_Req.xml"}) {
      Row row = request("Holding Register", "1", "[1,2]");
      for (auto& kv : row)
        if (kv.first == c.attribute) kv.second = c.text;
      ProjectInMemory p;
      p.set(file, tableXml("ModbusWriteRequest", {row}));
      const Banks img = build(p);
      EXPECT_EQ(le(img.b2, c.offset, c.width), c.expected) << file << " " << c.attribute << "=" << c.text;
      // Byte 11, between Address and PollTime, stays zero for every value, so no field spills into
      // it.
      EXPECT_EQ(img.b2[11], 0) << file;
    }
  }
}

TEST(ModbusMasterReview, TheFunctionCodeDecidesTheMapRule) {
  // A pair [3,9] is a register pair (9 is a byte position) but not a status
  // pair (bit 9 does not exist). The rule follows the function code, which the
  // untrimmed, upper-cased Type gives.
  struct Case {
    const char* file;
    const char* type;
    std::uint8_t function;
    MapPoint point;  // a status request skips [3,9] and takes [4,8]
  } cases[] = {
      {"Modbus_Write_Req.xml", "Holding Register", 6, {3, 9}},
      {"Modbus_Write_Req.xml", "Coil Status", 5, {4, 8}},
      {"Modbus_Write_Req.xml", "Input Register", 5, {4, 8}},     // not a holding register: a coil write
      {"Modbus_Write_Req.xml", " Holding Register", 5, {4, 8}},  // not trimmed: a coil write
      {"Modbus_Read_Req.xml", "Input Status", 2, {4, 8}},
      {"Modbus_Read_Req.xml", "COIL STATUS", 1, {4, 8}},
      {"Modbus_Read_Req.xml", "Input Register", 4, {3, 9}},
      {"Modbus_Read_Req.xml", " Coil Status", 4, {3, 9}},  // not trimmed: input registers
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    // Both map pairs are given, and the record's map point at offsets 20 and 22 shows which pair
    // the rule accepted.
    p.set(c.file, tableXml("ModbusWriteRequest", {request(c.type, "1", "[3,9][4,8]")}));
    const Banks img = build(p);
    // Each case builds exactly one 24-byte request record in bank2.
    ASSERT_EQ(img.b2.size(), 24u) << c.type;
    // On writes only an exact "Holding Register" gives 6, and every other text gives 5. On reads
    // "COIL STATUS" matches Coil Status (1), and an unmatched text such as " Coil Status" falls to
    // Input Register (4).
    EXPECT_EQ(img.b2[5], c.function) << c.file << " \"" << c.type << "\"";
    EXPECT_EQ(u16At(img.b2, 20), c.point.hiByte) << c.file << " \"" << c.type << "\"";
    EXPECT_EQ(u16At(img.b2, 22), c.point.loByte) << c.file << " \"" << c.type << "\"";
  }
}

TEST(ModbusMasterReview, ReceiveStartAndCountDefaults) {
  // Single frames: -1 (however written) or a bad text means "the whole frame".
  // Transport-protocol frames: a bad or missing text means 0.
  struct Case {
    const char* tp;
    const char* start;
    const char* count;
    std::uint16_t startByte, byteCount;
  } cases[] = {
      {"N", "-1", "4", 0, 8},          {"N", "2", "0xFFFFFFFF", 0, 8}, {"N", "abc", "3", 0, 8},
      {"N", "2", "3 ", 0, 8},          {"N", "0", "0", 0, 0},          {"N", "$3", "0x2", 3, 2},
      {"Y", "abc", "12", 0, 12},       {"Y", "4", "", 4, 0},           {"Y", "0x10", "$20", 16, 32},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set("J1939_Receive.xml",
          tableXml("ReceiveJ1939", {{{"PGN", "1"}, {"TransportProtocol", c.tp}, {"StartByte", c.start}, {"NumBytes", c.count}},
                                    {{"PGN", "2"}}}));
    const Banks img = build(p);
    const std::string what = std::string(c.tp) + " " + c.start + " " + c.count;
    EXPECT_EQ(u16At(img.b2, 14), c.startByte) << what;
    EXPECT_EQ(u16At(img.b2, 16), c.byteCount) << what;
    EXPECT_EQ(u16At(img.b2, 32 + 12), c.byteCount) << what;  // the next frame's data offset
    // The receive byte total is the first frame's count plus the 8 bytes of the second.
    EXPECT_EQ(img.word(kReceiveBytes), c.byteCount + 8u) << what;
  }
}

TEST(ModbusMasterReview, CancelTimeOutIsTheParameterBlockTimeOut) {
  const std::string rx = tableXml("ReceiveJ1939", {{{"PGN", "1"}, {"CancelData", "Y"}}});
  struct Case {
    const char* name;
    std::optional<std::string> settings;
    std::uint32_t cancel;
  } cases[] = {
      {"no settings file: settings default 0", std::nullopt, 0},
      {"no J1939_TIMEOUT element: element default 5 s", settingsXml({{"J1939_BAUDRATE", "5"}}), 5000},
      {"J1939_TIMEOUT 0x0A", settingsXml({{"J1939_TIMEOUT", "0x0A"}}), 10000},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set("J1939_Receive.xml", rx);
    if (c.settings) p.set("ParGen.xml", *c.settings);
    const Banks img = build(p);
    // The cancel time stored in the frame record at offset 8 equals the J1939 timeout word in
    // bank1.
    EXPECT_EQ(u32At(img.b2, 8), c.cancel) << c.name;
    EXPECT_EQ(img.word(kJ1939Timeout), c.cancel) << c.name;
  }
}

TEST(ModbusMasterReview, TransmitNumByteAndTimer) {
  struct Case {
    const char* numByte;
    const char* onTimer;
    const char* sendTimer;
    std::uint16_t count, multi;
    std::uint32_t period;
    std::uint8_t flags;
  } cases[] = {
      {"9", "N", "100", 9, 1, 0, 0x01},    {"abc", "Y", "0x10", 8, 0, 16, 0x11},
      {"0x0C", "y", " 20", 12, 1, 20, 0x11}, {"1", "Y", "20 ", 1, 0, 0, 0x11},
      {"8 ", "", "5", 8, 0, 0, 0x01},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    p.set("J1939_Transmit.xml",
          tableXml("TransmitJ1939", {{{"PGN", "1"}, {"NumByte", c.numByte}, {"OnTimer", c.onTimer}, {"SendTimer", c.sendTimer}},
                                     {{"PGN", "2"}, {"NumByte", "1"}}}));
    const Banks img = build(p);
    const std::string what = std::string(c.numByte) + "/" + c.onTimer + "/" + c.sendTimer;
    EXPECT_EQ(u16At(img.b2, 16), c.count) << what;
    EXPECT_EQ(u16At(img.b2, 28), c.multi) << what;
    EXPECT_EQ(u32At(img.b2, 4), c.period) << what;
    EXPECT_EQ(img.b2[30], c.flags) << what;
    EXPECT_EQ(u16At(img.b2, 32 + 12), c.count) << what;  // the next frame's data offset
    // The total is this frame's count plus 1 for the second row's NumByte "1".
    EXPECT_EQ(img.word(kTransmitBytes), c.count + 1u) << what;
  }
}

TEST(ModbusMasterReview, SettingsWhoseFirstNodeIsNotTheRootGiveElementDefaults) {
  // The file is there, so the element defaults apply (250000, not 1000000).
  ProjectInMemory p;
  // An XML declaration before the root makes its first node something other than the root, so the
  // given baud rate and timeout are ignored.
  p.set("ParGen.xml", "<?xml version=\"1.0\"?>" + settingsXml({{"J1939_BAUDRATE", "8"}, {"J1939_TIMEOUT", "1"}}));
  const Banks img = build(p);
  EXPECT_EQ(img.word(kJ1939BitRate), 250000u);
  EXPECT_EQ(img.word(kJ1939Timeout), 5000u);
  EXPECT_EQ(img.word(kJ1939DeviceId), 1u);
  EXPECT_EQ(img.word(kModbusBaudRate), 115200u);
  EXPECT_EQ(img.word(kJ1939BitRateCopy), 250000u);
}

TEST(ModbusMasterReview, DocumentsThatAreNotWellFormedStopTheBuild) {
  const std::string good = tableXml("ReceiveJ1939", {{{"PGN", "1"}}});
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"text before the root", "junk" + good},
      {"text after the root", good + "junk"},
      {"a second root element", good + "<ReceiveJ1939><row PGN=\"2\"/></ReceiveJ1939>"},
      {"a repeated attribute", "<ReceiveJ1939><row PGN=\"1\" PGN=\"2\"/></ReceiveJ1939>"},
      {"a declaration after the root", good + "<?xml version=\"1.0\"?>"},
  };
  for (const auto& c : cases) {
    for (const char* file : {"ParGen.xml", "J1939_Receive.xml", "Modbus_Read_Req.xml"}) {
      ProjectInMemory p;
      p.set(file, c.text);
      // Each malformed text is tried in a settings file, a frame table and a request table, and
      // every one must stop the build naming that file.
      auto e = buildError(p);
      ASSERT_TRUE(e) << c.name << " in " << file;
      EXPECT_EQ(e->file(), file) << c.name;
      EXPECT_NE(e->reason().find("not well-formed XML"), std::string::npos) << e->what();
    }
  }
  // What the editors write, and the other things a document may hold around its root.
  for (const std::string& text :
       {good, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + good + "\n", "<!--a-->" + good + "<?pi x?>",
        "<!DOCTYPE ReceiveJ1939>" + good}) {
    ProjectInMemory p;
    p.set("J1939_Receive.xml", text);
    EXPECT_FALSE(buildError(p)) << text;
  }
}

TEST(ModbusMasterReview, FrameByteCountsThatDoNotFitTheirFieldsStopTheBuild) {
  // A negative count would wrap into a 16-bit field (-3 is 65533 bytes) and
  // move every later frame's data offset below zero.
  struct Case {
    const char* file;
    Row row;
    const char* attribute;
  } cases[] = {
      {"J1939_Receive.xml", {{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "0"}, {"NumBytes", "-4"}}, "NumBytes"},
      {"J1939_Receive.xml", {{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "-3"}, {"NumBytes", "4"}}, "StartByte"},
      {"J1939_Receive.xml", {{"PGN", "1"}, {"StartByte", "0"}, {"NumBytes", "-2"}}, "NumBytes"},
      {"J1939_Receive.xml", {{"PGN", "1"}, {"StartByte", "-2"}, {"NumBytes", "3"}}, "StartByte"},
      {"J1939_Receive.xml", {{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "0"}, {"NumBytes", "65536"}}, "NumBytes"},
      {"J1939_Receive.xml", {{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "65536"}, {"NumBytes", "1"}}, "StartByte"},
      {"J1939_Transmit.xml", {{"PGN", "1"}, {"NumByte", "-3"}}, "NumByte"},
  };
  for (const auto& c : cases) {
    ProjectInMemory p;
    // A filler first row makes the bad row number 2, which checks that the error's row counts from
    // 1 and points at the offending row.
    p.set(c.file, tableXml("Frames", {{{"PGN", "9"}}, c.row}));
    auto e = buildError(p);
    ASSERT_TRUE(e) << c.file << " " << c.attribute;
    EXPECT_EQ(e->file(), c.file);
    EXPECT_EQ(e->row(), 2);
    EXPECT_EQ(e->attribute(), c.attribute);
  }
  // The largest values that fit still build.
  ProjectInMemory p;
  p.set("J1939_Receive.xml", tableXml("ReceiveJ1939", {{{"PGN", "1"}, {"TransportProtocol", "Y"}, {"StartByte", "65535"}, {"NumBytes", "65535"}}}));
  // A transmit NumByte of 0 is accepted.
  p.set("J1939_Transmit.xml", tableXml("TransmitJ1939", {{{"PGN", "1"}, {"NumByte", "0"}}}));
  const Banks img = build(p);
  EXPECT_EQ(u16At(img.b2, 14), 65535u);
  EXPECT_EQ(u16At(img.b2, 16), 65535u);
  EXPECT_EQ(img.word(kReceiveBytes), 65535u);
  // The transmit record follows the single receive record at offset 32, and its count field at 16
  // holds 0.
  EXPECT_EQ(u16At(img.b2, 32 + 16), 0u);
}

}  // namespace
