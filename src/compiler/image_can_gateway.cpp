/*
 * Builds bank.bin for three CAN/J1939 gateway product types from a project's tables and its ParGen
 * settings. Shared readers turn the CAN_Define rows into the 512-slot CanSlots table, the J1939
 * receive rows into receive slots, and the J1939 transmit rows into transmit entries with running
 * data offsets. Each reader stops the build through the row's fail when a table outgrows its room
 * or a value does not fit its field. Type 6 sizes its buffer to the entries it holds. Type 1006
 * writes the parameter block alone. Type 10 places every table at a fixed offset and ends with a
 * checksummed block.
 */
#include "compiler/image_can_gateway.hpp"

#include <string>
#include <vector>

#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/parameter_block_45.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/summed_block.hpp"
#include "compiler/table_reader.hpp"
#include "shell/catalogue.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::can_gateway {

namespace {

namespace pb = parameter_block;

// Integers from the tables are 32-bit values; identifiers and words are
// formed from them by plain 32-bit arithmetic, as the device expects.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

std::string fileName(int productType, ProjectFile f) { return projectFileName(productType, f); }

// A value bound for a field narrower than 32 bits that would be packed as
// another number (-1 as 65535) stops the build instead.
std::uint32_t fitting(const RowFields& r, const char* attribute, std::int64_t v, unsigned bits) {
  // top is 2^bits - 1: 255 for 8 bits and 65535 for 16. Because v is 64-bit, a negative table
  // value stays negative and is caught here instead of wrapping.
  const std::int64_t top = (std::int64_t{1} << bits) - 1;
  if (v < 0 || v > top)
    r.fail(attribute, std::to_string(v) + " does not fit its " + std::to_string(bits) + "-bit field (0 to " +
                          std::to_string(top) + ")");
  return static_cast<std::uint32_t>(v);
}

void checkRoom(const RowFields& r, std::size_t used, std::size_t room, const std::string& why) {
  // The check runs before the row is stored, so `used` counts the earlier rows. With room 256,
  // rows 1 to 256 pass and the 257th fails.
  if (used >= room) r.fail("", why);
}

std::string slotLimit(const char* table) {
  return "the " + std::string(table) + " table holds at most " + std::to_string(kSlotsPerDirection) + " frames";
}

// One CAN row: identifier, format, dimension and the bytes up to it.
CanSlot readCanFrame(const RowFields& r) {
  // Starts from a default slot, so the bytes past the dimension keep their defaults.
  CanSlot s;
  // The identifier is read 64 bits wide and its low 32 bits kept.
  s.identifier = static_cast<std::uint32_t>(r.strictInteger64(attr::CobID));
  // Only the 29-bit type text sets kExtended; any other type leaves the identifier as read.
  if (r.text(attr::Type) == attr::CanType29Bits) s.identifier |= can_slot::kExtended;
  const std::int32_t dimension = r.strictInteger(attr::Dimension);
  // The dimension must fit 0..255, so a negative value stops the build here, before the loop.
  s.dimension = static_cast<std::uint8_t>(fitting(r, attr::Dimension, dimension, 8));
  // Reads min(dimension, 8) byte attributes. With dimension 3, bytes 1 to 3 are read and each is
  // checked against 16 bits; the other five slot bytes stay at their defaults.
  for (int k = 0; k < 8 && k < dimension; ++k)
    s.*kCanSlotBytes[k] =
        static_cast<std::uint16_t>(fitting(r, attr::CanBytes[k], r.strictInteger(attr::CanBytes[k]), 16));
  return s;
}

// The receive frames are the receive slots the frame-table gateways share;
// type 6 packs their first 16 bytes as its receive entries.
ReceiveSlots readJ1939Receive(const ProjectSource& project, int productType, std::size_t room) {
  const TableFile table = TableFile::open(project, fileName(productType, ProjectFile::J1939Receive));
  // `room` caps the number of rows. Type 6 passes what fits in the bank, type 10 passes
  // kSlotsPerDirection.
  return readReceiveSlots(table, productType, room);
}

// Reads J1939_Transmit.xml. With `numByte` (product type 10) each frame's
// byte count is its NumByte (default 8) and the data offsets run over them;
// otherwise every frame holds 8 bytes at 8 x its index.
std::vector<J1939Transmit> readJ1939Transmit(const ProjectSource& project, int productType, bool numByte,
                                             std::size_t room, const std::string& why) {
  std::vector<J1939Transmit> frames;
  // Kept 64-bit so a running offset past 0xFFFF can be detected, not wrapped.
  std::int64_t dataOffset = 0;
  const TableFile table = TableFile::open(project, fileName(productType, ProjectFile::J1939Transmit));
  for (const RowFields& r : table.rows()) {
    // The limit is checked before each row is read.
    checkRoom(r, frames.size(), room, why);
    J1939Transmit f;
    // The identifier is SA + PGN×256 + DataPage×2^24 + Priority×2^26. For example, SA 0, PGN
    // 0xFEF1, DataPage 0 and Priority 6 give 0x18FEF100. Missing fields count as 0.
    f.identifier = u32(r.integer(attr::SourceAddress, 0)) + u32(r.integer(attr::PGN, 0)) * 256u +
                   u32(r.integer(attr::DataPage, 0)) * 0x1000000u + u32(r.integer(attr::Priority, 0)) * 0x4000000u;
    if (r.flagUpper(attr::OnRequest)) f.flags |= j1939_tx::kOnRequest;
    if (r.flagUpper(attr::DataChange)) f.flags |= j1939_tx::kDataChange;
    if (r.flagUpper(attr::OnTimer)) f.flags |= j1939_tx::kOnTimer;
    // With NumByte values 8, 3 and 20, the frames get data offsets 0, 8 and 11, and the next frame
    // would start at 31.
    if (numByte) f.byteCount = static_cast<std::uint16_t>(fitting(r, attr::NumByte, r.integer(attr::NumByte, 8), 16));
    // Only the frame's starting offset is checked, so the last frame may start at 65535 and run
    // past it.
    if (dataOffset > 0xFFFF)
      r.fail("", "the transmit data would start at byte " + std::to_string(dataOffset) +
                     "; the 16-bit data offset of a frame reaches at most 65535");
    f.dataOffset = static_cast<std::uint16_t>(dataOffset);
    dataOffset += f.byteCount;
    f.onTimerTime = u32(r.integer(attr::OnTimer_Time, 0));
    frames.push_back(f);
  }
  return frames;
}

// ---- product type 6 ----

void readCanSettings(const ProjectSource& project, pb::Words& w) {
  const SettingsFile s = SettingsFile::open(project, fileName(kCanType, ProjectFile::ParGen));
  // Without ParGen.xml, the words keep their reset values.
  if (!s.present()) return;
  w[pb::kJ1939BitRate] = j1939BitRate(s.integer("J1939_BAUDRATE", 5), kCanType);
  // J1939_TIMEOUT is in seconds and stored in ms: 3 becomes 3000.
  w[pb::kJ1939Timeout] = u32(s.integer("J1939_TIMEOUT", 0)) * 1000u;
  // Only the exact text "1" turns peer-to-peer on; "true" or "01" leave it off.
  w[pb::kPeerToPeer] = s.text("J1939_PEER_TO_PEER") == "1" ? 1u : 0u;
  w[pb::kJ1939DeviceId] = u32(s.integer("J1939_Device_ID", 0));
  w[pb::kSecondBitRate] = canBitRate(s.integer("CAN_Baudrate", 9));
}

// ---- product type 10 ----

struct EthernetSettings {
  // These values apply only when ParGen.xml is absent. When it is present, a missing octet element
  // takes the separate defaults at the octets calls below, and the timeout defaults to 0.
  std::uint32_t j1939BitRate = 250000;
  std::uint32_t canBitRate = 250000;
  std::array<std::uint8_t, 4> ip{192, 168, 2, 205};
  std::array<std::uint8_t, 4> mask{255, 255, 255, 0};
  std::array<std::uint8_t, 4> gateway{255, 255, 255, 255};
  std::uint32_t peerToPeer = 0;
  std::uint32_t deviceId = 0;
  std::uint32_t timeoutMs = 5000;
};

EthernetSettings readEthernetSettings(const ProjectSource& project) {
  EthernetSettings e;
  const SettingsFile s = SettingsFile::open(project, fileName(kEthernetType, ProjectFile::ParGen));
  if (!s.present()) return e;
  e.j1939BitRate = j1939BitRate(s.integer("J1939_BAUDRATE", 5), kEthernetType);
  e.timeoutMs = u32(s.integer("J1939_TIMEOUT", 0)) * 1000u;
  e.peerToPeer = s.text("J1939_PEER_TO_PEER") == "1" ? 1u : 0u;
  e.deviceId = u32(s.integer("J1939_Device_ID", 0));
  e.canBitRate = canBitRate(s.integer("CAN_Baudrate", 9));
  // Reads the elements prefix1 to prefix4, for example ETHERNET_IP1 to ETHERNET_IP4. Each value is
  // cut to its low 8 bits, so 256 becomes 0 and -1 becomes 255.
  auto octets = [&](const char* prefix, std::array<std::uint8_t, 4> defaults) {
    std::array<std::uint8_t, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::string element = prefix + std::to_string(i + 1);
      out[i] = static_cast<std::uint8_t>(s.integer(element.c_str(), defaults[i]));  // low 8 bits
    }
    return out;
  };
  e.ip = octets("ETHERNET_IP", {192, 168, 0, 10});
  e.mask = octets("ETHERNET_SM", {255, 255, 255, 0});
  e.gateway = octets("ETHERNET_GAT", {192, 168, 0, 1});
  if (s.text("ETHERNET_EN_GAT") != "1") e.gateway = {255, 255, 255, 255};
  return e;
}

