/*
 * Turns one row of a J1939 receive or transmit table into a 32-byte frame entry, and gives the
 * layout that packs, reads and dumps such entries. Callers keep one running data offset per table
 * and pass it to each row in turn. Each function checks the offset, stores it in the entry, then
 * advances it by the row's byte count, so the frames' data lie end to end. Values that do not fit
 * a 16-bit field are refused through the row's fail call rather than packed.
 */
#include "compiler/j1939_frame_entries.hpp"

#include <string>

#include "shell/project_vocabulary.hpp"

namespace tessaro::j1939_frames {

namespace {

// Identifiers are formed by plain 32-bit arithmetic, as the device expects.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// A value outside 0..65535 would be packed as another number (-3 as 65533)
// and would move the data of the frames after it.
void checkFitsField(const RowFields& r, const char* attribute, std::int32_t v) {
  // Both negative values and values above 65535 are refused.
  if (v < 0 || v > kMaxField)
    r.fail(attribute, std::to_string(v) + " does not fit the 16-bit field of the frame entry (0 to 65535)");
}

void checkDataOffset(const RowFields& r, std::int64_t dataOffset, const char* which) {
  // Only where this frame's data start is checked: a frame starting at 65535 passes, whatever its
  // byte count.
  if (dataOffset > kMaxField)
    r.fail("", std::string("the ") + which + " data would start at byte " + std::to_string(dataOffset) + "; " + which +
                   " frame data offsets reach at most " + std::to_string(kMaxField));
}

}  // namespace

FrameEntry receiveFrame(const RowFields& r, bool peerToPeer, std::uint32_t cancelTimeout, std::int64_t& dataOffset) {
  checkDataOffset(r, dataOffset, "receive");
  FrameEntry f;
  // Example: data page 0 and PGN 0xFEF1 give 0x00FEF100. The source address fills the low byte
  // unless peer-to-peer leaves it zero.
  f.identifier = (u32(r.integer(attr::DataPage, 0)) * 65536u + u32(r.integer(attr::PGN, 0))) * 256u;
  if (!peerToPeer) f.identifier += u32(r.integer(attr::SourceAddress, 0));
  f.word8 = r.flagExact(attr::CancelData) ? cancelTimeout : 0u;
  std::int32_t start = 0, bytes = 0;
  if (r.flagExact(attr::TransportProtocol)) {
    f.multiPacket = 1;
    start = r.integer(attr::StartByte, 0);
    bytes = r.integer(attr::NumBytes, 0);
  } else {
    // The -1 defaults detect empty cells. If either cell is empty, the frame takes all 8 bytes
    // from byte 0, and a start byte that was given is dropped. Transport-protocol rows default
    // both to 0 instead.
    start = r.integer(attr::StartByte, -1);
    bytes = r.integer(attr::NumBytes, -1);
    if (start == -1 || bytes == -1) {  // left empty: the whole single frame
      start = 0;
      bytes = 8;
    }
  }
  checkFitsField(r, attr::StartByte, start);
  checkFitsField(r, attr::NumBytes, bytes);
  f.dataOffset = static_cast<std::uint32_t>(dataOffset);
  f.startByte = u32(start);
  f.byteCount = u32(bytes);
  dataOffset += bytes;
  return f;
}

FrameEntry transmitFrame(const RowFields& r, IdentifierReading reading, std::int64_t& dataOffset) {
  checkDataOffset(r, dataOffset, "transmit");
  auto part = [&](const char* attribute) {
    return u32(reading == IdentifierReading::Strict ? r.strictInteger(attribute) : r.integer(attribute, 0));
  };
  FrameEntry f;
  const std::uint32_t priority = part(attr::Priority);
  const std::uint32_t dataPage = part(attr::DataPage);
  const std::uint32_t pgn = part(attr::PGN);
  // Example: priority 6, data page 0, PGN 0xFEF1 and source 0x17 give ((24 * 65536 + 0xFEF1) *
  // 256) + 0x17 = 0x18FEF117.
  f.identifier = ((priority * 4u + dataPage) * 65536u + pgn) * 256u + part(attr::SourceAddress);
  f.word4 = 0;
  f.flags = kTxAlways;
  if (r.flagUpper(attr::Request)) f.flags |= kTxRequest;
  if (r.flagUpper(attr::DataChange)) f.flags |= kTxDataChange;
  if (r.flagUpper(attr::OnTimer)) {
    f.flags |= kTxOnTimer;
    // The send period is stored only with OnTimer; otherwise offset 4 stays 0.
    f.word4 = u32(r.integer(attr::SendTimer, 0));
  }
  const std::int32_t bytes = r.integer(attr::NumByte, 8);
  if (bytes < 0) r.fail(attr::NumByte, "a frame cannot have a negative number of bytes");
  checkFitsField(r, attr::NumByte, bytes);
  // Exactly 8 bytes is still a single frame; 9 or more mark the entry as multi-packet.
  f.multiPacket = bytes > 8 ? 1 : 0;
  f.dataOffset = static_cast<std::uint32_t>(dataOffset);
  f.startByte = 0;
  f.byteCount = u32(bytes);
  dataOffset += bytes;
  return f;
}

const EntryLayout<FrameEntry>& frameLayout() {
  using F = FrameEntry;
  using enum FieldShown;
  // Offsets 18 to 27 and 31 have no field, so packing leaves them at the buffer's fill.
  static const EntryLayout<F> layout(
      kFrameEntrySize,
      {
          {{0, 4, "identifier", Hex, explainJ1939Identifier}, &F::identifier},
          {{4, 4, "send period (ms), transmit"}, &F::word4},
          {{8, 4, "cancel time-out (ms), receive"}, &F::word8},
          {{12, 2, "data offset"}, &F::dataOffset},
          {{14, 2, "start byte"}, &F::startByte},
          {{16, 2, "bytes"}, &F::byteCount},
          {{28, 2, "multi-packet / transport protocol"}, &F::multiPacket},
          {{30, 1, "flags (1 always, 0x10 on timer, 0x20 data change, 0x40 on request)", Hex}, &F::flags},
      });
  return layout;
}

}  // namespace tessaro::j1939_frames
