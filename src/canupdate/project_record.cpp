/*
 * Converts between the 16-byte project record and the texts the window edits. bitRateTexts
 * supplies the items of the bit-rate lists. buildProjectRecord packs the two rates and the board
 * identifier into bytes 0 to 11, least significant byte first. decodeProjectRecord reads those
 * three values back, turns each rate into its list index and formats the identifier in
 * hexadecimal. Bytes 12 to 15 stay zero when the record is built and are ignored when it is
 * decoded.
 */
#include "canupdate/project_record.hpp"

#include <algorithm>
#include <cstdio>

#include "common/text.hpp"

namespace tessaro::canupdate {

const std::vector<std::string>& bitRateTexts() {
  static const std::vector<std::string> texts = {"5000",   "10000",  "20000",  "50000",  "62500",  "100000",
                                                 "125000", "250000", "500000", "800000", "1000000"};
  return texts;
}

std::string_view STR_Baudrate(int index) {
  static constexpr std::string_view kTexts[] = {"5 Kbit/s",    "10 Kbit/s",  "20 Kbit/s",  "50 Kbit/s",
                                                "62.5 Kbit/s", "100 Kbit/s", "125 Kbit/s", "250 Kbit/s",
                                                "500 Kbit/s",  "800 Kbit/s", "1 Mbit/s"};
  // Index 0 and any index above 11 give an empty view; index 1 is the first text.
  if (index < 1 || index > 11) return {};
  return kTexts[index - 1];
}

std::optional<std::array<std::uint8_t, 16>> buildProjectRecord(std::string_view bitRate0, std::string_view bitRate1,
                                                               std::string_view boardId) {
  auto a = textToIntStrict(bitRate0);
  auto b = textToIntStrict(bitRate1);
  auto c = textToIntStrict(boardId);
  if (!a || !b || !c) return std::nullopt;
  std::array<std::uint8_t, 16> r{};
  const std::uint32_t values[3] = {static_cast<std::uint32_t>(*a), static_cast<std::uint32_t>(*b),
                                   static_cast<std::uint32_t>(*c)};
  // Byte i holds byte i%4 of value i/4, lowest byte first, so a board ID of 0x55 gives r[8]=0x55
  // and r[9..11]=0.
  for (int i = 0; i < 12; ++i)
    r[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(values[i / 4] >> (8 * (i % 4)));
  return r;
}

ProjectRecordView decodeProjectRecord(const std::array<std::uint8_t, 16>& r) {
  auto u32 = [&](int at) {
    std::uint32_t v = 0;
    // Reads from the highest byte down, so r[at] becomes the least significant byte, the reverse
    // of buildProjectRecord.
    for (int i = 3; i >= 0; --i) v = v << 8 | r[static_cast<std::size_t>(at + i)];
    return v;
  };
  auto itemOf = [](std::uint32_t rate) {
    const auto& texts = bitRateTexts();
    // A rate matches only its exact decimal text; 250000 gives item 7, and 250001 gives -1.
    auto it = std::find(texts.begin(), texts.end(), std::to_string(rate));
    return it == texts.end() ? -1 : static_cast<int>(it - texts.begin());
  };
  ProjectRecordView v;
  v.bitRate0Item = itemOf(u32(0));
  v.bitRate1Item = itemOf(u32(4));
  char id[16];
  // The 16-byte buffer holds "0x", up to eight hex digits and the terminator.
  std::snprintf(id, sizeof id, "0x%02X", static_cast<unsigned>(u32(8)));
  v.boardId = id;
  std::string errors;
  if (v.bitRate0Item < 0) errors += "Error Baud CAN 0 ";
  if (v.bitRate1Item < 0) errors += "Error Baud CAN 1 ";
  v.message = errors.empty() ? "Project readed correctly" : "Project error - " + errors;
  return v;
}

}  // namespace tessaro::canupdate