// Four octets stored first octet first: the little-endian word of a.b.c.d.
std::uint32_t octetsWord(const std::array<std::uint8_t, 4>& o) {
  return o[0] | o[1] << 8 | o[2] << 16 | std::uint32_t{o[3]} << 24;
}

void packEthernetBlock(ByteWriter& out, std::size_t at, const EthernetSettings& e, const CanSlots& can,
                       std::size_t j1939Receive, std::size_t j1939Transmit) {
  Block10 k;
  k.j1939BitRate = e.j1939BitRate;
  k.canBitRate = e.canBitRate;
  k.ip = octetsWord(e.ip);
  k.mask = octetsWord(e.mask);
  k.gateway = octetsWord(e.gateway);
  k.j1939ReceiveCount = static_cast<std::uint32_t>(j1939Receive);
  k.j1939TransmitCount = static_cast<std::uint32_t>(j1939Transmit);
  k.peerToPeer = e.peerToPeer;
  k.canReceiveCount = can.receiveCount;
  k.canTransmitCount = can.transmitCount;
  k.deviceId = e.deviceId;
  k.timeoutMs = e.timeoutMs;
  block10Layout().pack(out, at, k);
  // The sum is taken over the bytes already packed at `at`, so it must follow the pack call.
  packBlockSum(out, at, checksumField(kType10ChecksumOffset));
}

