/*
 * Describes the byte layout of the PROFIBUS gateway's parameter block and transmit slot as
 * EntryLayout tables. Each entry maps a byte offset, width, label and display mode to a record
 * member. Each function builds its table once, as a function-local static, and returns it by
 * reference. Offsets that no entry names are not described here; in the block these are 12..27,
 * 36..39 and 52..155. In the transmit slot they are bytes 5..7, 12..15 and everything from 20.
 */
#include "compiler/profibus_layout.hpp"

namespace tessaro::profibus {

const EntryLayout<ParameterBlock>& parameterLayout() {
  using P = ParameterBlock;
  using enum FieldShown;
  // The last field, the checksum at 2044 with width 4, ends exactly at the 2048-byte block size.
  // That lets a summing packer locate it as the field after every other byte.
  static const EntryLayout<P> layout(kParameterBlockSize,
                                     {
                                         {{kBitRate, 4, "J1939 bit rate"}, &P::bitRate},
                                         {{kBitRateCopy, 4, "J1939 bit rate, second copy"}, &P::bitRateCopy},
                                         {{kFixed9600, 4, "9600 (fixed)"}, &P::fixed9600},
                                         {{kFixed1000, 4, "1000 (fixed)"}, &P::fixed1000},
                                         {{kFixed100, 4, "100 (fixed)"}, &P::fixed100},
                                         {{kStationAddress, 4, "PROFIBUS station address"}, &P::station},
                                         {{kInputLength, 4, "PROFIBUS input data length"}, &P::inputLength},
                                         {{kOutputLength, 4, "PROFIBUS output data length"}, &P::outputLength},
                                         {{kModulePerFrame, 4, "one module per frame"}, &P::modulePerFrame},
                                         {{kSendJ1939, 4, "J1939 frames sent from PROFIBUS"}, &P::sendJ1939},
                                         {{kTimeout, 4, "J1939 time-out, ms"}, &P::timeoutMs},
                                         {{kFlags, 4, "flags (1 peer-to-peer, 2 filter FECA)", Hex}, &P::flags},
                                         {{kDeviceId, 4, "J1939 device address"}, &P::deviceId},
                                         {{kFecaTime, 4, "FECA filter time"}, &P::fecaTime},
                                         {{kReceiveCount, 4, "receive frames"}, &P::receiveCount},
                                         {{kTransmitCount, 4, "transmit frames"}, &P::transmitCount},
                                         {{kReceiveAddress, 4, "receive slots address", Hex}, &P::receiveAddress},
                                         {{kTransmitAddress, 4, "transmit slots address", Hex}, &P::transmitAddress},
                                         {{kChecksumOffset, 4, "checksum"}, &P::checksum},
                                     });
  return layout;
}

const EntryLayout<TransmitSlot>& transmitSlotLayout() {
  using T = TransmitSlot;
  using enum FieldShown;
  // The layout spans 20 bytes of the 32-byte kSlotSize slot. The flags take one byte of a u32
  // member, and the byte count and data offset take two bytes each.
  static const EntryLayout<T> layout(20, {
                                             {{0, 4, "identifier", Hex}, &T::identifier},
                                             {{4, 1, "flags (1 on request, 2 on change, 4 timer)", Hex}, &T::flags},
                                             {{8, 2, "byte count"}, &T::byteCount},
                                             {{10, 2, "data offset"}, &T::dataOffset},
                                             {{16, 4, "timer, ms"}, &T::timerMs},
                                         });
  return layout;
}

}  // namespace tessaro::profibus
