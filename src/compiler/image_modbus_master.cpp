/*
 * Builds the two bank images of the Modbus master gateway from its project files. buildImage fills
 * one Image in a fixed order: settings defaults, ParGen.xml, receive frames, transmit frames,
 * write requests, then read requests. Each step stores counts and bank2 addresses in the parameter
 * words that later steps add to, so the order matters. packBank1 writes the summed parameter block
 * followed by the transmit default data. packBank2 lays out the frame entries, request entries and
 * the per-request status map back to back. Capacity limits stop the build at the first row that
 * exceeds them.
 */
#include "compiler/image_modbus_master.hpp"

#include <algorithm>
#include <array>

#include "common/byte_writer.hpp"
#include "common/text.hpp"
#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/j1939_frame_entries.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler/summed_block.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::modbus_master {

namespace {

using j1939_frames::FrameEntry;

// Integers from the tables are 32-bit values; identifiers and words are
// formed from them by plain 32-bit arithmetic, as the device expects.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Beyond the packed fields, each entry keeps whether its map entries are status points and the raw
// map text, which is parsed only while packing bank2.
struct RequestEntry : RequestFields {
  bool statusPoints = false;
  std::string map;
};

struct Image {
  std::array<std::uint32_t, kParameterWords> words{};
  std::vector<FrameEntry> frames;      // receive, then transmit
  std::vector<RequestEntry> requests;  // write, then read
  // The default-data area starts as all 0xFF; only transmit rows whose value list has the right
  // length overwrite their bytes.
  std::vector<std::uint8_t> defaults = std::vector<std::uint8_t>(kDefaultsSize, 0xFF);
  // Running point total over write and read requests together; it sizes the status map.
  std::int64_t pointTotal = 0;
};

// These are the words used when ParGen.xml is absent; the receive entries start at the beginning
// of bank2.
void resetToSettingsDefaults(Image& img) {
  img.words.fill(0);
  img.words[kJ1939BitRate] = 1000000;
  img.words[kModbusBaudRate] = 9600;
  img.words[kModbusTimeout] = 1000;
  img.words[kModbusCyclicDelay] = 100;
  img.words[kReceiveAddress] = kBank2Address;
  img.words[kJ1939BitRateCopy] = 1000000;
}

void readSettings(const ProjectSource& project, Image& img) {
  SettingsFile s = SettingsFile::open(project, projectFileName(kProductType, ProjectFile::ParGen));
  if (!s.present()) return;
  auto& w = img.words;
  w[kJ1939BitRate] = j1939BitRate(s.integer("J1939_BAUDRATE", 5), kProductType);
  w[kJ1939Timeout] = u32(s.integer("J1939_TIMEOUT", 5)) * 1000u;
  w[kJ1939Flags] = s.text("J1939_PEER_TO_PEER") == "1" ? 1u : 0u;
  w[kJ1939DeviceId] = u32(s.integer("J1939_Device_ID", 1));
  w[kModbusBaudRate] = serialBaudRate(s.integer("MODBUS_MASTER_BAUDRATE", 7));
  const std::int32_t parity = s.integer("MODBUS_MASTER_PARITY", 0);
  // Setting 1 is stored as 3; other values pass unchanged, so 2 stays 2.
  w[kModbusParity] = parity == 1 ? 3u : u32(parity);  // none 0, odd 3, even 2
  w[kModbusTimeout] = u32(s.integer("MODBUS_MASTER_TimeOut", 1000));
  w[kModbusCyclicDelay] = u32(s.integer("MODBUS_MASTER_CyclicDelay", 100));
  // Setting 1 is stored as 2; any other value as 0.
  w[kModbusStopBits] = s.integer("MODBUS_MASTER_STOPBITS", 0) == 1 ? 2u : 0u;
  // The copy follows whatever the bit-rate word became, default or read.
  w[kJ1939BitRateCopy] = w[kJ1939BitRate];
}

void checkFrameCapacity(const Image& img, const RowFields& r) {
  // Receive and transmit rows both append to img.frames, so this one limit covers both tables
  // together.
  if (img.frames.size() >= kMaxFrames)
    r.fail("",
           "the frame table holds at most " + std::to_string(kMaxFrames) + " frames (receive and transmit together)");
}

void readReceiveFrames(const ProjectSource& project, Image& img) {
  // Depends on readSettings having run, since the peer-to-peer flag and timeout come from the
  // words.
  const bool peerToPeer = img.words[kJ1939Flags] & 1u;
  std::int64_t dataOffset = 0;
  std::uint32_t count = 0;
  const TableFile table = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Receive));
  for (const RowFields& r : table.rows()) {
    checkFrameCapacity(img, r);
    img.frames.push_back(j1939_frames::receiveFrame(r, peerToPeer, img.words[kJ1939Timeout], dataOffset));
    ++count;
  }
  // The dataOffset left after the last row becomes the receive byte total.
  img.words[kReceiveCount] = count;
  img.words[kReceiveBytes] = static_cast<std::uint32_t>(dataOffset);
  // Transmit entries follow receive entries: with 4 receive frames they start at kBank2Address + 4
  // * kFrameEntrySize.
  img.words[kTransmitAddress] = kBank2Address + static_cast<std::uint32_t>(kFrameEntrySize * count);
}

