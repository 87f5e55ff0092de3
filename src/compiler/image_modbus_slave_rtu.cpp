/*
 * Builds the one bank.bin of the RTU slave. buildImage fills an Image in a fixed order: settings
 * into the parameter block, then receive frames, transmit frames, the receive map and the transmit
 * map; pack then writes them back to back after the summed parameter block. The order is required.
 * Each read step stores img.end() as the device address of the table it is about to add, so every
 * earlier table must already be complete. Map rows name frames by index and take their data
 * offsets from frames already read. checkRoomFor keeps the growing total within kMaxBankSize row
 * by row.
 */
#include "compiler/image_modbus_slave_rtu.hpp"

#include "common/byte_writer.hpp"
#include "common/text.hpp"
#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/modbus_slave_layout.hpp"
#include "compiler/modbus_slave_rtu_layout.hpp"
#include "compiler/summed_block.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::modbus_slave_rtu {

namespace {

using modbus_slave::packEntries;

// Keeps the bits of the signed value, so a negative value becomes a large unsigned number; for
// example, -1 becomes 0xFFFFFFFF.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Holds the content of bank.bin in packing order. size() grows with the vectors, so end() is the
// device address just past everything added so far.
struct Image {
  ParameterBlock block;
  std::vector<FrameEntry> receive, transmit;
  std::vector<MapEntry> receiveMap, transmitMap;

  std::size_t size() const {
    return kParameterBlockSize + kFrameEntrySize * (receive.size() + transmit.size()) +
           kMapEntrySize * (receiveMap.size() + transmitMap.size());
  }
  std::uint32_t end() const { return kBankAddress + static_cast<std::uint32_t>(size()); }
};

// Nothing is ever placed beyond what the device reserves for bank.bin.
void checkRoomFor(const Image& img, std::size_t entrySize, const RowFields& r) {
  // Runs before the row's entry is pushed, so size() does not yet count it. A total exactly equal
  // to kMaxBankSize is still accepted.
  if (img.size() + entrySize > kMaxBankSize)
    r.fail("", "bank.bin would grow beyond " + std::to_string(kMaxBankSize) +
                   " bytes with this row; the device holds at most " + std::to_string(kMaxBankSize));
}

// Without a settings file, the parameter block keeps its defaults. The second argument of each
// integer call is the fallback for that element.
void readSettings(const ProjectSource& project, Image& img) {
  const SettingsFile s = SettingsFile::open(project, projectFileName(kProductType, ProjectFile::ParGen));
  if (!s.present()) return;
  img.block.j1939BitRate = j1939BitRate(s.integer("J1939_BAUDRATE", 5), kProductType);
  img.block.j1939BitRateCopy = img.block.j1939BitRate;
  img.block.modbusBaudRate = serialBaudRate(s.integer("MODBUS_SLAVE_BAUDRATE", 7));
  img.block.modbusParity = u32(s.integer("MODBUS_SLAVE_PARITY", 0));
  img.block.modbusAddress = u32(s.integer("MODBUS_SLAVE_IDDEVICE", 10));
  img.block.j1939Timeout = u32(s.integer("J1939_TIMEOUT", 0));
  img.block.modRegTimeout = u32(s.integer("J1939_ModReg_TO", 0));
  std::uint32_t flags = 0;
  // A flag is set only for the exact text "1"; any other text leaves the bit clear.
  if (s.text("J1939_PEER_TO_PEER") == "1") flags |= kPeerToPeer;
  if (s.text("J1939_Remote_Request") == "1") flags |= kRemoteRequest;
  img.block.j1939Flags = flags;
  img.block.rtrPriorityDestination = u32(s.integer("J1939_RTR_Pri_Dest", 0));
  img.block.rtrPgn1 = u32(s.integer("J1939_RTR_PGN1", 0));
  img.block.rtrPgn2 = u32(s.integer("J1939_RTR_PGN2", 0));
  img.block.rtrSourceAddress = u32(s.integer("J1939_RTR_SA", 0));
}

// A start byte or byte count outside its 16-bit field would be packed as
// another number and would move the data of every later frame.
std::uint32_t fitting16(const RowFields& r, const char* attribute, std::int32_t v) {
  if (v < 0 || v > 0xFFFF)
    r.fail(attribute, std::to_string(v) + " does not fit the 16-bit field of the frame entry (0 to 65535)");
  return u32(v);
}

// Each frame's data starts where the previous frame's data ended. For example, frames of 8, 20
// (transport protocol) and 8 bytes get offsets 0, 8 and 28.
void readReceiveFrames(const ProjectSource& project, Image& img) {
  // Read from the block, so readSettings must run first.
  const bool peerToPeer = img.block.j1939Flags & kPeerToPeer;
  std::uint32_t dataOffset = 0;
  const TableFile table = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Receive));
  for (const RowFields& r : table.rows()) {
    if (img.receive.size() >= kMaxReceiveFrames)
      r.fail("", "the receive frame table holds at most " + std::to_string(kMaxReceiveFrames) + " frames");
    checkRoomFor(img, kFrameEntrySize, r);
    // Checks the offset at which this frame's data would start, not where it ends.
    if (dataOffset > kMaxDataOffset)
      r.fail("", "the data of this frame would start at byte " + std::to_string(dataOffset) +
                     "; receive data offsets reach at most " + std::to_string(kMaxDataOffset));
    FrameEntry f;
    f.byteCount = 8;
    const std::uint32_t dataPage = u32(r.strictInteger(attr::DataPage));
    const std::uint32_t pgn = u32(r.strictInteger(attr::PGN)) % 65536u;
    // The data page sits above a 16-bit PGN, shifted up one byte. For example, page 1 and PGN
    // 65226 give (65536 + 65226) * 256 = 33475072.
    f.identifier = (dataPage * 65536u + pgn) * 256u;
    // In peer-to-peer mode the low byte stays 0, so the source address is left out of the
    // identifier.
    if (!peerToPeer) f.identifier += u32(r.strictInteger(attr::SourceAddress)) % 256u;
    // Only transport-protocol rows supply a start byte and byte count; every other frame keeps 8
    // bytes.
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
  img.block.receiveCount = static_cast<std::uint32_t>(img.receive.size());
}

