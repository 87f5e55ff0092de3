#include "compiler/image_modbus_slave_rtu.hpp"

#include <array>

#include "common/byte_writer.hpp"
#include "common/text.hpp"
#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/modbus_slave_rtu_layout.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::modbus_slave_rtu {

namespace {

std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

struct ReceiveFrame {
  std::uint32_t identifier = 0;
  std::uint32_t startByte = 0, byteCount = 8, dataOffset = 0;
  std::uint8_t flags = 0;
};

struct TransmitFrame {
  std::uint32_t identifier = 0;
  std::uint32_t period = 0;
  std::uint8_t kind = kTxTimed;
};

struct MapEntry {
  std::uint32_t index = 0, hiPart = 0, loPart = 0, dataOffset = 0;
  std::uint32_t sendOnWrite = 0, frame = 0;  // transmit only
};

struct Image {
  std::array<std::uint32_t, kParameterWords> words{};
  std::vector<ReceiveFrame> receive;
  std::vector<TransmitFrame> transmit;
  std::vector<MapEntry> receiveMap, transmitMap;

  std::uint32_t& word(Offset o) { return words[o / 4]; }
  std::size_t size() const {
    return kParameterBlockSize + kFrameEntrySize * (receive.size() + transmit.size()) +
           kMapEntrySize * (receiveMap.size() + transmitMap.size());
  }
  std::uint32_t end() const { return kBankAddress + static_cast<std::uint32_t>(size()); }
};

// Nothing is ever placed beyond what the device reserves for bank.bin.
void checkRoomFor(const Image& img, std::size_t entrySize, const RowFields& r) {
  if (img.size() + entrySize > kMaxBankSize)
    r.fail("", "bank.bin would grow beyond " + std::to_string(kMaxBankSize) +
                   " bytes with this row; the device holds at most " + std::to_string(kMaxBankSize));
}

void resetToSettingsDefaults(Image& img) {
  img.words.fill(0);
  img.word(kJ1939BitRate) = 250000;
  img.word(kJ1939BitRateCopy) = 250000;
  img.word(kModbusBaudRate) = 9600;
  img.word(kFixed1000) = 1000;
  img.word(kFixed1) = 1;
  img.word(kFixed2) = 2;
  img.word(kFixed255) = 255;
  img.word(kReceiveAddress) = kBankAddress + kParameterBlockSize;
}

void readSettings(const ProjectSource& project, Image& img) {
  const SettingsFile s = SettingsFile::open(project, projectFileName(kProductType, ProjectFile::ParGen));
  if (!s.present()) return;
  img.word(kJ1939BitRate) = j1939BitRate(s.integer("J1939_BAUDRATE", 5), kProductType);
  img.word(kJ1939BitRateCopy) = img.word(kJ1939BitRate);
  img.word(kModbusBaudRate) = serialBaudRate(s.integer("MODBUS_SLAVE_BAUDRATE", 7));
  img.word(kModbusParity) = u32(s.integer("MODBUS_SLAVE_PARITY", 0));
  img.word(kModbusAddress) = u32(s.integer("MODBUS_SLAVE_IDDEVICE", 10));
  img.word(kJ1939Timeout) = u32(s.integer("J1939_TIMEOUT", 0));
  img.word(kModRegTimeout) = u32(s.integer("J1939_ModReg_TO", 0));
  std::uint32_t flags = 0;
  if (s.text("J1939_PEER_TO_PEER") == "1") flags |= kPeerToPeer;
  if (s.text("J1939_Remote_Request") == "1") flags |= kRemoteRequest;
  img.word(kJ1939Flags) = flags;
  img.word(kRtrPriorityDestination) = u32(s.integer("J1939_RTR_Pri_Dest", 0));
  img.word(kRtrPgn1) = u32(s.integer("J1939_RTR_PGN1", 0));
  img.word(kRtrPgn2) = u32(s.integer("J1939_RTR_PGN2", 0));
  img.word(kRtrSourceAddress) = u32(s.integer("J1939_RTR_SA", 0));
}

// A start byte or byte count outside its 16-bit field would be packed as
// another number and would move the data of every later frame.
std::uint32_t fitting16(const RowFields& r, const char* attribute, std::int32_t v) {
  if (v < 0 || v > 0xFFFF)
    r.fail(attribute, std::to_string(v) + " does not fit the 16-bit field of the frame entry (0 to 65535)");
  return u32(v);
}

void readReceiveFrames(const ProjectSource& project, Image& img) {
  const bool peerToPeer = img.word(kJ1939Flags) & kPeerToPeer;
  std::uint32_t dataOffset = 0;
  const TableFile table = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Receive));
  for (const RowFields& r : table.rows()) {
    if (img.receive.size() >= kMaxReceiveFrames)
      r.fail("", "the receive frame table holds at most " + std::to_string(kMaxReceiveFrames) + " frames");
    checkRoomFor(img, kFrameEntrySize, r);
    if (dataOffset > kMaxDataOffset)
      r.fail("", "the data of this frame would start at byte " + std::to_string(dataOffset) +
                     "; receive data offsets reach at most " + std::to_string(kMaxDataOffset));
    ReceiveFrame f;
    const std::uint32_t dataPage = u32(r.strictInteger(attr::DataPage));
    const std::uint32_t pgn = u32(r.strictInteger(attr::PGN)) % 65536u;
    f.identifier = (dataPage * 65536u + pgn) * 256u;
    if (!peerToPeer) f.identifier += u32(r.strictInteger(attr::SourceAddress)) % 256u;
    if (r.flagTrimmedUpper(attr::TransportProtocol)) {
      f.flags |= kRxTransportProtocol;
      f.startByte = fitting16(r, attr::StartByte, r.strictInteger(attr::StartByte));
      f.byteCount = fitting16(r, attr::NumBytes, r.strictInteger(attr::NumBytes));
    }
    if (r.flagTrimmedUpper(attr::CancelData)) f.flags |= kRxCancelData;
    f.dataOffset = dataOffset;
    dataOffset += f.byteCount;
    img.receive.push_back(f);
  }
  img.word(kReceiveCount) = static_cast<std::uint32_t>(img.receive.size());
}

