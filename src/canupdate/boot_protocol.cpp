/*
 * Builds and parses the text exchanged with the serial-to-CAN converter: its command lines,
 * boot-loader commands written as hex text, and their split into 8-character CAN frames whose
 * payload is the hex of those characters in a swapped order. Outgoing, commandText or
 * writeCommandText gives a command string, dataFrames cuts it into frames at rising identifiers
 * from kDataFrameBaseId, and closingFrame carries the command's length. Incoming, parseReports
 * pulls the "PR=" reports out of received text, and the decode functions check the boot loader's
 * frames and unpack them with unpackChars, the inverse of packChars. The section functions map
 * section numbers to address ranges for size checks.
 */
#include "canupdate/boot_protocol.hpp"

namespace tessaro::canupdate {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Value of one hex digit in either case, or -1 for any other character; isHex and the reply
// decoders test for that -1.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isHex(char c) { return hexValue(c) >= 0; }

// Only the low byte is kept, so the result is always exactly two digits.
std::string hexByte(unsigned v) { return hex(v & 0xFF, 2); }

}  // namespace

std::optional<std::uint32_t> sectionAddress(int section) {
  switch (section) {
    case 0: return kFirmwareAddress;
    case 1: return kBank1Address;
    case 2: return kBank2Address;
    default: return std::nullopt;
  }
}

std::optional<std::uint32_t> sectionEnd(int section) {
  switch (section) {
    case 0: return kBank2Address;
    case 1: return 0x78000;
    case 2: return kBank1Address;
    default: return std::nullopt;
  }
}

const char* sectionName(int section) {
  switch (section) {
    case 0: return "firmware";
    case 1: return "bank 1";
    case 2: return "bank 2";
    default: return "unknown";
  }
}

std::optional<std::string> sectionOverflow(int section, std::uint64_t size) {
  const auto start = sectionAddress(section), end = sectionEnd(section);
  // The size is compared as 64-bit, so a file over 4 GiB is still caught, and a size equal to end
  // minus start fits. Worked example for the firmware section: 0x50000 - 0x8000 = 0x48000 = 294912
  // bytes, so a 294913-byte file overflows.
  if (!start || !end || size <= *end - *start) return std::nullopt;
  return std::to_string(size) + " bytes; the " + sectionName(section) + " section of the device holds at most " +
         std::to_string(*end - *start) + " bytes (0x" + hex(*start, 6) + " up to 0x" + hex(*end, 6) + ")";
}

std::uint32_t bitRateOfIndex(int index) {
  static constexpr std::uint32_t kRates[] = {250000, 5000,   10000,  20000,  50000,  62500,
                                             100000, 125000, 250000, 500000, 800000, 1000000};
  // Index 0 and every index outside 1..11 give 250 kbit/s; index 3 gives 20000 and index 11 gives
  // 1000000.
  if (index < 1 || index > 11) return 250000;
  return kRates[index];
}