void readTransmitFrames(const ProjectSource& project, Image& img) {
  // Transmit entries follow the receive entries, so this address is taken after all receive frames
  // and before any transmit frame is added.
  img.block.transmitAddress = img.end();
  const TableFile table = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Transmit));
  for (const RowFields& r : table.rows()) {
    checkRoomFor(img, kFrameEntrySize, r);
    // Each transmit frame has eight bytes of data, in the order of the table.
    FrameEntry f;
    f.byteCount = 8;
    // Fixed 8-byte spacing; the frame at index 2 has its data at offset 16.
    f.dataOffset = static_cast<std::uint32_t>(8 * img.transmit.size());
    const std::uint32_t priority = u32(r.strictInteger(attr::Priority));
    const std::uint32_t dataPage = u32(r.strictInteger(attr::DataPage)) % 256u;
    const std::uint32_t pgn = u32(r.strictInteger(attr::PGN)) % 65536u;
    const std::uint32_t source = u32(r.strictInteger(attr::SourceAddress)) % 256u;
    // Priority sits from bit 26, data page from bit 24, PGN from bit 8 and source in the low byte,
    // with kTxIdentifierFlag OR'd on top. For example, priority 6, page 0, PGN 0xFEF1 and source 0
    // give 0x18FEF100 | flag.
    f.identifier = (((priority * 4u + dataPage) * 65536u + pgn) * 256u + source) | kTxIdentifierFlag;
    // Any other text, including empty, makes the frame timed, and its SendTimer must then be read.
    if (toUpperAscii(trimView(r.text(attr::TransmitionType))) == "ON DATA CHANGE") {
      f.flags = kTxOnDataChange;
    } else {
      f.flags = kTxTimed;
      f.period = u32(r.strictInteger(attr::SendTimer));
    }
    img.transmit.push_back(f);
  }
  img.block.transmitCount = static_cast<std::uint32_t>(img.transmit.size());
}