void readTransmitFrames(const ProjectSource& project, Image& img) {
  // Transmit data offsets restart at 0, apart from the receive ones, and index the default-data
  // area.
  std::int64_t dataOffset = 0;
  std::uint32_t count = 0;
  const TableFile table = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Transmit));
  for (const RowFields& r : table.rows()) {
    checkFrameCapacity(img, r);
    const FrameEntry f = j1939_frames::transmitFrame(r, j1939_frames::IdentifierReading::WithDefault, dataOffset);
    // The check runs after this row's frame is read, so its own bytes must fit too. That keeps the
    // copy below inside img.defaults.
    if (dataOffset > static_cast<std::int64_t>(kDefaultsSize))
      r.fail("", "the transmit frames need " + std::to_string(dataOffset) +
                     " data bytes up to this row; the default-values table holds at most " +
                     std::to_string(kDefaultsSize));
    auto values = parseDefaultValues(trimView(r.text(attr::DefaultValues)));
    // A list with any item outside 0..255, or with a length other than the frame's byte count, is
    // ignored, and those bytes stay 0xFF.
    if (values && values->size() == f.byteCount)
      std::copy(values->begin(), values->end(), img.defaults.begin() + static_cast<std::ptrdiff_t>(f.dataOffset));
    img.frames.push_back(f);
    ++count;
  }
  img.words[kTransmitCount] = count;
  img.words[kTransmitBytes] = static_cast<std::uint32_t>(dataOffset);
  // Write requests follow the transmit entries in bank2.
  img.words[kWriteAddress] = img.words[kTransmitAddress] + static_cast<std::uint32_t>(kFrameEntrySize * count);
}

std::uint8_t writeFunction(const std::string& type, std::int32_t points) {
  // One point selects the single write (6 for registers, 5 otherwise); any other count, zero
  // included, selects the multiple write (16 or 15). Every type but holding register is treated as
  // coils.
  if (type == "HOLDING REGISTER") return points == 1 ? 6 : 16;
  return points == 1 ? 5 : 15;
}

std::uint8_t readFunction(const std::string& type) {
  if (type == "COIL STATUS") return 1;
  if (type == "INPUT STATUS") return 2;
  if (type == "HOLDING REGISTER") return 3;
  // Any type not matched above gets function 4.
  return 4;
}

std::uint32_t readRequests(const ProjectSource& project, const char* file, bool write, Image& img) {
  std::uint32_t count = 0;
  const TableFile table = TableFile::open(project, file);
  for (const RowFields& r : table.rows()) {
    // img.requests is shared by the write and read calls, so the limit counts both tables.
    if (img.requests.size() >= kMaxRequests)
      r.fail("",
             "the request table holds at most " + std::to_string(kMaxRequests) + " requests (write and read together)");
    RequestEntry q;
    q.slaveId = u32(r.strictInteger(attr::SlaveID));
    q.modbusAddress = u32(r.strictInteger(attr::Address));
    const std::int32_t points = r.strictInteger(attr::NPoint);
    if (points < 0) r.fail(attr::NPoint, "a request cannot have a negative number of points");
    q.points = u32(points);
    const std::string type = toUpperAscii(r.text(attr::Type));
    q.function = write ? writeFunction(type, points) : readFunction(type);
    // Coil and discrete-input functions address bits, which changes the accepted range of their
    // map entries.
    q.statusPoints = write ? (q.function == 5 || q.function == 15) : (q.function == 1 || q.function == 2);
    q.pollTime = u32(r.strictInteger(attr::PollTime));
    if (write) {
      if (r.flagExact(attr::OnChange)) q.flags |= kReqOnChange;
      if (r.flagExact(attr::OnCMD)) q.flags |= kReqOnCmd;
    }
    q.maxError = u32(r.strictInteger(attr::MaxError));
    q.map = r.text(attr::Regs_Status_Map);

    img.pointTotal += points;
    // The size includes this row's request (+1) and its points before it is added. For example, 2
    // frames and a first request of 10 points need 2 * kFrameEntrySize + kRequestEntrySize + 10 *
    // kMapEntrySize.
    const std::size_t bank2 = kFrameEntrySize * img.frames.size() + kRequestEntrySize * (img.requests.size() + 1) +
                              kMapEntrySize * static_cast<std::size_t>(img.pointTotal);
    if (bank2 > kMaxBank2Size)
      r.fail("", "bank2.bin would need " + std::to_string(bank2) +
                     " bytes for the frame entries, request entries and status map up to this row; the "
                     "device holds at most " +
                     std::to_string(kMaxBank2Size) + " bytes of bank2.bin (from 0x50000 up to bank1.bin at 0x68000)");
    img.requests.push_back(std::move(q));
    ++count;
  }
  return count;
}