void readTransmitFrames(const ProjectSource& project, Image& img) {
  img.word(kTransmitAddress) = img.end();
  const TableFile table = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Transmit));
  for (const RowFields& r : table.rows()) {
    checkRoomFor(img, kFrameEntrySize, r);
    TransmitFrame f;
    const std::uint32_t priority = u32(r.strictInteger(attr::Priority));
    const std::uint32_t dataPage = u32(r.strictInteger(attr::DataPage)) % 256u;
    const std::uint32_t pgn = u32(r.strictInteger(attr::PGN)) % 65536u;
    const std::uint32_t source = u32(r.strictInteger(attr::SourceAddress)) % 256u;
    f.identifier = (((priority * 4u + dataPage) * 65536u + pgn) * 256u + source) | kTxIdentifierFlag;
    if (toUpperAscii(trimView(r.text(attr::TransmitionType))) == "ON DATA CHANGE") {
      f.kind = kTxOnDataChange;
    } else {
      f.kind = kTxTimed;
      f.period = u32(r.strictInteger(attr::SendTimer));
    }
    img.transmit.push_back(f);
  }
  img.word(kTransmitCount) = static_cast<std::uint32_t>(img.transmit.size());
}

// Map rows that name a frame the table does not have are skipped.
void readMap(const ProjectSource& project, Image& img, bool transmit) {
  auto& map = transmit ? img.transmitMap : img.receiveMap;
  img.word(transmit ? kTransmitMapAddress : kReceiveMapAddress) = img.end();
  const std::size_t frames = transmit ? img.transmit.size() : img.receive.size();
  const TableFile table = TableFile::open(
      project, projectFileName(kProductType, transmit ? ProjectFile::DefineJ1939Tra : ProjectFile::DefineJ1939Rec));
  for (const RowFields& r : table.rows()) {
    const std::int32_t frame = r.integer(attr::Num_Frame, -1);
    if (frame < 0 || static_cast<std::size_t>(frame) >= frames) continue;
    checkRoomFor(img, kMapEntrySize, r);
    MapEntry m;
    m.index = u32(r.strictInteger(attr::Mod_Index));
    m.hiPart = u32(r.strictInteger(attr::Byte_HiPart));
    m.loPart = u32(r.strictInteger(attr::Byte_LoPart));
    if (transmit) {
      m.sendOnWrite = u32(r.strictInteger(attr::Send_on_Write));
      if (u32(frame) > kMaxTransmitMapFrame)
        r.fail(attr::Num_Frame, "frame " + std::to_string(frame) +
                                    " cannot be named in the 8-bit frame number of a transmit map entry (0 to " +
                                    std::to_string(kMaxTransmitMapFrame) + ")");
      m.frame = u32(frame);
      m.dataOffset = 8u * u32(frame);
    } else {
      m.dataOffset = img.receive[static_cast<std::size_t>(frame)].dataOffset;
    }
    map.push_back(m);
  }
  img.word(transmit ? kTransmitMapCount : kReceiveMapCount) = static_cast<std::uint32_t>(map.size());
}