BankSet single(int productType, std::vector<std::uint8_t> bytes) {
  // The file name is the first bank file the product info lists for the type.
  return {{productInfoOrDefault(productType).bankFiles.front(), std::move(bytes)}};
}

}  // namespace

// Receive rows fill slots 0 upward and transmit rows fill kSlotsPerDirection upward. The counts
// record how many slots in each half hold frames; the remaining slots stay default.
CanSlots readCanSlots(const ProjectSource& project, int productType) {
  CanSlots can;
  const TableFile receive = TableFile::open(project, fileName(productType, ProjectFile::CANReceive));
  for (const RowFields& r : receive.rows()) {
    checkRoom(r, can.receiveCount, kSlotsPerDirection, slotLimit("receive CAN frame"));
    CanSlot s = readCanFrame(r);
    // TimeOut is read strictly, so a missing or non-numeric value stops the build.
    s.timeOut = u32(r.strictInteger(attr::TimeOut));
    can.slots[can.receiveCount++] = s;
  }
  const TableFile transmit = TableFile::open(project, fileName(productType, ProjectFile::CANTransmit));
  for (const RowFields& r : transmit.rows()) {
    checkRoom(r, can.transmitCount, kSlotsPerDirection, slotLimit("transmit CAN frame"));
    CanSlot s = readCanFrame(r);
    if (r.flagUpper(attr::DataChange)) s.flags |= can_slot::kDataChange;
    if (r.flagUpper(attr::Time)) s.flags |= can_slot::kCyclic;
    s.cycleTime = u32(r.integer(attr::Time_ms, 0));  // kept whether or not the frame is cyclic
    can.slots[kSlotsPerDirection + can.transmitCount++] = s;
  }
  return can;
}

