/*
 * Builds the bank files of two Modbus TCP slave products. Type 1 gets only bank.bin. Type 7 also
 * gets bank_pg.bin and bank_data.bin, built by packFrames, packMaps and packPg over a Packed
 * record, alongside a bank.bin made by the same buildBank path as type 1. Names lets that shared
 * path read equivalent settings and columns under each product's element names, and kType7
 * branches add the fields only type 7 has. buildBank reads settings, then frames, then maps,
 * because map rows need the frames' data offsets; packBank fills the counts before it packs the
 * summed parameter block.
 */
#include "compiler/image_modbus_slave_tcp.hpp"

#include <algorithm>
#include <array>

#include "common/byte_writer.hpp"
#include "common/text.hpp"
#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/modbus_slave_layout.hpp"
#include "compiler/modbus_slave_tcp_layout.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/summed_block.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::modbus_slave_tcp {

namespace {

using modbus_slave::packEntries;

// Keeps the bits, so a negative value turns into a large unsigned number.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The names under which the two product types keep the same things.
struct Names {
  // Used in file names and compared against kType7 to choose type-specific behaviour.
  int type;
  // ParGen.xml
  const char* bitRate;
  const char* ip;
  const char* subnet;
  const char* gateway;
  const char* gatewayEnable;
  const char* port;
  const char* peerToPeer;
  const char* modRegTimeout;
  const char* j1939Timeout;
  // transmit frame table
  const char* txDataPage;
  const char* txSource;
};

const Names kNames1{kType1,
                    "J1939_BAUDRATE",
                    "MODBUS_TCP_SLAVE_IP",
                    "MODBUS_TCP_SLAVE_SM",
                    "MODBUS_TCP_SLAVE_GAT",
                    "MODBUS_TCP_SLAVE_EN_GAT",
                    "MODBUS_TCP_SLAVE_Port",
                    "J1939_PEER_TO_PEER",
                    "J1939_ModReg_TO",
                    "J1939_TIMEOUT",
                    attr::DataPage,
                    attr::SourceAddress};
// Type 7 keeps the same settings under shorter element names and takes the transmit data page and
// source from the DP and ID_DEV columns.
const Names kNames7{kType7, "BaudRateCAN",  "IP",        "SN",           "GA",     "Enable_GAT",
                    "PORT", "Peer_to_Peer", "TO_ModReg", "TimeOut_Data", attr::DP, attr::ID_DEV};

std::string fileName(const Names& n, ProjectFile f) { return projectFileName(n.type, f); }

// Takes a 64-bit value, so a sum such as data offset plus byte number is range-checked before any
// narrowing.
std::uint32_t fitting16(const RowFields& r, const char* attribute, std::int64_t v, const char* what) {
  if (v < 0 || v > 0xFFFF) r.fail(attribute, std::to_string(v) + " does not fit the 16-bit " + what + " (0 to 65535)");
  return static_cast<std::uint32_t>(v);
}

void checkDataOffset(const RowFields& r, std::uint64_t offset, const char* which) {
  // Tests the offset at which this frame's data starts, before its own bytes are added.
  if (offset > kMaxDataOffset)
    r.fail("", std::string("the data of this frame would start at byte ") + std::to_string(offset) + "; " + which +
                   " data offsets reach at most " + std::to_string(kMaxDataOffset));
}

void checkCapacity(const RowFields& r, std::size_t used, std::size_t capacity, const std::string& table,
                   const char* unit) {
  // Called before the new item is added, so used is the count so far. Failing once it reaches
  // capacity keeps at most capacity items.
  if (used >= capacity) r.fail("", table + " holds at most " + std::to_string(capacity) + " " + unit);
}

// ---- bank.bin ----------------------------------------------------------

struct Image {
  ParameterBlock block;
  std::vector<ReceiveSlot> receive;
  std::vector<TransmitFrame> transmit;
  std::vector<MapEntry> receiveMap, transmitMap;
};

// Four octets stored first octet first: the little-endian word of a.b.c.d,
// each kept to its byte.
std::uint32_t octetsWord(const std::array<std::uint32_t, 4>& o) {
  return (o[0] & 0xFF) | (o[1] & 0xFF) << 8 | (o[2] & 0xFF) << 16 | (o[3] & 0xFF) << 24;
}

// The octets of an address kept in four elements named `element` 1 to 4.
template <class Read>
std::uint32_t addressOf(const std::string& element, Read read) {
  std::array<std::uint32_t, 4> o{};
  // Element names are built as element plus 1 to 4 (IP gives IP1 to IP4), and the octet index is
  // passed on so a reader can pick a per-octet fallback.
  for (int i = 0; i < 4; ++i) o[i] = read((element + std::to_string(i + 1)).c_str(), i);
  return octetsWord(o);
}

void readSettings(const ProjectSource& project, const Names& n, ParameterBlock& p) {
  const SettingsFile s = SettingsFile::open(project, fileName(n, ProjectFile::ParGen));
  // Without a settings file, the block keeps its defaults.
  if (!s.present()) return;
  // defaults[i] is the fallback for octet i; if every IP element is missing, the address becomes
  // 192.168.0.10.
  auto address = [&](const char* element, std::array<int, 4> defaults) {
    return addressOf(element, [&](const char* name, int i) { return u32(s.integer(name, defaults[i])); });
  };
  p.j1939BitRate = j1939BitRate(s.integer(n.bitRate, 5), n.type);
  p.deviceId = u32(s.integer("J1939_Device_ID", 1));
  p.ipAddress = address(n.ip, {192, 168, 0, 10});
  p.subnetMask = address(n.subnet, {255, 255, 255, 0});
  // Unless the gateway is enabled with exactly "1", the field holds 0xFFFFFFFF instead of an
  // address.
  p.gateway = s.text(n.gatewayEnable) == "1" ? address(n.gateway, {192, 168, 0, 1}) : 0xFFFFFFFFu;
  p.port = p.portCopy = u32(s.integer(n.port, 502));
  if (s.text(n.peerToPeer) == "1") p.flags |= kPeerToPeer;
  if (n.type == kType7 && s.text("Filter_FECA") == "1") p.flags |= kFecaFilter;
  p.modRegTimeout = u32(s.integer(n.modRegTimeout, 0));
  if (n.type == kType7) p.fecaTimeout = u32(s.integer("TimeOut_FECA", 50));
  // The setting is in seconds and is stored in milliseconds; the fallback 5 becomes 5000.
  p.j1939TimeoutMs = u32(s.integer(n.j1939Timeout, 5)) * 1000u;
}

void readFrames(const ProjectSource& project, const Names& n, Image& img) {
  {
    // The receive slot of the Ethernet and PROFIBUS gateways, under the names
    // of the product type.
    const TableFile table = TableFile::open(project, fileName(n, ProjectFile::J1939Receive));
    // Keeps only the slots from readReceiveSlots, capped at kFrameSlots.
    img.receive = readReceiveSlots(table, n.type, kFrameSlots).slots;
  }
  {
    const TableFile table = TableFile::open(project, fileName(n, ProjectFile::J1939Transmit));
    // Only the type 7 branch advances this running offset.
    std::uint64_t offset = 0;
    for (const RowFields& r : table.rows()) {
      checkCapacity(r, img.transmit.size(), kFrameSlots, "the transmit frame table of bank.bin", "frames");
      TransmitFrame f;
      const std::uint32_t priority = u32(r.integer(attr::Priority, 0));
      const std::uint32_t dataPage = u32(r.integer(n.txDataPage, 0));
      // Same bit layout as the other transmit identifiers, with nothing reduced. For example,
      // priority 6, page 0, PGN 0xFEF1 and source 0x21 give 0x18FEF121.
      f.identifier =
          (((priority * 4u + dataPage) * 65536u) + u32(r.integer(attr::PGN, 0))) * 256u + u32(r.integer(n.txSource, 0));
      if (r.flagUpper(attr::OnRequest)) f.flags |= kTxOnRequest;
      if (r.flagUpper(attr::DataChange)) f.flags |= kTxDataChange;
      if (r.flagUpper(attr::OnTimer)) f.flags |= kTxOnTimer;
      f.byteCount = fitting16(r, attr::NumByte, r.integer(attr::NumByte, 8), "byte count of the frame entry");
      // Type 7 packs transmit data back to back by byte count, while type 1 reserves 8 bytes per
      // frame. For frames of 8, 4 and 8 bytes, type 7 gives offsets 0, 8 and 12, and type 1 gives
      // 0, 8 and 16.
      if (n.type == kType7) {
        checkDataOffset(r, offset, "transmit");
        f.dataOffset = static_cast<std::uint32_t>(offset);
        offset += f.byteCount;
      } else {
        f.dataOffset = static_cast<std::uint32_t>(8 * img.transmit.size());
      }
      f.onTimerTime = u32(r.integer(attr::OnTimer_Time, 1000));
      img.transmit.push_back(f);
    }
  }
}

// A map position: 0 for no byte, else the frame's data offset plus the byte.
std::uint32_t position(const RowFields& r, const char* attribute, std::uint32_t dataOffset, std::uint32_t part) {
  // Byte numbers count from 1, with 0 meaning no byte. For example, data offset 16 and byte 2 give
  // position 18.
  if (part == 0) return 0;
  // Reading part back as signed makes a negative row value, stored as a huge unsigned number, give
  // a negative sum that fitting16 rejects.
  const std::int64_t p = static_cast<std::int64_t>(dataOffset) + static_cast<std::int32_t>(part);
  return fitting16(r, attribute, p, "byte position of the map entry");
}

void readMaps(const ProjectSource& project, const Names& n, Image& img) {
  // Type 7 numbers frames differently and may pack both byte parts into PosComp.
  const bool g2 = n.type == kType7;
  for (const bool transmit : {false, true}) {
    // The data offsets of the frames the map rows may name.
    std::vector<std::uint32_t> offsets;
    // Collecting the offsets first lets one loop serve both the receive map and the transmit map.
    if (transmit)
      for (const TransmitFrame& f : img.transmit) offsets.push_back(f.dataOffset);
    else
      for (const ReceiveSlot& f : img.receive) offsets.push_back(f.dataOffset);
    auto& map = transmit ? img.transmitMap : img.receiveMap;
    const TableFile table =
        TableFile::open(project, fileName(n, transmit ? ProjectFile::DefineJ1939Tra : ProjectFile::DefineJ1939Rec));
    for (const RowFields& r : table.rows()) {
      // Type 7 counts NrPdo from 1, so one is subtracted and a missing value becomes -2. Type 1
      // counts Num_Frame from 0, with a missing value -1; both are then skipped.
      const std::int64_t frame =
          g2 ? static_cast<std::int64_t>(r.integer(attr::NrPdo, -1)) - 1 : r.integer(attr::Num_Frame, -1);
      if (frame < 0 || frame >= static_cast<std::int64_t>(offsets.size())) continue;
      checkCapacity(r, map.size(), kMapSlots,
                    std::string("the ") + (transmit ? "transmit" : "receive") + " map table of bank.bin", "entries");
      MapEntry m;
      m.index = u32(r.integer(g2 ? attr::Index : attr::Mod_Index, 100));
      std::uint32_t hi = 0, lo = 0;
      const char* hiAttribute = attr::Byte_HiPart;
      const char* loAttribute = attr::Byte_LoPart;
      // Type 7 reads PosComp unless this is a transmit row that has both byte columns. Errors then
      // name PosComp.
      if (g2 && !(transmit && r.has(attr::Byte_HiPart) && r.has(attr::Byte_LoPart))) {
        hiAttribute = loAttribute = attr::PosComp;
        const std::uint32_t p = u32(r.integer(attr::PosComp, 0));
        // A transmit PosComp holds two 4-bit parts, so 35 (0x23) gives hi 2 and lo 3. A receive
        // PosComp holds two 16-bit halves, so 65539 gives hi 1 and lo 3.
        hi = transmit ? (p / 16u) % 16u : p / 65536u;
        lo = transmit ? p % 16u : p % 65536u;
      } else {
        hi = u32(r.integer(attr::Byte_HiPart, 0));
        lo = u32(r.integer(attr::Byte_LoPart, 0));
      }
      const std::uint32_t dataOffset = offsets[static_cast<std::size_t>(frame)];
      m.hiPosition = position(r, hiAttribute, dataOffset, hi);
      m.loPosition = position(r, loAttribute, dataOffset, lo);
      m.frame = static_cast<std::uint32_t>(frame);
      // The write flag goes into the frame field only when the column equals exactly 1.
      if (transmit && r.integer(g2 ? attr::Write_J1939 : attr::Send_on_Write, 0) == 1) m.frame |= kMapWriteFlag;
      map.push_back(m);
    }
  }
}

std::vector<std::uint8_t> packBank(Image& img) {
  ParameterBlock& p = img.block;
  // Counts come from the vectors only now, after all reading, and they must be set before the
  // parameter block is packed.
  p.receiveCount = static_cast<std::uint32_t>(img.receive.size());
  p.transmitCount = static_cast<std::uint32_t>(img.transmit.size());
  p.receiveMapCount = static_cast<std::uint32_t>(img.receiveMap.size());
  p.transmitMapCount = static_cast<std::uint32_t>(img.transmitMap.size());

  // Each table goes to its fixed offset in a zero-filled bank of fixed size, so unused slots read
  // as zero.
  ByteWriter b(kBankSize, 0);
  packEntries(b, kReceiveFramesAt, kFrameEntrySize, receiveSlotLayout(), img.receive);
  packEntries(b, kTransmitFramesAt, kFrameEntrySize, transmitFrameLayout(), img.transmit);
  packEntries(b, kReceiveMapAt, kMapEntrySize, mapLayout(), img.receiveMap);
  packEntries(b, kTransmitMapAt, kMapEntrySize, mapLayout(), img.transmitMap);
  packSummedBlock(b, kParameterBlockAt, parameterLayout(), p, &ParameterBlock::checksum);
  return b.take();
}

std::vector<std::uint8_t> buildBank(const ProjectSource& project, const Names& n) {
  Image img;
  readSettings(project, n, img.block);
  readFrames(project, n, img);
  readMaps(project, n, img);
  return packBank(img);
}

// ---- bank_pg.bin and bank_data.bin (type 7) ----------------------------

struct Packed {
  std::vector<ReceiveRecord> receive;
  std::vector<Identifier> transmit;
  std::vector<ReceiveMapRecord> receiveMap;
  std::vector<TransmitMapRecord> transmitMap;
  std::vector<std::uint32_t> identifiers;  // of the receive frames, in table order
  // One bit per receive frame, 32 frames to a word.
  std::array<std::uint32_t, std::size(kDeletedWords)> deleted{};
};

void packFrames(const ProjectSource& project, Packed& k) {
  const TableFile rx = TableFile::open(project, fileName(kNames7, ProjectFile::J1939Receive));
  std::uint64_t offset = 0;
  // The same index i serves the identifier list, the record area and the deleted-frame bit map, so
  // all three capacities are checked before the row is used.
  for (const RowFields& r : rx.rows()) {
    const std::size_t i = k.receive.size();
    checkCapacity(r, i, kMaxIdentifiers, "the receive identifier list of bank_pg.bin", "identifiers");
    checkCapacity(r, i, kMaxReceiveRecords, "the receive frame area of bank_data.bin", "records");
    checkCapacity(r, i, kDeletedFramesBytes * 8, "the deleted-frame bit map of bank_pg.bin", "frames");
    checkDataOffset(r, offset, "receive");
    ReceiveRecord f;
    f.dataPage = u32(r.strictInteger(attr::DataPage));
    f.pgn = u32(r.strictInteger(attr::PGN));
    f.source = u32(r.strictInteger(attr::ID_DEV));
    // A single-frame row always takes 8 data bytes; only multi-frame rows use their byte count.
    std::uint32_t size = 8;
    if (r.flagUpper(attr::MultiFrame)) {
      f.multiFrame = 1;
      f.startByte = fitting16(r, attr::StartByte, r.strictInteger(attr::StartByte), "start byte of the frame record");
      f.byteCount = fitting16(r, attr::NByte, r.strictInteger(attr::NByte), "byte count of the frame record");
      size = f.byteCount;
    }
    f.dataOffset = static_cast<std::uint32_t>(offset);
    offset += size;
    // For example, row 33 sets bit 1 of word 1.
    if (r.flagUpper(attr::Delete)) k.deleted[i / 32] |= 1u << (i % 32);
    // Page and source are cut to a byte and PGN to 16 bits. For example, page 0, PGN 0xFEF1 and
    // source 0x21 give 0x00FEF121.
    k.identifiers.push_back(((f.dataPage % 256u) * 65536u + f.pgn % 65536u) * 256u + f.source % 256u);
    k.receive.push_back(f);
  }

  const TableFile tx = TableFile::open(project, fileName(kNames7, ProjectFile::J1939Transmit));
  for (const RowFields& r : tx.rows()) {
    checkCapacity(r, k.transmit.size(), kMaxTransmitIds, "the transmit identifier area of bank_data.bin",
                  "identifiers");
    const std::uint32_t priority = u32(r.strictInteger(attr::Priority));
    const std::uint32_t dataPage = u32(r.strictInteger(attr::DP));
    const std::uint32_t pgn = u32(r.strictInteger(attr::PGN));
    const std::uint32_t source = u32(r.strictInteger(attr::ID_DEV));
    // Source is in the low byte, PGN from bit 8, data page from bit 24 and priority from bit 26,
    // none of them reduced. For example, 6, 0, 0xFEF1 and 0x21 give 0x18FEF121.
    k.transmit.push_back({source + dataPage * (1u << 24) + priority * (1u << 26) + pgn * 256u});
  }
}

// Map rows that name a frame the table does not have are left out, as in
// bank.bin; the counts in bank_pg.bin are those of the records written.
void packMaps(const ProjectSource& project, Packed& k) {
  const TableFile rx = TableFile::open(project, fileName(kNames7, ProjectFile::DefineJ1939Rec));
  for (const RowFields& r : rx.rows()) {
    const std::int32_t index = r.strictInteger(attr::Index);
    const std::int64_t frame = static_cast<std::int64_t>(r.strictInteger(attr::NrPdo)) - 1;
    const std::uint32_t pos = u32(r.strictInteger(attr::PosComp));
    if (frame < 0 || frame >= static_cast<std::int64_t>(k.receive.size())) continue;
    checkCapacity(r, k.receiveMap.size(), kMaxReceiveMapRecords, "the receive map area of bank_data.bin", "records");
    // PosComp is split into 16-bit halves; for example, 65539 gives 1 and 3.
    k.receiveMap.push_back(
        {u32(index), k.receive[static_cast<std::size_t>(frame)].dataOffset, pos / 65536u, pos % 65536u});
  }
  const TableFile tx = TableFile::open(project, fileName(kNames7, ProjectFile::DefineJ1939Tra));
  for (const RowFields& r : tx.rows()) {
    const std::int32_t index = r.strictInteger(attr::Index);
    const std::int32_t nr = r.strictInteger(attr::NrPdo);
    const std::int32_t pos = r.strictInteger(attr::PosComp);
    // Unlike bank.bin, the 1-based NrPdo and the unsplit PosComp are stored as read.
    if (nr < 1 || static_cast<std::size_t>(nr) > k.transmit.size()) continue;
    checkCapacity(r, k.transmitMap.size(), kMaxTransmitMapRecords, "the transmit map area of bank_data.bin", "records");
    k.transmitMap.push_back({u32(index), u32(nr), u32(pos), u32(r.integer(attr::Write_J1939, 0))});
  }
}

std::vector<std::uint8_t> packData(const Packed& k) {
  // Filled with 0xFF, so unused record space reads 0xFF, unlike the zero-filled bank.bin.
  ByteWriter data(kDataSize, 0xFF);
  packEntries(data, kReceiveRecordsAt, kReceiveRecordSize, receiveRecordLayout(), k.receive);
  packEntries(data, kTransmitIdsAt, kTransmitIdSize, identifierLayout(), k.transmit);
  packEntries(data, kReceiveMapRecordsAt, kReceiveMapRecordSize, receiveMapRecordLayout(), k.receiveMap);
  packEntries(data, kTransmitMapRecordsAt, kTransmitMapRecordSize, transmitMapRecordLayout(), k.transmitMap);
  return data.take();
}

// bank_pg.bin; all 0xFF when the project has no settings file.
std::vector<std::uint8_t> packPg(const ProjectSource& project, const Packed& k) {
  ByteWriter out(kPgSize, 0xFF);
  const SettingsFile s = SettingsFile::open(project, fileName(kNames7, ProjectFile::ParGen));
  if (!s.present()) return out.take();
  // strict has no fallback. guarded falls back when the element is missing or its text is not a
  // strict integer.
  auto strict = [&](const char* element) { return u32(s.strictInteger(element)); };
  auto guarded = [&](const char* element, std::int32_t fallback) {
    const std::optional<std::string> t = s.text(element);
    const std::optional<std::int32_t> v = t ? textToIntStrict(*t) : std::nullopt;
    return u32(v.value_or(fallback));
  };
  PgSettings p;
  // Stored one above the setting; a BaudRateCAN of 5 is written as 6.
  p.bitRateCode = strict("BaudRateCAN") + 1;
  p.dataTimeout = strict("TimeOut_Data");
  p.modRegTimeout = strict("TO_ModReg");
  p.peerToPeer = strict("Peer_to_Peer");
  p.ipAddress = addressOf("IP", [&](const char* name, int) { return strict(name); });
  p.subnetMask = addressOf("SN", [&](const char* name, int) { return strict(name); });
  p.port = strict("PORT");
  p.receiveRows = static_cast<std::uint32_t>(k.receive.size());
  p.receiveMapRows = static_cast<std::uint32_t>(k.receiveMap.size());
  // kDeletedWords lists the member fields that take the deleted-frame words, in order.
  for (std::size_t w = 0; w < k.deleted.size(); ++w) p.*kDeletedWords[w] = k.deleted[w];
  p.fecaFilter = guarded("Filter_FECA", 0);
  p.fecaTimeout = guarded("TimeOut_FECA", 50);
  p.transmitRows = static_cast<std::uint32_t>(k.transmit.size());
  p.transmitMapRows = static_cast<std::uint32_t>(k.transmitMap.size());
  p.writeJ1939 = guarded("Write_J1939", 0);
  p.sendFrameEvery = guarded("Enable_SFE", 0);
  p.sendFrameDelay = guarded("Deley_FE", 100);
  // Each missing octet falls back to 255, so a fully missing GA gives 0xFFFFFFFF.
  p.gateway = addressOf("GA", [&](const char* name, int) { return guarded(name, 255); });
  p.gatewayEnable = guarded("Enable_GAT", 0);
  p.functionEnable = guarded("Enable_FUN", 0);
  p.writeInRead = guarded("WMR_in_Read", 0);
  p.remoteRequest = guarded("En_Rem_Req", 0);
  p.rtrPriorityDestination = guarded("Pri_Des", 0);
  p.rtrPgn1 = guarded("PGN1", 0);
  p.rtrPgn2 = guarded("PGN2", 0);
  p.rtrSourceAddress = guarded("SA", 0);
  pgSettingsLayout().pack(out, 0, p);

  // Peer-to-peer frames are received from any source.
  std::vector<Identifier> ids;
  // With peer_to_peer equal to 1, the source byte is cleared; for example, 0x00FEF121 becomes
  // 0x00FEF100.
  for (std::uint32_t id : k.identifiers) ids.push_back({p.peerToPeer == 1 ? id & ~0xFFu : id});
  // Sorted by value, so this list leaves table order, while the receive records and deleted bits
  // keep it.
  std::sort(ids.begin(), ids.end(), [](const Identifier& a, const Identifier& b) { return a.value < b.value; });
  packEntries(out, kPgIdentifiersAt, identifierLayout().size(), identifierLayout(), ids);
  return out.take();
}

}  // namespace

BankSet buildImageType1(const ProjectSource& project) {
  return {{productInfoOrDefault(kType1).bankFiles.front(), buildBank(project, kNames1)}};
}

BankSet buildImageType7(const ProjectSource& project) {
  // packFrames must run first, because packMaps checks frame numbers against it and copies its
  // data offsets, and packPg needs both for its counts. bank.bin is built separately from the same
  // tables through buildBank.
  Packed k;
  packFrames(project, k);
  packMaps(project, k);
  std::vector<std::uint8_t> pgBank = packPg(project, k);
  const ProductInfo& info = productInfoOrDefault(kType7);
  return {{info.bankFiles[0], std::move(pgBank)},
          {info.bankFiles[1], packData(k)},
          {info.bankFiles[2], buildBank(project, kNames7)}};
}

}  // namespace tessaro::modbus_slave_tcp
