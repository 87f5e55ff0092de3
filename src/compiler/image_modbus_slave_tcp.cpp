#include "compiler/image_modbus_slave_tcp.hpp"

#include <algorithm>
#include <array>

#include "common/byte_writer.hpp"
#include "common/text.hpp"
#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/modbus_slave_tcp_layout.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::modbus_slave_tcp {

namespace {

std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The names under which the two product types keep the same things.
struct Names {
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
const Names kNames7{kType7, "BaudRateCAN",  "IP",        "SN",           "GA",     "Enable_GAT",
                    "PORT", "Peer_to_Peer", "TO_ModReg", "TimeOut_Data", attr::DP, attr::ID_DEV};

std::string fileName(const Names& n, ProjectFile f) { return projectFileName(n.type, f); }

std::uint32_t fitting16(const RowFields& r, const char* attribute, std::int64_t v, const char* what) {
  if (v < 0 || v > 0xFFFF) r.fail(attribute, std::to_string(v) + " does not fit the 16-bit " + what + " (0 to 65535)");
  return static_cast<std::uint32_t>(v);
}

void checkDataOffset(const RowFields& r, std::uint64_t offset, const char* which) {
  if (offset > kMaxDataOffset)
    r.fail("", std::string("the data of this frame would start at byte ") + std::to_string(offset) + "; " + which +
                   " data offsets reach at most " + std::to_string(kMaxDataOffset));
}

void checkCapacity(const RowFields& r, std::size_t used, std::size_t capacity, const std::string& table,
                   const char* unit) {
  if (used >= capacity) r.fail("", table + " holds at most " + std::to_string(capacity) + " " + unit);
}

// ---- bank.bin ----------------------------------------------------------

// A transmit frame entry.
struct Frame {
  std::uint32_t identifier = 0;
  std::uint8_t flags = 0;
  std::uint32_t byteCount = 0, dataOffset = 0;
  std::uint32_t onTimerTime = 0;
};

struct MapEntry {
  std::uint32_t index = 0, frame = 0, hiPosition = 0, loPosition = 0;
};

struct Image {
  ByteWriter param{kParameterBlockSize, 0};
  std::vector<ReceiveSlot> receive;
  std::vector<Frame> transmit;
  std::vector<MapEntry> receiveMap, transmitMap;
};

void resetParameterBlock(ByteWriter& p) {
  // The fields this image does not fill keep the block's reset values.
  p.u32(param::Fixed9600, 9600);
  p.u16(param::Fixed8, 8);
  p.u16(param::Fixed10000, 10000);
  p.u32(param::Fixed9600b, 9600);
  p.u16(param::Fixed8b, 8);
  // Settings defaults.
  p.u32(param::J1939BitRate, 250000);
  p.u32(param::ReceiveAddress, kBankAddress + kReceiveFramesAt);
  p.u32(param::TransmitAddress, kBankAddress + kTransmitFramesAt);
  p.u32(param::ReceiveMapAddress, kBankAddress + kReceiveMapAt);
  p.u32(param::TransmitMapAddress, kBankAddress + kTransmitMapAt);
}

void readSettings(const ProjectSource& project, const Names& n, ByteWriter& p) {
  const SettingsFile s = SettingsFile::open(project, fileName(n, ProjectFile::ParGen));
  if (!s.present()) return;
  auto bytes4 = [&](std::size_t at, const char* element, std::array<int, 4> defaults) {
    for (int i = 0; i < 4; ++i)
      p.u8(at + i, u32(s.integer((std::string(element) + std::to_string(i + 1)).c_str(), defaults[i])));
  };
  p.u32(param::J1939BitRate, j1939BitRate(s.integer(n.bitRate, 5), n.type));
  p.u32(param::DeviceId, u32(s.integer("J1939_Device_ID", 1)));
  bytes4(param::IpAddress, n.ip, {192, 168, 0, 10});
  bytes4(param::SubnetMask, n.subnet, {255, 255, 255, 0});
  if (s.text(n.gatewayEnable) == "1") {
    bytes4(param::Gateway, n.gateway, {192, 168, 0, 1});
  } else {
    for (int i = 0; i < 4; ++i) p.u8(param::Gateway + i, 255);
  }
  const std::uint32_t port = u32(s.integer(n.port, 502));
  p.u16(param::Port, port);
  p.u16(param::PortCopy, port);
  std::uint32_t flags = 0;
  if (s.text(n.peerToPeer) == "1") flags |= kPeerToPeer;
  if (n.type == kType7 && s.text("Filter_FECA") == "1") flags |= kFecaFilter;
  p.u32(param::Flags, flags);
  p.u32(param::ModRegTimeout, u32(s.integer(n.modRegTimeout, 0)));
  if (n.type == kType7) p.u32(param::FecaTimeout, u32(s.integer("TimeOut_FECA", 50)));
  p.u32(param::J1939TimeoutMs, u32(s.integer(n.j1939Timeout, 5)) * 1000u);
}

void readFrames(const ProjectSource& project, const Names& n, Image& img) {
  {
    // The receive slot of the Ethernet and PROFIBUS gateways, under the names
    // of the product type.
    const TableFile table = TableFile::open(project, fileName(n, ProjectFile::J1939Receive));
    img.receive = readReceiveSlots(table, n.type, kFrameSlots).slots;
  }
  {
    const TableFile table = TableFile::open(project, fileName(n, ProjectFile::J1939Transmit));
    std::uint64_t offset = 0;
    for (const RowFields& r : table.rows()) {
      checkCapacity(r, img.transmit.size(), kFrameSlots, "the transmit frame table of bank.bin", "frames");
      Frame f;
      const std::uint32_t priority = u32(r.integer(attr::Priority, 0));
      const std::uint32_t dataPage = u32(r.integer(n.txDataPage, 0));
      f.identifier =
          (((priority * 4u + dataPage) * 65536u) + u32(r.integer(attr::PGN, 0))) * 256u + u32(r.integer(n.txSource, 0));
      if (r.flagUpper(attr::OnRequest)) f.flags |= kTxOnRequest;
      if (r.flagUpper(attr::DataChange)) f.flags |= kTxDataChange;
      if (r.flagUpper(attr::OnTimer)) f.flags |= kTxOnTimer;
      f.byteCount = fitting16(r, attr::NumByte, r.integer(attr::NumByte, 8), "byte count of the frame entry");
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
  if (part == 0) return 0;
  const std::int64_t p = static_cast<std::int64_t>(dataOffset) + static_cast<std::int32_t>(part);
  return fitting16(r, attribute, p, "byte position of the map entry");
}

void readMaps(const ProjectSource& project, const Names& n, Image& img) {
  const bool g2 = n.type == kType7;
  for (const bool transmit : {false, true}) {
    // The data offsets of the frames the map rows may name.
    std::vector<std::uint32_t> offsets;
    if (transmit)
      for (const Frame& f : img.transmit) offsets.push_back(f.dataOffset);
    else
      for (const ReceiveSlot& f : img.receive) offsets.push_back(f.dataOffset);
    auto& map = transmit ? img.transmitMap : img.receiveMap;
    const TableFile table =
        TableFile::open(project, fileName(n, transmit ? ProjectFile::DefineJ1939Tra : ProjectFile::DefineJ1939Rec));
    for (const RowFields& r : table.rows()) {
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
      if (g2 && !(transmit && r.has(attr::Byte_HiPart) && r.has(attr::Byte_LoPart))) {
        hiAttribute = loAttribute = attr::PosComp;
        const std::uint32_t p = u32(r.integer(attr::PosComp, 0));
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
      if (transmit && r.integer(g2 ? attr::Write_J1939 : attr::Send_on_Write, 0) == 1) m.frame |= kMapWriteFlag;
      map.push_back(m);
    }
  }
}

std::vector<std::uint8_t> packBank(Image& img) {
  ByteWriter p = std::move(img.param);
  p.u32(param::ReceiveCount, static_cast<std::uint32_t>(img.receive.size()));
  p.u32(param::TransmitCount, static_cast<std::uint32_t>(img.transmit.size()));
  p.u32(param::ReceiveMapCount, static_cast<std::uint32_t>(img.receiveMap.size()));
  p.u32(param::TransmitMapCount, static_cast<std::uint32_t>(img.transmitMap.size()));
  p.u32(kChecksumOffset, p.byteSum(0, kChecksumOffset));

  ByteWriter b(kBankSize, 0);
  for (std::size_t i = 0; i < img.receive.size(); ++i)
    receiveSlotLayout().pack(b, kReceiveFramesAt + i * kFrameEntrySize, img.receive[i]);
  std::size_t at = kTransmitFramesAt;
  for (const Frame& f : img.transmit) {
    b.u32(at, f.identifier);
    b.u8(at + 4, f.flags);
    b.u16(at + 8, f.byteCount);
    b.u16(at + 10, f.dataOffset);
    b.u32(at + 16, f.onTimerTime);
    at += kFrameEntrySize;
  }
  auto maps = [&](std::size_t at, const std::vector<MapEntry>& list) {
    for (const MapEntry& m : list) {
      b.u16(at, m.index);
      b.u16(at + 2, m.frame);
      b.u16(at + 4, m.hiPosition);
      b.u16(at + 6, m.loPosition);
      at += kMapEntrySize;
    }
  };
  maps(kReceiveMapAt, img.receiveMap);
  maps(kTransmitMapAt, img.transmitMap);
  for (std::size_t i = 0; i < kParameterBlockSize; ++i) b.u8(kParameterBlockAt + i, p.bytes()[i]);
  return b.take();
}

std::vector<std::uint8_t> buildBank(const ProjectSource& project, const Names& n) {
  Image img;
  resetParameterBlock(img.param);
  readSettings(project, n, img.param);
  readFrames(project, n, img);
  readMaps(project, n, img);
  return packBank(img);
}

// ---- bank_pg.bin and bank_data.bin (type 7) ----------------------------

struct Packed {
  ByteWriter pg{kPgSize, 0xFF};
  ByteWriter data{kDataSize, 0xFF};
  std::vector<std::uint32_t> identifiers;
  std::array<std::uint8_t, kDeletedFramesBytes> deleted{};
  std::vector<std::uint32_t> receiveOffsets;
  std::size_t transmitFrames = 0;
  std::size_t receiveMapRecords = 0, transmitMapRecords = 0;
};

void packFrames(const ProjectSource& project, Packed& k) {
  const TableFile rx = TableFile::open(project, fileName(kNames7, ProjectFile::J1939Receive));
  std::uint64_t offset = 0;
  for (const RowFields& r : rx.rows()) {
    const std::size_t i = k.receiveOffsets.size();
    checkCapacity(r, i, kMaxIdentifiers, "the receive identifier list of bank_pg.bin", "identifiers");
    checkCapacity(r, i, kMaxReceiveRecords, "the receive frame area of bank_data.bin", "records");
    checkCapacity(r, i, kDeletedFramesBytes * 8, "the deleted-frame bit map of bank_pg.bin", "frames");
    checkDataOffset(r, offset, "receive");
    const std::uint32_t dataPage = u32(r.strictInteger(attr::DataPage));
    const std::uint32_t pgn = u32(r.strictInteger(attr::PGN));
    const std::uint32_t source = u32(r.strictInteger(attr::ID_DEV));
    const bool multi = r.flagUpper(attr::MultiFrame);
    std::uint32_t start = 0, count = 0, size = 8;
    if (multi) {
      start = fitting16(r, attr::StartByte, r.strictInteger(attr::StartByte), "start byte of the frame record");
      count = fitting16(r, attr::NByte, r.strictInteger(attr::NByte), "byte count of the frame record");
      size = count;
    }
    const std::size_t at = kReceiveRecordsAt + kReceiveRecordSize * i;
    k.data.u8(at, dataPage);
    k.data.u16(at + 1, pgn);
    k.data.u8(at + 3, source);
    k.data.u8(at + 4, multi ? 1 : 0);
    k.data.u16(at + 5, start);
    k.data.u16(at + 7, count);
    k.data.u16(at + 9, static_cast<std::uint32_t>(offset));
    k.receiveOffsets.push_back(static_cast<std::uint32_t>(offset));
    offset += size;
    if (r.flagUpper(attr::Delete)) k.deleted[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    k.identifiers.push_back(((dataPage % 256u) * 65536u + pgn % 65536u) * 256u + source % 256u);
  }

  const TableFile tx = TableFile::open(project, fileName(kNames7, ProjectFile::J1939Transmit));
  for (const RowFields& r : tx.rows()) {
    checkCapacity(r, k.transmitFrames, kMaxTransmitIds, "the transmit identifier area of bank_data.bin", "identifiers");
    const std::uint32_t priority = u32(r.strictInteger(attr::Priority));
    const std::uint32_t dataPage = u32(r.strictInteger(attr::DP));
    const std::uint32_t pgn = u32(r.strictInteger(attr::PGN));
    const std::uint32_t source = u32(r.strictInteger(attr::ID_DEV));
    k.data.u32(kTransmitIdsAt + kTransmitIdSize * k.transmitFrames,
               source + dataPage * (1u << 24) + priority * (1u << 26) + pgn * 256u);
    ++k.transmitFrames;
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
    if (frame < 0 || frame >= static_cast<std::int64_t>(k.receiveOffsets.size())) continue;
    checkCapacity(r, k.receiveMapRecords, kMaxReceiveMapRecords, "the receive map area of bank_data.bin", "records");
    const std::size_t at = kReceiveMapRecordsAt + kReceiveMapRecordSize * k.receiveMapRecords++;
    k.data.u16(at, u32(index));
    k.data.u16(at + 2, k.receiveOffsets[static_cast<std::size_t>(frame)]);
    k.data.u16(at + 4, pos / 65536u);
    k.data.u16(at + 6, pos % 65536u);
  }
  const TableFile tx = TableFile::open(project, fileName(kNames7, ProjectFile::DefineJ1939Tra));
  for (const RowFields& r : tx.rows()) {
    const std::int32_t index = r.strictInteger(attr::Index);
    const std::int32_t nr = r.strictInteger(attr::NrPdo);
    const std::int32_t pos = r.strictInteger(attr::PosComp);
    if (nr < 1 || static_cast<std::size_t>(nr) > k.transmitFrames) continue;
    checkCapacity(r, k.transmitMapRecords, kMaxTransmitMapRecords, "the transmit map area of bank_data.bin", "records");
    const std::size_t at = kTransmitMapRecordsAt + kTransmitMapRecordSize * k.transmitMapRecords++;
    k.data.u16(at, u32(index));
    k.data.u8(at + 2, u32(nr));
    k.data.u8(at + 3, u32(pos));
    k.data.u8(at + 4, u32(r.integer(attr::Write_J1939, 0)));
  }
}

void packSettings(const ProjectSource& project, Packed& k, std::size_t receiveRows, std::size_t transmitRows) {
  const SettingsFile s = SettingsFile::open(project, fileName(kNames7, ProjectFile::ParGen));
  if (!s.present()) return;
  auto strict = [&](const char* element) { return u32(s.strictInteger(element)); };
  auto guarded = [&](const char* element, std::int32_t fallback) {
    const std::optional<std::string> t = s.text(element);
    const std::optional<std::int32_t> v = t ? textToIntStrict(*t) : std::nullopt;
    return u32(v.value_or(fallback));
  };
  ByteWriter& p = k.pg;
  p.u8(pg::BitRateCode, strict("BaudRateCAN") + 1);
  p.u8(pg::DataTimeout, strict("TimeOut_Data"));
  p.u16(pg::ModRegTimeout, strict("TO_ModReg"));
  const std::uint32_t peer = strict("Peer_to_Peer");
  p.u8(pg::PeerToPeer, peer);
  for (int i = 0; i < 4; ++i) p.u8(pg::IpAddress + i, strict(("IP" + std::to_string(i + 1)).c_str()));
  for (int i = 0; i < 4; ++i) p.u8(pg::SubnetMask + i, strict(("SN" + std::to_string(i + 1)).c_str()));
  p.u16(pg::Port, strict("PORT"));
  p.u16(pg::ReceiveRows, static_cast<std::uint32_t>(receiveRows));
  p.u16(pg::ReceiveMapRows, static_cast<std::uint32_t>(k.receiveMapRecords));
  for (std::size_t i = 0; i < kDeletedFramesBytes; ++i) p.u8(pg::DeletedFrames + i, k.deleted[i]);
  p.u8(pg::FecaFilter, guarded("Filter_FECA", 0));
  p.u16(pg::FecaTimeout, guarded("TimeOut_FECA", 50));
  p.u16(pg::TransmitRows, static_cast<std::uint32_t>(transmitRows));
  p.u16(pg::TransmitMapRows, static_cast<std::uint32_t>(k.transmitMapRecords));
  p.u8(pg::WriteJ1939, guarded("Write_J1939", 0));
  p.u8(pg::SendFrameEvery, guarded("Enable_SFE", 0));
  p.u16(pg::SendFrameDelay, guarded("Deley_FE", 100));
  for (int i = 0; i < 4; ++i) p.u8(pg::Gateway + i, guarded(("GA" + std::to_string(i + 1)).c_str(), 255));
  p.u8(pg::GatewayEnable, guarded("Enable_GAT", 0));
  p.u8(pg::FunctionEnable, guarded("Enable_FUN", 0));
  p.u8(pg::WriteInRead, guarded("WMR_in_Read", 0));
  p.u8(pg::RemoteRequest, guarded("En_Rem_Req", 0));
  p.u16(pg::RtrPriorityDestination, guarded("Pri_Des", 0));
  p.u16(pg::RtrPgn1, guarded("PGN1", 0));
  p.u16(pg::RtrPgn2, guarded("PGN2", 0));
  p.u16(pg::RtrSourceAddress, guarded("SA", 0));

  std::vector<std::uint32_t> ids = k.identifiers;
  if (peer == 1)
    for (std::uint32_t& id : ids) id &= ~0xFFu;
  std::sort(ids.begin(), ids.end());
  for (std::size_t i = 0; i < ids.size(); ++i) p.u32(pg::Identifiers + 4 * i, ids[i]);
}

}  // namespace

BankSet buildImageType1(const ProjectSource& project) {
  return {{productInfoOrDefault(kType1).bankFiles.front(), buildBank(project, kNames1)}};
}

BankSet buildImageType7(const ProjectSource& project) {
  Packed k;
  packFrames(project, k);
  packMaps(project, k);
  packSettings(project, k, k.receiveOffsets.size(), k.transmitFrames);
  const ProductInfo& info = productInfoOrDefault(kType7);
  return {{info.bankFiles[0], k.pg.take()},
          {info.bankFiles[1], k.data.take()},
          {info.bankFiles[2], buildBank(project, kNames7)}};
}

}  // namespace tessaro::modbus_slave_tcp