void packCanSlots(const CanSlots& can, ByteWriter& out, std::size_t at) {
  // All 2×kSlotsPerDirection slots are written kSlotSize apart, empty ones included, so the
  // table's size does not depend on the row counts.
  for (const CanSlot& s : can.slots) {
    canSlotLayout().pack(out, at, s);
    at += kSlotSize;
  }
}

BankSet buildCanImage(const ProjectSource& project) {
  pb::Words w = pb::resetWords();
  const CanSlots can = readCanSlots(project, kCanType);
  w[pb::kCanReceiveCount] = can.receiveCount;
  w[pb::kCanTransmitCount] = can.transmitCount;

  // The J1939 entries follow the block up to the end of the output buffer.
  constexpr std::size_t kRoom = kMaxBankSize - kType6EntriesOffset;
  // Reports how many more entries of `entrySize` fit after the `used` bytes already taken by
  // earlier entries.
  const auto limit = [](const char* what, std::size_t entrySize, std::size_t used) {
    return "bank.bin holds at most " + std::to_string(kMaxBankSize) + " bytes, which leaves room for " +
           std::to_string((kRoom - used) / entrySize) + " " + what;
  };
  // The receive frames are read first and may take the whole room. The transmit frames get only
  // what is left after rxBytes, which is why they are read second.
  const auto rx = readJ1939Receive(project, kCanType, kRoom / j1939_rx::kEntrySize).slots;
  const std::size_t rxBytes = rx.size() * j1939_rx::kEntrySize;
  const auto tx =
      readJ1939Transmit(project, kCanType, false, (kRoom - rxBytes) / j1939_tx::kEntrySize,
                        limit("J1939 transmit frames after the receive frames", j1939_tx::kEntrySize, rxBytes));
  const std::size_t rxAt = kType6EntriesOffset;
  const std::size_t txAt = rxAt + rxBytes;
  // `end` is the exact image length: the CAN slots, the block and the two entry runs, with nothing
  // after the last transmit entry.
  const std::size_t end = txAt + tx.size() * j1939_tx::kEntrySize;
  w[pb::kReceiveCount] = static_cast<std::uint32_t>(rx.size());
  w[pb::kTransmitCount] = static_cast<std::uint32_t>(tx.size());

  // Settings touch only the bit-rate, timeout, peer and device words, so the counts stored above
  // remain.
  readCanSettings(project, w);
  // Offsets in the file become device addresses relative to the block, which loads at
  // kBlockAddress. An entry at kType6EntriesOffset therefore maps to kBlockAddress +
  // kType6EntriesOffset - kType6BlockOffset.
  w[pb::kReceiveAddress] = static_cast<std::uint32_t>(kBlockAddress + rxAt - kType6BlockOffset);
  w[pb::kTransmitAddress] = static_cast<std::uint32_t>(kBlockAddress + txAt - kType6BlockOffset);

  // The CAN slots go at 0, the block at kType6BlockOffset and the J1939 entries at rxAt, all
  // within the `end` bytes.
  ByteWriter out(end, 0);
  packCanSlots(can, out, 0);
  pb::write(w, out, kType6BlockOffset);
  std::size_t at = rxAt;
  for (const ReceiveSlot& f : rx) {
    receiveSlotLayout().pack(out, at, f);
    at += j1939_rx::kEntrySize;
  }
  for (const J1939Transmit& f : tx) {
    j1939TransmitEntryLayout().pack(out, at, f);
    at += j1939_tx::kEntrySize;
  }
  return single(kCanType, out.take());
}

