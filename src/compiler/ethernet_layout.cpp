/*
 * Builds the static layout tables for the Ethernet gateways' bank-file images. Each entry pairs an
 * offset, a width, a label and a display style with a member of a struct from the header.
 * parameterLayout covers image A's 2048-byte parameter block. headerLayout, recordLayout and
 * settingsLayout cover image B's two leading offsets, each 11-byte frame record and the 53-byte
 * settings section. The first four functions return a function-local static, built on first call
 * and shared after that; identifierListLayout builds a new Layout on every call, sized by its
 * argument.
 */
#include "compiler/ethernet_layout.hpp"

#include <string>

namespace tessaro::ethernet {

// The entries do not cover the block end to end: bytes 12..19, 24..27, 32..39, 58..59, 64..403 and
// 428..2043 have no entry. The port words and the fixed 10000 word are given width 2, although the
// struct members are 32-bit.
const EntryLayout<ParameterBlock>& parameterLayout() {
  using P = ParameterBlock;
  using enum FieldShown;
  static const EntryLayout<P> layout(kParameterBlockSize,
                                     {
                                         {{kBitRate, 4, "J1939 bit rate"}, &P::bitRate},
                                         {{kBitRateCopy, 4, "J1939 bit rate, second copy"}, &P::bitRateCopy},
                                         {{kFixed9600, 4, "9600 (fixed)"}, &P::fixed9600},
                                         {{kFixed1, 4, "1 (fixed)"}, &P::fixed1},
                                         {{kFixed1000, 4, "1000 (fixed)"}, &P::fixed1000},
                                         {{kIpAddress, 4, "IP address", Octets}, &P::ip},
                                         {{kSubnetMask, 4, "subnet mask", Octets}, &P::mask},
                                         {{kGateway, 4, "default gateway", Octets}, &P::gateway},
                                         {{kFixed10000, 2, "10000 (fixed)"}, &P::fixed10000},
                                         {{kPort, 2, "port"}, &P::port},
                                         {{kPortCopy, 2, "port, second copy"}, &P::portCopy},
                                         {{kFixed9600b, 4, "9600 (fixed)"}, &P::fixed9600b},
                                         {{kReceiveCount, 4, "receive frames"}, &P::receiveCount},
                                         {{kReceiveAddress, 4, "receive slots address", Hex}, &P::receiveAddress},
                                         {{kReceiveBytes, 4, "receive data bytes"}, &P::receiveBytes},
                                         {{kFlags, 4, "flags (1 peer-to-peer)", Hex}, &P::flags},
                                         {{kTimeout, 4, "J1939 time-out, ms"}, &P::timeoutMs},
                                         {{kDeviceId, 4, "J1939 device address"}, &P::deviceId},
                                         {{kChecksumOffset, 4, "checksum"}, &P::checksum},
                                     });
  return layout;
}

// The header is kRecordsOffset (8) bytes, exactly the two u32 offsets at 0..3 and 4..7, so the
// first frame record starts right after it.
const EntryLayout<Header>& headerLayout() {
  static const EntryLayout<Header> layout(kRecordsOffset,
                                          {
                                              {{0, 4, "first frame record offset"}, &Header::recordsOffset},
                                              {{4, 4, "settings section offset"}, &Header::settingsOffset},
                                          });
  return layout;
}

const EntryLayout<FrameRecord>& recordLayout() {
  using R = FrameRecord;
  // The widths 1+2+1+1+2+2+2 add up to kRecordSize (11), so the fields are packed with no gaps and
  // the PGN is kept to 16 bits.
  static const EntryLayout<R> layout(kRecordSize, {
                                                      {{0, 1, "data page"}, &R::dataPage},
                                                      {{1, 2, "PGN", FieldShown::Hex}, &R::pgn},
                                                      {{3, 1, "source address"}, &R::sourceAddress},
                                                      {{4, 1, "multi-frame"}, &R::multiFrame},
                                                      {{5, 2, "start byte"}, &R::startByte},
                                                      {{7, 2, "byte count"}, &R::byteCount},
                                                      {{9, 2, "data offset"}, &R::dataOffset},
                                                  });
  return layout;
}

const EntryLayout<SettingsSection>& settingsLayout() {
  using S = SettingsSection;
  using enum FieldShown;
  // The table is built by a lambda that runs once because the eight bitmap entries are generated
  // in a loop. The fixed fields take 1+1+1+1+2+4+4+2+1+2+2 = 21 bytes, which is where
  // kSetDeleteBitmap starts.
  static const EntryLayout<S> layout = [] {
    std::vector<EntryLayout<S>::Member> m = {
        {{kSetBitRate, 1, "J1939 bit-rate code + 1"}, &S::bitRateCode},
        {{kSetTimeout, 1, "J1939 time-out"}, &S::timeout},
        {{kSetPeer, 1, "peer-to-peer"}, &S::peerToPeer},
        {{kSetFilterFeca, 1, "filter FECA"}, &S::filterFeca},
        {{kSetFecaTime, 2, "FECA filter time"}, &S::fecaTime},
        {{kSetIp, 4, "IP address", Octets}, &S::ip},
        {{kSetMask, 4, "subnet mask", Octets}, &S::mask},
        {{kSetPort, 2, "port"}, &S::port},
        {{kSetProtocol, 1, "protocol (0 UDP, 1 TCP)"}, &S::protocol},
        {{kSetRecords, 2, "frame records"}, &S::records},
        {{kSetDataBytes, 2, "data bytes"}, &S::dataBytes},
    };
    // kDeleteBitmapSize / 4 gives 8 words. Word k sits at 21 + 4k, so word 7 starts at 49, covers
    // bitmap bytes 28 to 31 and ends at byte 52, the last byte of the 53-byte section.
    for (std::size_t k = 0; k < kDeleteBitmapSize / 4; ++k)
      m.push_back({{kSetDeleteBitmap + 4 * k, 4,
                    "delete bitmap, bytes " + std::to_string(4 * k) + " to " + std::to_string(4 * k + 3), Hex},
                   kDeleteBitmapWords[k]});
    return EntryLayout<S>(kSettingsSize, std::move(m));
  }();
  return layout;
}

// The offsets start at 0 and the labels at 1, so "identifier 3" is at offset 8. A count of 0 gives
// an empty list. The entries carry no member pointers, only positions and labels.
Layout identifierListLayout(std::size_t count) {
  Layout list;
  for (std::size_t i = 0; i < count; ++i)
    list.push_back({4 * i, 4, "identifier " + std::to_string(i + 1), FieldShown::Hex});
  return list;
}

}  // namespace tessaro::ethernet