std::vector<std::uint8_t> packBank1(const Image& img) {
  // bank1 has a fixed size and is zero-filled, so unwritten bytes stay zero.
  ByteWriter b(kBank1Size, 0);
  const Layout& block = parameterLayout();
  for (std::size_t i = 0; i < kParameterWords; ++i) packField(b, 0, block[i], img.words[i]);
  // The sum is written only after all the words are in place.
  packBlockSum(b, 0, block[kChecksumField]);
  // The default data follow the block as the rows gave them: a data area, not fields.
  std::vector<std::uint8_t> bytes = b.take();
  std::copy(img.defaults.begin(), img.defaults.end(), bytes.begin() + kDefaultsOffset);
  return bytes;
}

std::vector<std::uint8_t> packBank2(const Image& img) {
  // Frame entries start at 0, request entries follow them, and the status map follows all the
  // requests.
  const std::size_t requestsAt = kFrameEntrySize * img.frames.size();
  const std::size_t mapAt = requestsAt + kRequestEntrySize * img.requests.size();
  ByteWriter b(mapAt + kMapEntrySize * static_cast<std::size_t>(img.pointTotal), 0);

  std::size_t at = 0;
  for (const FrameEntry& f : img.frames) {
    j1939_frames::frameLayout().pack(b, at, f);
    at += kFrameEntrySize;
  }

  std::size_t mapPos = mapAt;
  for (const RequestEntry& q : img.requests) {
    RequestFields packed = q;
    // Each request points at the absolute address of its first map entry; a request with 0 points
    // gets the address of the next one.
    packed.mapAddress = kBank2Address + static_cast<std::uint32_t>(mapPos);
    requestLayout().pack(b, at, packed);
    at += kRequestEntrySize;
    // parseStatusMap returns exactly q.points entries, with unfilled ones zero, so mapPos ends
    // exactly at the buffer's end.
    for (const MapPoint& p : parseStatusMap(q.map, q.points, q.statusPoints)) {
      mapLayout().pack(b, mapPos, p);
      mapPos += kMapEntrySize;
    }
  }
  return b.take();
}

}  // namespace

// Items are comma-separated and empty items are skipped, so "1,,2" gives {1, 2} and blank text
// gives an empty list. Any unparsable item or value outside 0..255 rejects the whole list.
std::optional<std::vector<std::uint8_t>> parseDefaultValues(std::string_view text) {
  std::vector<std::uint8_t> out;
  while (true) {
    const auto comma = text.find(',');
    const std::string_view item = trimView(text.substr(0, comma));
    if (!item.empty()) {
      const std::int32_t v = Text_To_Int(item, -1);
      if (v < 0 || v > 255) return std::nullopt;
      out.push_back(static_cast<std::uint8_t>(v));
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// Reads "[a,b]" pairs in order into `slots` entries that start zeroed. Parsing stops at the first
// incomplete or unparsable pair. Rejected pairs use no slot, and pairs beyond `slots` are dropped.
// For status points, "[3,1][5,9]" keeps only {3, 1}.
std::vector<MapPoint> parseStatusMap(std::string_view text, std::size_t slots, bool statusPoints) {
  std::vector<MapPoint> out(slots);
  std::size_t filled = 0;
  std::string_view s = trimView(text);
  while (!s.empty()) {
    const auto open = s.find('[');
    if (open == std::string_view::npos) break;
    const auto comma = s.find(',', open + 1);
    if (comma == std::string_view::npos) break;
    const auto close = s.find(']', comma + 1);
    if (close == std::string_view::npos) break;
    const std::int32_t a = Text_To_Int(trimView(s.substr(open + 1, comma - open - 1)), -1);
    const std::int32_t b = Text_To_Int(trimView(s.substr(comma + 1, close - comma - 1)), -1);
    s.remove_prefix(close + 1);
    // Text_To_Int's fallback is -1, so an item written as -1 also ends the parsing.
    if (a == -1 || b == -1) break;
    // a must be 0..2000; b must be a bit number 1..8 for status points and 0..2000 otherwise.
    const bool accepted = a >= 0 && a <= 2000 && (statusPoints ? b >= 1 && b <= 8 : b >= 0 && b <= 2000);
    if (accepted && filled < slots) out[filled++] = {static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)};
  }
  return out;
}

// Resetting first gives the words their defaults, and readSettings overwrites them only when
// ParGen.xml exists.
BankSet buildImage(const ProjectSource& project) {
  Image img;
  resetToSettingsDefaults(img);
  readSettings(project, img);
  readReceiveFrames(project, img);
  readTransmitFrames(project, img);
  img.words[kWriteCount] = readRequests(project, projectFileName(kProductType, ProjectFile::ModbusWriteReq), true, img);
  // Read requests follow write requests: the address advances by kRequestEntrySize per write
  // request.
  img.words[kReadAddress] =
      img.words[kWriteAddress] + static_cast<std::uint32_t>(kRequestEntrySize * img.words[kWriteCount]);
  img.words[kReadCount] = readRequests(project, projectFileName(kProductType, ProjectFile::ModbusReadReq), false, img);
  const ProductInfo& info = productInfoOrDefault(kProductType);
  return {{info.bankFiles[kBank1], packBank1(img)}, {info.bankFiles[kBank2], packBank2(img)}};
}

}  // namespace tessaro::modbus_master