std::vector<std::uint8_t> pack(const Image& img) {
  ByteWriter b(img.size(), 0);
  for (std::size_t i = 0; i < kParameterWords; ++i) b.u32(4 * i, img.words[i]);
  b.u32(kChecksumOffset, b.byteSum(0, kChecksumOffset));
  std::size_t at = kParameterBlockSize;
  for (const ReceiveFrame& f : img.receive) {
    b.u32(at, f.identifier);
    b.u16(at + 4, f.startByte);
    b.u16(at + 6, f.byteCount);
    b.u16(at + 10, f.dataOffset);
    b.u8(at + 12, f.flags);
    at += kFrameEntrySize;
  }
  for (std::size_t i = 0; i < img.transmit.size(); ++i) {
    const TransmitFrame& f = img.transmit[i];
    b.u32(at, f.identifier);
    b.u16(at + 6, 8);
    b.u16(at + 8, f.period);
    b.u16(at + 10, static_cast<std::uint32_t>(8 * i));
    b.u8(at + 12, f.kind);
    at += kFrameEntrySize;
  }
  for (const auto* map : {&img.receiveMap, &img.transmitMap}) {
    for (const MapEntry& m : *map) {
      b.u16(at, m.index);
      b.u16(at + 2, m.hiPart);
      b.u16(at + 4, m.loPart);
      b.u16(at + 6, m.dataOffset);
      if (map == &img.transmitMap) {
        b.u8(at + 8, m.sendOnWrite);
        b.u8(at + 9, m.frame);
      }
      at += kMapEntrySize;
    }
  }
  return b.take();
}

}  // namespace

BankSet buildImage(const ProjectSource& project) {
  Image img;
  resetToSettingsDefaults(img);
  readSettings(project, img);
  readReceiveFrames(project, img);
  readTransmitFrames(project, img);
  readMap(project, img, false);
  readMap(project, img, true);
  return {{productInfoOrDefault(kProductType).bankFiles.front(), pack(img)}};
}

const char* parameterName(std::size_t offset) {
  switch (offset) {
    case kJ1939BitRate: return "J1939 bit rate (bit/s)";
    case kJ1939BitRateCopy: return "J1939 bit rate (copy)";
    case kModbusBaudRate: return "Modbus baud rate";
    case kModbusParity: return "Modbus parity (0 none, 1 odd, 2 even)";
    case kModbusAddress: return "Modbus slave address";
    case kFixed1000:
    case kFixed1:
    case kFixed2:
    case kFixed255: return "fixed";
    case kJ1939Timeout: return "J1939 time-out";
    case kModRegTimeout: return "Modbus register time-out";
    case kJ1939Flags: return "J1939 flags (bit 0 peer-to-peer, bit 1 remote request)";
    case kRtrPriorityDestination: return "remote request: priority and destination";
    case kRtrPgn1: return "remote request: first PGN";
    case kRtrPgn2: return "remote request: second PGN";
    case kRtrSourceAddress: return "remote request: source address";
    case kReceiveCount: return "receive frames";
    case kTransmitCount: return "transmit frames";
    case kReceiveMapCount: return "receive map entries";
    case kTransmitMapCount: return "transmit map entries";
    case kReceiveAddress: return "receive frame entries address";
    case kTransmitAddress: return "transmit frame entries address";
    case kReceiveMapAddress: return "receive map entries address";
    case kTransmitMapAddress: return "transmit map entries address";
    default: return "zero";
  }
}

}  // namespace tessaro::modbus_slave_rtu
