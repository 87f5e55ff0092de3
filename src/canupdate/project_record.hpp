#pragma once
// The 16-byte project record at the start of bank 1 (CAN 0 bit rate, CAN 1
// bit rate, board identifier, 0) as the manual window edits it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::canupdate {

// "5000" ... "1000000": the items of the bit-rate lists.
const std::vector<std::string>& bitRateTexts();
// "5 Kbit/s" ... "1 Mbit/s" for the CAN indices 1..11 (`STR_Baudrate`); empty otherwise.
std::string_view STR_Baudrate(int index);

// The record from the texts of the two bit-rate lists and the board
// identifier (decimal, or hexadecimal after "0x" or "$"); nullopt when a text
// is not a number.
std::optional<std::array<std::uint8_t, 16>> buildProjectRecord(std::string_view bitRate0, std::string_view bitRate1,
                                                               std::string_view boardId);

struct ProjectRecordView {
  int bitRate0Item = -1;  // index into bitRateTexts(), -1 when the value is none of them
  int bitRate1Item = -1;
  std::string boardId;  // "0x" + at least two uppercase hex digits
  std::string message;  // "Project readed correctly" or "Project error - ..."
};
ProjectRecordView decodeProjectRecord(const std::array<std::uint8_t, 16>& record);

}  // namespace tessaro::canupdate
