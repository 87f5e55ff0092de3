// Every layout record the images pack from and the dumps read: fields fit
// their part, no two fields share a byte, and an entry packed with a distinct
// value in every member reads back the same.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "compiler/can_gateway_layout.hpp"
#include "compiler/canopen_layout.hpp"
#include "compiler/ethernet_layout.hpp"
#include "compiler/j1939_frame_entries.hpp"
#include "compiler/layout.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler/modbus_slave_rtu_layout.hpp"
#include "compiler/modbus_slave_tcp_layout.hpp"
#include "compiler/parameter_block_45.hpp"
#include "compiler/profibus_layout.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/summed_block.hpp"
#include "compiler/tcp_master_layout.hpp"

using namespace tessaro;

namespace {

// Problems of one layout of a part of `size` bytes.
std::vector<std::string> layoutProblems(const Layout& layout, std::size_t size) {
  std::vector<std::string> problems;
  std::vector<std::string> owner(size);
  for (const Field& f : layout) {
    if (f.width != 1 && f.width != 2 && f.width != 4) problems.push_back(f.name + ": width " + std::to_string(f.width));
    if (f.offset + f.width > size) {
      problems.push_back(f.name + " ends past byte " + std::to_string(size));
      continue;
    }
    for (std::size_t b = f.offset; b < f.offset + f.width; ++b)
      if (!owner[b].empty()) {
        problems.push_back(f.name + " shares byte " + std::to_string(b) + " with " + owner[b]);
        break;
      }
    for (std::size_t b = f.offset; b < f.offset + f.width; ++b) owner[b] = f.name;
    if (f.name.empty()) problems.push_back("a field without a name at " + std::to_string(f.offset));
  }
  return problems;
}

// Packs an entry whose k-th field holds a value unlike any other's and reads it back.
template <class Entry>
void expectRoundTrip(const EntryLayout<Entry>& layout, const char* what) {
  for (const std::string& p : layoutProblems(layout.fields(), layout.size())) ADD_FAILURE() << what << ": " << p;
  ByteWriter b(layout.size(), 0);
  for (std::size_t k = 0; k < layout.fields().size(); ++k) {
    const Field& f = layout.fields()[k];
    const std::uint32_t v = static_cast<std::uint32_t>(0x5A + k) << (8 * (f.width - 1));
    packField(b, 0, f, v);
  }
  const std::vector<std::uint8_t> bytes = b.take();
  const Entry e = layout.read(BankReader(bytes), 0);
  ByteWriter again(layout.size(), 0);
  layout.pack(again, 0, e);
  EXPECT_EQ(again.bytes(), bytes) << what;
}

TEST(LayoutRecords, EntriesFitTheirPartAndReadBackAsPacked) {
  expectRoundTrip(j1939_frames::frameLayout(), "J1939 frame entry");
  expectRoundTrip(receiveSlotLayout(), "receive slot");
  expectRoundTrip(tcp_master::parameterLayout(), "type 2 parameter block");
  expectRoundTrip(tcp_master::requestLayout(), "type 2 request");
  expectRoundTrip(tcp_master::alarmLayout(), "type 2 DM1 alarm");
  expectRoundTrip(can_gateway::canSlotLayout(), "CAN slot");
  expectRoundTrip(can_gateway::j1939TransmitEntryLayout(), "type 6 J1939 transmit entry");
  expectRoundTrip(can_gateway::j1939TransmitSlotLayout(), "type 10 J1939 transmit slot");
  expectRoundTrip(can_gateway::block10Layout(), "type 10 parameter block");
  expectRoundTrip(modbus_master::requestLayout(), "type 5 request");
  expectRoundTrip(profibus::parameterLayout(), "type 8 parameter block");
  expectRoundTrip(profibus::transmitSlotLayout(), "type 8 transmit slot");
  expectRoundTrip(ethernet::parameterLayout(), "types 3 and 9 parameter block");
  expectRoundTrip(ethernet::headerLayout(), "type 9 image B header");
  expectRoundTrip(ethernet::recordLayout(), "type 9 frame record");
  expectRoundTrip(ethernet::settingsLayout(), "type 9 settings section");
  expectRoundTrip(modbus_master::mapLayout(), "type 5 map entry");
  expectRoundTrip(modbus_slave_rtu::parameterLayout(), "type 0 parameter block");
  expectRoundTrip(modbus_slave_rtu::receiveFrameLayout(), "type 0 receive frame");
  expectRoundTrip(modbus_slave_rtu::transmitFrameLayout(), "type 0 transmit frame");
  expectRoundTrip(modbus_slave_rtu::receiveMapLayout(), "type 0 receive map entry");
  expectRoundTrip(modbus_slave_rtu::transmitMapLayout(), "type 0 transmit map entry");
  expectRoundTrip(modbus_slave_tcp::parameterLayout(), "type 1 and 7 parameter block");
  expectRoundTrip(modbus_slave_tcp::transmitFrameLayout(), "type 1 and 7 transmit frame slot");
  expectRoundTrip(modbus_slave_tcp::mapLayout(), "type 1 and 7 map slot");
  expectRoundTrip(modbus_slave_tcp::pgSettingsLayout(), "type 7 bank_pg.bin settings");
  expectRoundTrip(modbus_slave_tcp::identifierLayout(), "type 7 identifier");
  expectRoundTrip(modbus_slave_tcp::receiveRecordLayout(), "type 7 receive record");
  expectRoundTrip(modbus_slave_tcp::receiveMapRecordLayout(), "type 7 receive map record");
  expectRoundTrip(modbus_slave_tcp::transmitMapRecordLayout(), "type 7 transmit map record");
}

TEST(LayoutRecords, TablesAndBlocksFitTheirParts) {
  for (const auto& t : canopen::tableLayouts())
    for (const std::string& p : layoutProblems(t.fields, t.entrySize)) ADD_FAILURE() << t.entryName << ": " << p;
  for (int type : {can_gateway::kCanType, can_gateway::kCustomType})
    for (const std::string& p : layoutProblems(can_gateway::blockLayout(type), parameter_block::kBlockSize))
      ADD_FAILURE() << "block of type " << type << ": " << p;
  for (const std::string& p : layoutProblems(modbus_master::parameterLayout(), modbus_master::kDefaultsOffset))
    ADD_FAILURE() << "type 5 parameter block: " << p;
  for (const std::string& p : layoutProblems(modbus_master::statusMapFields(), modbus_master::kMapEntrySize))
    ADD_FAILURE() << "type 5 status map entry: " << p;
}

// The check itself finds a field placed over another and one past its part.
TEST(LayoutRecords, OverlapAndOverrunAreFound) {
  const Layout bad = {{0, 4, "identifier"}, {2, 2, "start byte"}, {6, 4, "time"}};
  const std::vector<std::string> problems = layoutProblems(bad, 8);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], "start byte shares byte 2 with identifier");
  EXPECT_EQ(problems[1], "time ends past byte 8");
}