std::string hex(std::uint32_t value, int digits) {
  std::string s(static_cast<std::size_t>(digits), '0');
  // Fills from the rightmost digit, shifting 4 bits per step, so higher digits beyond `digits` are
  // dropped: hex(0x12345, 4) gives "2345".
  for (int i = digits - 1; i >= 0; --i) {
    s[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return s;
}

std::string lineDisableBinMode() { return "DISABLE BIN MODE"; }
std::string lineDisableInfoMessage() { return "DISABLE INFO MESSAGE"; }
std::string lineBaudrateCan(std::uint32_t bitRate) { return "BAUDRATE_CAN=" + hex(bitRate, 8); }
std::string lineEnableCanRxTx() { return "ENABLE CAN RXTX"; }

std::string lineMappa29() {
  std::string s = "MAPPA29=01000000";
  for (int i = 0; i < 252; ++i) s += "FF";
  return s;
}

std::string lineMappa11() {
  std::string s = "MAPPA11=";
  for (int i = 0; i < 256; ++i) s += "00";
  return s;
}

std::string lineSendPacket(std::uint32_t id, std::string_view data16) {
  // The identifier, the data and the trailing "08" are joined with no separators, so data16 must
  // already be 16 hex digits for the line to keep its layout.
  return "SEND_PACKET=" + hex(id, 8) + std::string(data16) + "08";
}

std::string commandText(int memoryType, std::uint32_t address, int command, int count) {
  // Each field is cut to its width by hex, so an address above 0xFFFFFF or a count above 0xFFFF
  // loses its high digits. Example: memory 0, address 0x8000, read (0x03), 64 bytes gives "00"
  // "008000" "03" "0040".
  return hex(static_cast<std::uint32_t>(memoryType), 2) + hex(address, 6) +
         hex(static_cast<std::uint32_t>(command), 2) + hex(static_cast<std::uint32_t>(count), 4);
}

std::string writeCommandText(int memoryType, std::uint32_t address, int command, const std::uint8_t* data, int count) {
  std::string s = commandText(memoryType, address, command, count);
  // The check byte is the XOR of all data bytes; for data 01 02 03 it is 00, appended as two more
  // digits.
  unsigned x = 0;
  for (int i = 0; i < count; ++i) {
    s += hexByte(data[i]);
    x ^= data[i];
  }
  s += hexByte(x);
  return s;
}

std::string packChars(std::string_view c) {
  // Each half of the characters is reversed: "ABCDEFGH" becomes the hex of "DCBAHGFE",
  // 4443424148474645. Positions past the end of c are padded with '0' (hex 30).
  static constexpr int kOrder[8] = {3, 2, 1, 0, 7, 6, 5, 4};
  std::string out;
  out.reserve(16);
  for (int i : kOrder) {
    char ch = static_cast<std::size_t>(i) < c.size() ? c[static_cast<std::size_t>(i)] : '0';
    out += hexByte(static_cast<unsigned char>(ch));
  }
  return out;
}

std::optional<std::string> unpackChars(std::string_view d) {
  if (d.size() != 16) return std::nullopt;
  for (char ch : d)
    if (!isHex(ch)) return std::nullopt;
  // digit pair p (0-based) holds character kOrder[p]
  static constexpr int kOrder[8] = {3, 2, 1, 0, 7, 6, 5, 4};
  std::string chars(8, '\0');
  for (int p = 0; p < 8; ++p) {
    // Both digits passed the isHex loop above, so v is always 0..255.
    int v = hexValue(d[static_cast<std::size_t>(2 * p)]) * 16 + hexValue(d[static_cast<std::size_t>(2 * p + 1)]);
    chars[static_cast<std::size_t>(kOrder[p])] = static_cast<char>(v);
  }
  return chars;
}

std::vector<Frame> dataFrames(std::string_view command) {
  std::vector<Frame> frames;
  // Rounds up: a 14-character status command gives 2 frames, the second holding 6 characters and
  // two '0' pads.
  const std::size_t n = (command.size() + 7) / 8;
  for (std::size_t k = 0; k < n; ++k) {
    std::string_view part = command.substr(8 * k, 8);
    // A frame's identifier is the base plus its character offset: 0x22055000, 0x22055008, and so
    // on.
    frames.push_back({kDataFrameBaseId + static_cast<std::uint32_t>(8 * k), packChars(part)});
  }
  return frames;
}

Frame closingFrame(int characterCount) {
  std::string chars;
  // Only the three lowest decimal digits are sent: a 14-character command gives "014" followed by
  // "00000".
  chars += static_cast<char>('0' + (characterCount / 100) % 10);
  chars += static_cast<char>('0' + (characterCount / 10) % 10);
  chars += static_cast<char>('0' + characterCount % 10);
  chars += "00000";
  return {kClosingFrameId, packChars(chars)};
}

// Compares the id text, which parseReports has uppercased, with the 8-digit form of kBootReplyId;
// a shorter id never matches.
bool Report::fromBootLoader() const { return id == hex(kBootReplyId, 8); }

std::vector<Report> parseReports(std::string_view text) {
  std::vector<Report> reports;
  // After each "PR=", the id takes up to 8 hex digits, one separator character of any kind is
  // skipped, and up to 16 hex digits form the data. A cut-short report keeps what it got, so the
  // decoders must check lengths. The next search starts 3 past this "PR=".
  std::size_t pos = text.find("PR=");
  while (pos != std::string_view::npos) {
    Report r;
    std::size_t i = pos + 3;
    while (i < text.size() && r.id.size() < 8 && isHex(text[i])) r.id += text[i++];
    if (r.id.size() == 8 && i < text.size()) {
      ++i;  // separator
      while (i < text.size() && r.data.size() < 16 && isHex(text[i])) r.data += text[i++];
    }
    for (char& ch : r.id)
      if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
    reports.push_back(std::move(r));
    pos = text.find("PR=", pos + 3);
  }
  return reports;
}

// The replies carry no address: a late frame of an earlier reply that lands
// in this one cannot be told apart by its content. A reply is therefore only
// taken when it holds exactly the boot-loader frames its command gives;
// anything more or less fails it, and the block is sent again.
std::optional<std::vector<std::uint8_t>> decodeReadReply(std::string_view text, int count) {
  std::vector<std::uint8_t> bytes;
  // A zero or negative count expects nothing and returns an empty vector without looking at the
  // text.
  if (count <= 0) return bytes;
  for (const Report& r : parseReports(text)) {
    if (!r.fromBootLoader()) continue;
    // Checked before decoding, so once count bytes are filled, any further boot-loader frame fails
    // the reply.
    if (static_cast<int>(bytes.size()) >= count) return std::nullopt;  // more frames than the reply has
    auto chars = unpackChars(r.data);
    if (!chars) return std::nullopt;  // short or damaged frame
    // A frame's 8 characters are themselves 4 hex-digit pairs, so each frame carries 4 bytes. A
    // 6-byte read takes 2 frames, and the 2 surplus bytes of the second are not pushed.
    for (int b = 0; b < 4; ++b) {
      int hi = hexValue((*chars)[static_cast<std::size_t>(2 * b)]);
      int lo = hexValue((*chars)[static_cast<std::size_t>(2 * b + 1)]);
      if (hi < 0 || lo < 0) return std::nullopt;
      if (static_cast<int>(bytes.size()) < count) bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
  }
  if (static_cast<int>(bytes.size()) != count) return std::nullopt;
  return bytes;
}

bool decodeWriteReply(std::string_view text) {
  int frames = 0;
  bool ok = false;
  for (const Report& r : parseReports(text)) {
    if (!r.fromBootLoader()) continue;
    ++frames;
    auto chars = unpackChars(r.data);
    // Only the last boot-loader frame sets ok, but the frames == 1 check makes it also the only
    // one.
    ok = chars && chars->find("O.K.") != std::string::npos;
  }
  return frames == 1 && ok;
}

bool decodeStatusReply(std::string_view text) {
  std::size_t first = text.find("PR=");
  if (first == std::string_view::npos) return false;
  std::size_t second = text.find("PR=", first + 3);
  if (second == std::string_view::npos) return false;
  // Only the identifier of the second report is checked, not its data; any later reports are
  // ignored.
  return text.substr(second + 3, 8) == hex(kBootReplyId, 8);
}

std::string reportText(const Frame& f) { return "PR=" + hex(f.id, 8) + ":" + f.data + "\r\n"; }

std::vector<Frame> readReplyFrames(const std::uint8_t* data, int count) {
  std::vector<Frame> frames;
  for (int i = 0; i < count; i += 4) {
    std::string chars;
    // Mirrors the read decoding: each byte becomes two hex characters, and four bytes make one
    // 8-character frame. The last frame is padded with "00" pairs.
    for (int b = i; b < i + 4; ++b) chars += b < count ? hexByte(data[b]) : "00";
    frames.push_back(textFrame(chars));
  }
  return frames;
}

Frame textFrame(std::string_view eight) { return {kBootReplyId, packChars(eight)}; }

}  // namespace tessaro::canupdate
