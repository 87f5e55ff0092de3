#pragma once
// The converter's ASCII command language and the way boot-loader commands
// travel in CAN frames. Pure text functions: no port, no clock.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::canupdate {

// CAN identifiers of the boot protocol.
inline constexpr std::uint32_t kWakeUpId = 0x2FFFFFFF;
inline constexpr std::uint32_t kBootReplyId = 0x220559FF;  // boot request out, every reply in
inline constexpr std::uint32_t kBootRequestId = 0x220559FF;
inline constexpr std::uint32_t kDataFrameBaseId = 0x22055000;
inline constexpr std::uint32_t kClosingFrameId = 0x220559FE;
inline constexpr std::string_view kBootRequestData = "424F4F54424F4F54";
inline constexpr std::string_view kZeroData = "0000000000000000";

// Device memory map.
inline constexpr std::uint32_t kFirmwareAddress = 0x8000;
inline constexpr std::uint32_t kBank1Address = 0x68000;  // also the project record
inline constexpr std::uint32_t kBank2Address = 0x50000;
inline constexpr std::uint32_t kCheckRecordAddress = 0x78100;

// Address of memory section 0 (firmware), 1 (bank 1) or 2 (bank 2).
std::optional<std::uint32_t> sectionAddress(int section);
// Where a section ends: the firmware runs up to bank 2, bank 2 up to bank 1,
// bank 1 up to 0x78000 (below the check record). A file larger than its
// section would overwrite the next one.
std::optional<std::uint32_t> sectionEnd(int section);
// "firmware", "bank 1", "bank 2".
const char* sectionName(int section);
// For a file of `size` bytes that does not fit its section: "N bytes; the
// firmware section of the device holds at most M bytes (0x008000 up to
// 0x050000)". nullopt when it fits.
std::optional<std::string> sectionOverflow(int section, std::uint64_t size);

// Boot-loader command codes.
inline constexpr int kCmdWrite = 0x02;
inline constexpr int kCmdRead = 0x03;
inline constexpr int kCmdWriteInternal = 0x0B;
inline constexpr int kCmdGoToApp = 0x41;
inline constexpr int kCmdStatus = 0x50;

inline constexpr std::uint32_t kBootLoaderBitRate = 1000000;

// CAN bit rate of an index 1..11 (5 kbit/s .. 1 Mbit/s); any other index
// (0 = search included) counts as 250 kbit/s.
std::uint32_t bitRateOfIndex(int index);

// --- converter command lines (without the CR LF) ---
std::string lineDisableBinMode();
std::string lineDisableInfoMessage();
std::string lineBaudrateCan(std::uint32_t bitRate);  // BAUDRATE_CAN=0003D090
std::string lineEnableCanRxTx();
std::string lineMappa29();
std::string lineMappa11();
std::string lineSendPacket(std::uint32_t id, std::string_view data16);

std::string hex(std::uint32_t value, int digits);  // uppercase, zero padded, low digits kept

// --- boot command text ---
// "00" + address (6) + command (2) + count (4): 14 characters.
std::string commandText(int memoryType, std::uint32_t address, int command, int count);
// The same header followed by the data bytes and their XOR: 2*n + 16 characters.
std::string writeCommandText(int memoryType, std::uint32_t address, int command, const std::uint8_t* data, int count);

struct Frame {
  std::uint32_t id;
  std::string data;  // 16 hex digits
};

// 8 characters -> the 16 hex digits the converter sends (c3 c2 c1 c0 c7 c6 c5 c4).
std::string packChars(std::string_view eight);
// 16 hex digits of a received frame -> the 8 characters c0..c7; nullopt when
// the text is not 16 hex digits.
std::optional<std::string> unpackChars(std::string_view data16);

// The data frames of a command text (missing characters are "0").
std::vector<Frame> dataFrames(std::string_view command);
// The closing frame: hundreds, tens, units of the character count, then "00000".
Frame closingFrame(int characterCount);

// --- converter reports ---
struct Report {
  std::string id;    // as received; a full identifier is 8 hex digits
  std::string data;  // the hex digits after the separator, at most 16
  bool fromBootLoader() const;
  bool complete() const { return data.size() == 16; }
};

// Every "PR=" report in a chunk of received text, in order; anything else is skipped.
std::vector<Report> parseReports(std::string_view text);

// Reply of a read command: `count` bytes from the boot loader's frames.
// Frames of other identifiers are skipped; a short or non-hex frame, frames
// that run out before `count` bytes, or more boot-loader frames than `count`
// bytes fill (late frames of an earlier reply mixed in), fail.
std::optional<std::vector<std::uint8_t>> decodeReadReply(std::string_view text, int count);
// Reply of a write command: exactly one boot-loader frame, whose 8 characters
// contain "O.K." (a second one is a late reply to an earlier command).
bool decodeWriteReply(std::string_view text);
// Reply of the status query: at least two reports, the second from the boot loader.
bool decodeStatusReply(std::string_view text);

// --- replies the boot loader sends (used by the simulator and the tests) ---
std::string reportText(const Frame& f);  // "PR=<id>:<data>\r\n"
std::vector<Frame> readReplyFrames(const std::uint8_t* data, int count);
Frame textFrame(std::string_view eight);  // 8 characters as one reply frame

}  // namespace tessaro::canupdate