TEST(LayoutRecords, PackFieldsWantsAValueForEveryField) {
  ByteWriter b(16, 0);
  const Layout& rpdo = canopen::tableLayouts()[canopen::kRpdoTable].fields;
  EXPECT_THROW(packFields(b, 0, rpdo, {1, 2, 3}), std::logic_error);
  packFields(b, 0, rpdo, {0x201, 4, 5, 8});
  EXPECT_EQ(b.bytes(), (std::vector<std::uint8_t>{0x01, 0x02, 4, 0, 5, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Rows and data areas are read only where the file holds them: a part past
// the end, or a count no file could hold, is a problem and is not shown.
TEST(LayoutDump, RowsAndDataBeyondTheFileAreProblems) {
  const std::vector<std::uint8_t> bytes = {1, 0, 2, 0, 3, 0, 4, 0, 0xFF, 0xFF};
  const Layout pair = {{0, 2, "first"}, {2, 2, "second"}};
  LayoutDump d(5);
  d.note("ignored", "no part yet");
  d.file("f.bin", bytes.size(), "");
  d.rows("pairs", bytes, 0, 2, pair, "pair");
  d.note("seen", "with the pairs");
  d.data("tail", bytes, 4, 6, 0xFF);
  d.rows("one too many", bytes, 4, 2, pair, "pair");
  d.rows("a count no file holds", bytes, 0, SIZE_MAX, pair, "pair");
  d.data("past the end", bytes, 8, 3, 0);
  const std::string text = d.report(DumpFormat::Text).output;
  EXPECT_EQ(text,
            "f.bin: 10 bytes\n"
            "  pairs @0, 2 entries\n"
            "    @0     pair 1: first 1, second 2\n"
            "    @4     pair 2: first 3, second 4\n"
            "           seen                                         with the pairs\n"
            "  tail @4: 4 of 6 bytes other than 0xFF\n"
            "    @4     03 00 04 00 FF FF\n"
            "PROBLEM: f.bin: one too many at offset 4 needs 8 bytes, the file ends at 10\n"
            "PROBLEM: f.bin: a count no file holds at offset 0 needs 11 bytes, the file ends at 10\n"
            "PROBLEM: f.bin: past the end at offset 8 needs 3 bytes, the file ends at 10\n");
  const std::string json = d.report(DumpFormat::Json).output;
  EXPECT_NE(json.find("\"row\":\"pair\",\"columns\":[\"first\",\"second\"],\"rows\":[[1,2],[3,4]],"
                      "\"notes\":[{\"name\":\"seen\",\"text\":\"with the pairs\"}]"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"title\":\"tail\",\"offset\":4,\"size\":6,\"hex\":\"03000400FFFF\"}"), std::string::npos)
      << json;
}

// A block closed by the sum of its bytes, placed after other data: the sum
// starts at the block, a changed byte is named with both sums, and a file cut
// before the checksum is left to the size check rather than read past its end.
TEST(SummedBlock, ClosesTheBlockAndFindsAChangedByte) {
  const Field sum = checksumField(4);
  ByteWriter b(2 + 8, 0);
  packFields(b, 0, {{0, 2, "before the block"}}, {0xFFFF});
  packFields(b, 2, {{0, 2, "a"}, {2, 2, "b"}}, {0x0102, 0x0304});
  packBlockSum(b, 2, sum);
  std::vector<std::uint8_t> bytes = b.take();
  EXPECT_EQ(BankReader(bytes).u32(6), 1u + 2u + 3u + 4u);

  LayoutDump good(5);
  checkBlockSum(good, "f.bin", bytes, 2, sum);
  EXPECT_TRUE(good.ok());

  bytes[3] = 9;
  LayoutDump changed(5);
  checkBlockSum(changed, "f.bin", bytes, 2, sum);
  EXPECT_EQ(changed.report(DumpFormat::Text).output, "PROBLEM: f.bin: checksum 10 stored, 18 computed\n");

  bytes.resize(8);
  LayoutDump cut(5);
  checkBlockSum(cut, "f.bin", bytes, 2, sum);
  EXPECT_TRUE(cut.ok());
}

// The receive slots' data offsets run over the byte counts of the slots
// before them. A slot that breaks the run is named once, the run goes on from
// its own byte count, and an offset that wrapped at 16 bits is a fault too.
TEST(ReceiveSlotWalk, DataOffsetsFollowTheByteCountsBefore) {
  auto slots = [](std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> offsetAndCount) {
    ByteWriter b(2 + kReceiveSlotSize * offsetAndCount.size(), 0);
    std::size_t at = 2;
    for (const auto& [offset, count] : offsetAndCount) {
      ReceiveSlot s;
      s.dataOffset = offset;
      s.byteCount = count;
      receiveSlotLayout().pack(b, at, s);
      at += kReceiveSlotSize;
    }
    return b.take();
  };
  LayoutDump good(8);
  EXPECT_EQ(dumpReceiveSlots(good, "f.bin", slots({{0, 8}, {8, 20}, {28, 8}}), 2, 3, "slot"), 36u);
  EXPECT_TRUE(good.ok());

  LayoutDump bad(3);
  EXPECT_EQ(dumpReceiveSlots(bad, "f.bin", slots({{0, 8}, {9, 65530}, {65538 & 0xFFFF, 1}}), 2, 3, "frame", 0x1000),
            65539u);
  const std::string text = bad.report(DumpFormat::Text).output;
  EXPECT_NE(text.find("  receive frame 2 (0x00001020) @34\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PROBLEM: f.bin: receive frame 2 has data offset 9, the frames before it hold 8 bytes\n"
                      "PROBLEM: f.bin: receive frame 3 has data offset 2, the frames before it hold 65538 bytes\n"),
            std::string::npos)
      << text;
}

// Bytes of a part that no field covers hold a fixed value: the first other
// one is found counted from the part, covered bytes and bytes past the file
// are not looked at.
TEST(LayoutDump, UncoveredByteIsTheFirstOutsideTheFields) {
  const Layout two = {{0, 2, "a"}, {4, 1, "b"}};
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::size_t base, end;
    std::uint8_t value;
    std::optional<std::size_t> found;
  } cases[] = {
      {{9, 1, 1, 0, 0, 0xFF, 0, 0}, 1, 6, 0, std::nullopt},  // only covered bytes differ
      {{9, 1, 1, 0, 0, 0xFF, 7, 7}, 1, 7, 0, 5},             // the first of two
      {{9, 1, 1, 0xFF, 0xFF, 0, 0xFF}, 1, 6, 0xFF, std::nullopt},
      {{9, 1, 1, 0xFF, 2}, 1, 8, 0xFF, 3},  // the part runs past the file
      {{9, 1, 1, 0xFF}, 1, 8, 0xFF, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(uncoveredByte(c.bytes, c.base, c.end, two, c.value), c.found) << c.bytes.size() << " " << c.end;
}

}  // namespace