// Reads no tables. Without ParGen.xml the reset words are written unchanged. With it, the J1939
// timeout, peer-to-peer and device-id words are forced to 0 whatever the settings say.
BankSet buildCustomImage(const ProjectSource& project) {
  pb::Words w = pb::resetWords();
  const SettingsFile s = SettingsFile::open(project, fileName(kCustomType, ProjectFile::ParGen));
  if (s.present()) {
    w[pb::kJ1939BitRate] = j1939BitRate(s.integer("J1939_BAUDRATE", 5), kCustomType);
    w[pb::kJ1939Timeout] = 0;
    w[pb::kPeerToPeer] = 0;
    w[pb::kJ1939DeviceId] = 0;
    w[pb::kSecondBitRate] = canBitRate(s.integer("CAN_Baudrate", 9));
    w[pb::kCanReceiveId] = u32(s.integer("CUSTOM_CAN_RX", 0x5A2));
    w[pb::kCanTransmitId] = u32(s.integer("CUSTOM_CAN_TX", 0x4A0));
    // The J1939 identifiers are 29-bit frames: bit 31 says so.
    w[pb::kJ1939ReceiveId] = u32(s.integer("CUSTOM_J1939_RX", 0x0CFFC400)) | can_slot::kExtended;
    w[pb::kJ1939TransmitId1] = u32(s.integer("CUSTOM_J1939_TX1", 0x0CFFB9C6)) | can_slot::kExtended;
    w[pb::kJ1939TransmitId2] = u32(s.integer("CUSTOM_J1939_TX2", 0x18FFC7C6)) | can_slot::kExtended;
    w[pb::kCanTimeout] = u32(s.integer("CUSTOM_CAN_TIMEOUT", 1000));
    w[pb::kCustomJ1939Timeout] = u32(s.integer("CUSTOM_J1939_TIMEOUT", 1000));
  }
  // The image is just the block, kBlockSize bytes from offset 0.
  ByteWriter out(pb::kBlockSize, 0);
  pb::write(w, out, 0);
  return single(kCustomType, out.take());
}

BankSet buildEthernetImage(const ProjectSource& project) {
  const CanSlots can = readCanSlots(project, kEthernetType);
  // Each J1939 direction is capped at kSlotsPerDirection rows, the size of its fixed slot run.
  const auto rx = readJ1939Receive(project, kEthernetType, kSlotsPerDirection).slots;
  const auto tx =
      readJ1939Transmit(project, kEthernetType, true, kSlotsPerDirection, slotLimit("J1939 transmit frame"));
  const EthernetSettings settings = readEthernetSettings(project);

  ByteWriter out(kType10Size, 0);
  packCanSlots(can, out, 0);
  std::size_t at = kType10J1939Offset;
  for (const ReceiveSlot& f : rx) {
    receiveSlotLayout().pack(out, at, f);
    at += kSlotSize;
  }
  // The transmit slots always start one full direction after the receive slots, however many
  // receive slots were used.
  at = kType10J1939Offset + kDirectionSize;
  for (const J1939Transmit& f : tx) {
    j1939TransmitSlotLayout().pack(out, at, f);
    at += kSlotSize;
  }
  // The block receives the four frame counts so the device knows how many slots of each run are
  // used.
  packEthernetBlock(out, kType10BlockOffset, settings, can, rx.size(), tx.size());
  return single(kEthernetType, out.take());
}

}  // namespace tessaro::can_gateway