// Map rows that name a frame the table does not have are skipped.
void readMap(const ProjectSource& project, Image& img, bool transmit) {
  // Called for the receive map first and then the transmit map; each table's start address is
  // taken before its rows are added.
  auto& map = transmit ? img.transmitMap : img.receiveMap;
  (transmit ? img.block.transmitMapAddress : img.block.receiveMapAddress) = img.end();
  const std::size_t frames = transmit ? img.transmit.size() : img.receive.size();
  const TableFile table = TableFile::open(
      project, projectFileName(kProductType, transmit ? ProjectFile::DefineJ1939Tra : ProjectFile::DefineJ1939Rec));
  for (const RowFields& r : table.rows()) {
    // The fallback -1 falls in the skipped range, so a row without a frame number is dropped.
    const std::int32_t frame = r.integer(attr::Num_Frame, -1);
    if (frame < 0 || static_cast<std::size_t>(frame) >= frames) continue;
    checkRoomFor(img, kMapEntrySize, r);
    MapEntry m;
    m.index = u32(r.strictInteger(attr::Mod_Index));
    m.hiPart = u32(r.strictInteger(attr::Byte_HiPart));
    m.loPart = u32(r.strictInteger(attr::Byte_LoPart));
    if (transmit) {
      m.sendOnWrite = u32(r.strictInteger(attr::Send_on_Write));
      // Checked only after the frame is known to exist in the transmit table.
      if (u32(frame) > kMaxTransmitMapFrame)
        r.fail(attr::Num_Frame, "frame " + std::to_string(frame) +
                                    " cannot be named in the 8-bit frame number of a transmit map entry (0 to " +
                                    std::to_string(kMaxTransmitMapFrame) + ")");
      m.frame = u32(frame);
      // Matches readTransmitFrames' 8 bytes per frame; for example, frame 3 maps to offset 24.
      m.dataOffset = 8u * u32(frame);
    } else {
      // Receive frames vary in length, so the entry copies that frame's own offset.
      m.dataOffset = img.receive[static_cast<std::size_t>(frame)].dataOffset;
    }
    map.push_back(m);
  }
  (transmit ? img.block.transmitMapCount : img.block.receiveMapCount) = static_cast<std::uint32_t>(map.size());
}

std::vector<std::uint8_t> pack(const Image& img) {
  // The buffer is exactly img.size() bytes, zero-filled. Each packEntries call returns the offset
  // just after its entries, which is where the next table starts.
  ByteWriter b(img.size(), 0);
  packSummedBlock(b, 0, parameterLayout(), img.block, &ParameterBlock::checksum);
  std::size_t at = kParameterBlockSize;
  at = packEntries(b, at, kFrameEntrySize, receiveFrameLayout(), img.receive);
  at = packEntries(b, at, kFrameEntrySize, transmitFrameLayout(), img.transmit);
  at = packEntries(b, at, kMapEntrySize, receiveMapLayout(), img.receiveMap);
  packEntries(b, at, kMapEntrySize, transmitMapLayout(), img.transmitMap);
  return b.take();
}

}  // namespace

BankSet buildImage(const ProjectSource& project) {
  Image img;
  readSettings(project, img);
  readReceiveFrames(project, img);
  readTransmitFrames(project, img);
  readMap(project, img, false);
  readMap(project, img, true);
  // Returns one bank, named by the first bank file of the product info.
  return {{productInfoOrDefault(kProductType).bankFiles.front(), pack(img)}};
}

}  // namespace tessaro::modbus_slave_rtu
