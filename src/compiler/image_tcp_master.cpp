/*
 * Builds the two bank files of product type 2 from a project's settings file, its J1939 receive
 * and transmit frame tables, its Modbus read, DM1 read and write request tables, and its DM1 alarm
 * table. buildImage fills a single Image, reading the settings first: the peer-to-peer flag and
 * the J1939 time-out shape the receive frames, and the DM1 flag decides whether the DM1 request
 * and alarm tables are read at all. packBank1 then writes the parameter block, its checksum and
 * the requests. packBank2 writes every frame slot and the alarms. A table beyond its slot count
 * throws BuildError before anything is packed.
 */
#include "compiler/image_tcp_master.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_writer.hpp"
#include "common/text.hpp"
#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/j1939_frame_entries.hpp"
#include "compiler/summed_block.hpp"
#include "compiler/table_reader.hpp"
#include "compiler/tcp_master_layout.hpp"
#include "shell/catalogue.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::tcp_master {

namespace {

using j1939_frames::FrameEntry;

// Keeps the bits unchanged, so -1 becomes 0xFFFFFFFF.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Division and remainder rounding down, also for negative values.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// The result takes the sign of b: floorMod(-3, 8) = -3 - 8*floorDiv(-3, 8) = -3 - 8*(-1) = 5.
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - b * floorDiv(a, b); }

// When the settings file is absent, these initial values are returned as they stand: the bit rate
// is 250000, and addresses, port, time-outs and flags are all zero.
struct Settings {
  std::uint32_t j1939BitRate = 250000;
  std::uint32_t deviceId = 0;
  std::uint32_t modbusTimeout = 0;
  std::uint32_t cyclicDelay = 0;
  std::array<std::uint8_t, 4> ownIp{}, subnetMask{}, gateway{};
  std::uint16_t port = 0;
  // Holds kFlagPeerToPeer and kFlagSendDm1, and is packed unchanged as the parameter block's J1939
  // flags.
  std::uint32_t flags = 0;
  std::uint32_t stopSendFails = 0;
  std::uint32_t j1939TimeoutMs = 0;  // the receive frames' cancel time-out
  bool sendDm1() const { return flags & kFlagSendDm1; }
};

struct Image {
  Settings settings;
  // The number of requests that came from the read table. Those requests come first in `requests`,
  // so this count marks where the reads end.
  std::uint32_t readCount = 0;
  std::vector<RequestEntry> requests;  // read, DM1 read, write
  std::vector<FrameEntry> receive, transmit;
  std::vector<AlarmEntry> alarms;
};

std::string fileName(ProjectFile f) { return projectFileName(kProductType, f); }

Settings readSettings(const ProjectSource& project) {
  Settings s;
  const SettingsFile f = SettingsFile::open(project, fileName(ProjectFile::ParGen));
  // The defaults further down, such as port 502, apply only when the file exists but lacks the
  // key.
  if (!f.present()) return s;
  // Reads the keys prefix1 to prefix4, each defaulting to its own octet, and keeps only the low
  // byte of each value, so 300 is stored as 44.
  auto octets = [&f](const char* prefix, std::array<std::uint8_t, 4> defaults) {
    std::array<std::uint8_t, 4> out{};
    for (std::size_t i = 0; i < 4; ++i)
      out[i] = static_cast<std::uint8_t>(f.integer((prefix + std::to_string(i + 1)).c_str(), defaults[i]));
    return out;
  };
  // The stored integer, 5 by default, is a code that j1939BitRate translates for this product, not
  // the bit rate itself.
  s.j1939BitRate = j1939BitRate(f.integer("J1939_BAUDRATE", 5), kProductType);
  s.deviceId = u32(f.integer("J1939_Device_ID", 1));
  s.modbusTimeout = u32(f.integer("MODBUS_TCP_MASTER_TimeOut", 1000));
  s.cyclicDelay = u32(f.integer("MODBUS_TCP_MASTER_CyclicDelay", 100));
  s.ownIp = octets("MODBUS_TCP_MASTER_IP", {192, 168, 0, 10});
  s.subnetMask = octets("MODBUS_TCP_MASTER_SM", {255, 255, 255, 0});
  s.gateway = f.text("MODBUS_TCP_MASTER_EN_GAT") == "1" ? octets("MODBUS_TCP_MASTER_GAT", {192, 168, 0, 1})
                                                        : std::array<std::uint8_t, 4>{255, 255, 255, 255};
  s.port = static_cast<std::uint16_t>(f.integer("MODBUS_TCP_MASTER_Port", 502));
  if (f.text("J1939_PEER_TO_PEER") == "1") s.flags |= kFlagPeerToPeer;
  if (f.text("J1939_Send_DM1") == "1") s.flags |= kFlagSendDm1;
  // The fail count is looked at only when stopping is enabled. A missing J1939_SSF_Num_Fails then
  // gives 0.
  if (f.text("J1939_Stop_Send_Frames") == "1") {
    const auto fails = f.text("J1939_SSF_Num_Fails");
    s.stopSendFails = fails ? u32(Text_To_Int(*fails, 1)) : 0u;
  }
  // The setting is in seconds: the default 5 becomes 5000 ms.
  s.j1939TimeoutMs = u32(f.integer("J1939_TIMEOUT", 5)) * 1000u;
  return s;
}

// A table whose rows do not fit the device's table is refused as a whole,
// naming the row that would not fit.
void checkCapacity(const TableFile& table, std::size_t rows, std::size_t capacity, const char* what, const char* unit) {
  // Exactly `capacity` rows are accepted. The error names row capacity + 1, for example row 513 of
  // a 512-slot frame table.
  if (rows <= capacity) return;
  throw BuildError(table.name(), static_cast<int>(capacity) + 1, "",
                   std::string("the ") + what + " table holds at most " + std::to_string(capacity) + " " + unit + "; " +
                       table.name() + " has " + std::to_string(rows));
}

std::vector<FrameEntry> readReceiveFrames(const ProjectSource& project, const Settings& s) {
  const TableFile table = TableFile::open(project, fileName(ProjectFile::J1939Receive));
  const std::vector<RowFields> rows = table.rows();
  checkCapacity(table, rows.size(), kFrameSlots, "receive frame", "frames");
  std::vector<FrameEntry> frames;
  // The data offset runs across the rows, so each frame's data follow the previous frame's.
  frames.reserve(rows.size());
  std::int64_t dataOffset = 0;
  for (const RowFields& r : rows) {
    FrameEntry f = j1939_frames::receiveFrame(r, s.flags & kFlagPeerToPeer, s.j1939TimeoutMs, dataOffset);
    // A FrameEntry starts with 0xFFFFFFFF at offset 4; this image stores 0 there for receive
    // frames instead.
    f.word4 = 0;
    frames.push_back(f);
  }
  return frames;
}

std::vector<FrameEntry> readTransmitFrames(const ProjectSource& project) {
  const TableFile table = TableFile::open(project, fileName(ProjectFile::J1939Transmit));
  const std::vector<RowFields> rows = table.rows();
  checkCapacity(table, rows.size(), kFrameSlots, "transmit frame", "frames");
  std::vector<FrameEntry> frames;
  frames.reserve(rows.size());
  std::int64_t dataOffset = 0;
  for (const RowFields& r : rows)
    frames.push_back(j1939_frames::transmitFrame(r, j1939_frames::IdentifierReading::Strict, dataOffset));
  return frames;
}

// The slave's address: four parts, the first three before each dot and the
// last the rest, each an integer kept to its byte.
std::uint32_t ipAddress(const RowFields& r) {
  const std::string text = r.text(attr::IP_Address);
  std::string_view rest = text;
  std::uint32_t ip = 0;
  for (int part = 0; part < 4; ++part) {
    std::string_view piece = rest;
    if (part < 3) {
      const std::size_t dot = rest.find('.');
      if (dot == std::string_view::npos)
        r.fail(attr::IP_Address, quotedForMessage(text) + " is not an IP address of four parts");
      piece = rest.substr(0, dot);
      rest.remove_prefix(dot + 1);
    }
    const auto v = textToIntStrict(trimView(piece));
    if (!v) r.fail(attr::IP_Address, quotedForMessage(text) + " is not an IP address of four numbers");
    ip = ip << 8 | (static_cast<std::uint32_t>(*v) & 0xFFu);
  }
  return ip;
}

enum class RequestKind { Read, Dm1Read, Write };

// A write of one point uses the single-write code (5 or 6), and more points the multiple-write
// code (15 or 16). Write types other than coils and holding registers, and any unknown type, give
// 0.
std::uint32_t functionCode(RequestKind kind, const std::string& type, std::int32_t points) {
  if (kind == RequestKind::Write) {
    if (type == "COIL STATUS") return points == 1 ? 5 : 15;
    if (type == "HOLDING REGISTER") return points == 1 ? 6 : 16;
    return 0;
  }
  if (type == "COIL STATUS") return 1;
  if (type == "INPUT STATUS") return 2;
  if (type == "HOLDING REGISTER") return 3;
  if (type == "INPUT REGISTER") return 4;
  return 0;
}

// Covers coil and discrete-input reads and coil writes; every other code, 0 included, counts as
// register data.
bool readsOrWritesBits(std::uint32_t function) {
  return function == 1 || function == 2 || function == 5 || function == 15;
}

RequestEntry readRequest(const RowFields& r, RequestKind kind) {
  RequestEntry q;
  q.ip = ipAddress(r);
  q.port = u32(r.integer(attr::Port, 502));
  q.slaveId = u32(r.strictInteger(attr::SlaveID));
  const std::int32_t points = r.strictInteger(attr::NPoint);
  q.points = u32(points);
  q.address = u32(r.strictInteger(attr::Address));
  // DM1 read positions are shifted by the same kDm1PositionBase that alarm positions get.
  q.position = u32(r.strictInteger(attr::Position)) + (kind == RequestKind::Dm1Read ? kDm1PositionBase : 0u);
  q.function = functionCode(kind, toUpperAscii(r.text(attr::Type)), points);
  // The editors leave the Start Bit of a register request empty; only bit
  // data need it.
  const std::string startBit = r.text(attr::StartBit);
  const bool present = r.has(attr::StartBit);
  // A blank Start Bit is accepted only when the attribute is present and the function is not a bit
  // function. In every other case the value must be a strict integer.
  q.startBit =
      !readsOrWritesBits(q.function) && present && isBlank(startBit) ? 0u : u32(r.strictInteger(attr::StartBit));
  q.pollTime = u32(r.strictInteger(attr::PollTime));
  q.maxError = u32(r.strictInteger(attr::MaxError));
  if (kind != RequestKind::Write) {
    const std::int64_t n = points;
    // Bit reads take whole bytes: 10 coils give (10 + 7) / 8 = 2 bytes. Register reads take two
    // bytes per point: 10 registers give 20. Write requests keep the entry's initial dataBytes.
    q.dataBytes =
        static_cast<std::uint8_t>(q.function == 1 || q.function == 2 ? floorDiv(n + 7, 8) : floorMod(n, 256) * 2);
  }
  // OnChange is honoured only for write requests; Swap applies to every kind.
  if (kind == RequestKind::Write && r.flagUpper(attr::OnChange)) q.flags |= kReqOnChange;
  if (r.flagUpper(attr::Swap)) q.flags |= kReqSwap;
  return q;
}

void readRequests(const ProjectSource& project, Image& img) {
  struct Source {
    TableFile table;
    RequestKind kind;
  };
  std::vector<Source> sources;
  // The order read, DM1 read, write sets the order in `requests` and lets readCount mark the end
  // of the reads.
  sources.push_back({TableFile::open(project, fileName(ProjectFile::ModbusReadReq)), RequestKind::Read});
  if (img.settings.sendDm1())
    sources.push_back({TableFile::open(project, fileName(ProjectFile::ModbusReadReqDM1)), RequestKind::Dm1Read});
  sources.push_back({TableFile::open(project, fileName(ProjectFile::ModbusWriteReq)), RequestKind::Write});

  // The requests of all files share one table; the project is refused as a
  // whole when they do not fit, naming the first request beyond it.
  std::size_t total = 0;
  // All rows are counted before any is parsed, so an overflow is reported ahead of any field error
  // in the rows.
  for (const Source& s : sources) total += s.table.rows().size();
  if (total > kRequestSlots) {
    std::size_t before = 0;
    for (const Source& s : sources) {
      const std::size_t rows = s.table.rows().size();
      if (before + rows > kRequestSlots) {
        std::string names;
        for (const Source& n : sources) names += (names.empty() ? "" : ", ") + n.table.name();
        // Example: 900 read rows and 100 write rows make 1000 against 960 slots. The write table
        // is reached with before = 900, so its row 960 - 900 + 1 = 61 is named.
        throw BuildError(s.table.name(), static_cast<int>(kRequestSlots - before) + 1, "",
                         "the request table holds at most " + std::to_string(kRequestSlots) + " requests (" + names +
                             " together); the project has " + std::to_string(total));
      }
      before += rows;
    }
  }
  for (const Source& s : sources) {
    for (const RowFields& r : s.table.rows()) img.requests.push_back(readRequest(r, s.kind));
    // readCount is set only after the read table, which comes first, so it equals that table's row
    // count.
    if (s.kind == RequestKind::Read) img.readCount = static_cast<std::uint32_t>(img.requests.size());
  }
}

// Called only while DM1 sending is on.
std::vector<AlarmEntry> readAlarms(const ProjectSource& project) {
  const TableFile table = TableFile::open(project, fileName(ProjectFile::DefineAlarmsDM1));
  const std::vector<RowFields> rows = table.rows();
  checkCapacity(table, rows.size(), kAlarmSlots, "DM1 alarm", "alarms");
  std::vector<AlarmEntry> alarms;
  for (const RowFields& r : rows) {
    AlarmEntry a;
    a.position = u32(r.strictInteger(attr::Position)) + kDm1PositionBase;
    // The bit position defaults to 0, while every other alarm field must be a strict integer.
    a.bit = u32(r.integer(attr::Bit_Pos, 0));
    const std::int32_t spn = r.strictInteger(attr::SNP);
    const std::int32_t fmi = r.strictInteger(attr::FMI);
    const std::int32_t cm = r.strictInteger(attr::CM);
    const std::int32_t verCm = r.strictInteger(attr::Ver_CM);
    a.dtc = troubleCodeWord(spn, fmi, cm, verCm);
    // Member pointers pair each lamp attribute with its field, so the loop fills all eight lamp
    // fields the same way.
    const std::pair<const char*, std::uint32_t AlarmEntry::*> lamps[] = {
        {attr::MIL, &AlarmEntry::mil},   {attr::RSL, &AlarmEntry::rsl},   {attr::AWL, &AlarmEntry::awl},
        {attr::PL, &AlarmEntry::pl},     {attr::FMIL, &AlarmEntry::fmil}, {attr::FRSL, &AlarmEntry::frsl},
        {attr::FAWL, &AlarmEntry::fawl}, {attr::FPL, &AlarmEntry::fpl}};
    for (const auto& [name, lamp] : lamps) a.*lamp = u32(r.strictInteger(name));
    alarms.push_back(a);
  }
  return alarms;
}

// Four octets stored first octet first: the little-endian word of a.b.c.d.
std::uint32_t octetsWord(const std::array<std::uint8_t, 4>& o) {
  return o[0] | o[1] << 8 | o[2] << 16 | std::uint32_t{o[3]} << 24;
}

// The buffer is zero-filled, so request slots beyond the last request stay zero.
std::vector<std::uint8_t> packBank1(const Image& img) {
  ByteWriter b(kBank1Size, 0);
  const Settings& s = img.settings;
  ParameterBlock p;
  p.j1939BitRate = s.j1939BitRate;
  p.deviceId = s.deviceId;
  p.modbusTimeout = s.modbusTimeout;
  p.cyclicDelay = s.cyclicDelay;
  p.ownIp = octetsWord(s.ownIp);
  p.subnetMask = octetsWord(s.subnetMask);
  p.gateway = octetsWord(s.gateway);
  // The port is written to both of the block's port fields.
  p.tcpPort = p.tcpPortCopy = s.port;
  p.requestCount = static_cast<std::uint32_t>(img.requests.size());
  p.receiveCount = static_cast<std::uint32_t>(img.receive.size());
  p.transmitCount = static_cast<std::uint32_t>(img.transmit.size());
  p.j1939Flags = s.flags;
  p.alarmCount = static_cast<std::uint32_t>(img.alarms.size());
  p.stopSendFails = s.stopSendFails;
  p.readCount = img.readCount;
  parameterLayout().pack(b, 0, p);
  // The sum is computed over bytes already packed, so it must come after the parameter block is
  // written.
  packBlockSum(b, 0, checksumField(kChecksumOffset));

  for (std::size_t i = 0; i < img.requests.size(); ++i)
    requestLayout().pack(b, kRequestsOffset + i * kRequestEntrySize, img.requests[i]);
  return b.take();
}

// Every one of the kFrameSlots slots of both tables is written. Unused slots get identifier
// 0xFFFFFFFF, and unused transmit slots also get kTxAlways. Only the used alarm slots are packed;
// the rest stay zero.
std::vector<std::uint8_t> packBank2(const Image& img) {
  ByteWriter b(kBank2Size, 0);
  FrameEntry emptyReceive;
  emptyReceive.identifier = 0xFFFFFFFF;
  FrameEntry emptyTransmit = emptyReceive;
  emptyTransmit.flags = j1939_frames::kTxAlways;
  auto frames = [&b](std::size_t offset, const std::vector<FrameEntry>& list, const FrameEntry& empty) {
    for (std::size_t i = 0; i < kFrameSlots; ++i)
      j1939_frames::frameLayout().pack(b, offset + i * j1939_frames::kFrameEntrySize,
                                       i < list.size() ? list[i] : empty);
  };
  frames(kReceiveOffset, img.receive, emptyReceive);
  frames(kTransmitOffset, img.transmit, emptyTransmit);
  for (std::size_t i = 0; i < img.alarms.size(); ++i)
    alarmLayout().pack(b, kAlarmsOffset + i * kAlarmEntrySize, img.alarms[i]);
  return b.take();
}

}  // namespace

// FMI is kept to 5 bits (mod 32) and SPN bits 16 to 18 go to bits 13 to 15. Example with SPN 520
// and FMI 3: cm 0 gives 0x08020300; verCm 1 gives 0x00410380; verCm 2 gives 0x41000380. Any other
// non-zero cm sets bit 7 on the cm-0 word.
std::uint32_t troubleCodeWord(std::int32_t spn, std::int32_t fmi, std::int32_t cm, std::int32_t verCm) {
  const std::int64_t s = spn;
  const std::int64_t f = floorMod(fmi, 32);
  auto byte = [](std::int64_t v) { return static_cast<std::uint32_t>(floorMod(v, 256)); };
  const std::uint32_t common = static_cast<std::uint32_t>(f) << 8;
  const std::uint32_t cm0 = byte(s) << 24 | byte(floorDiv(s, 256)) << 16 |
                            static_cast<std::uint32_t>(floorMod(floorDiv(s, 65536), 8)) << 13 | common;
  if (cm == 0) return cm0;
  const std::uint32_t low3 = static_cast<std::uint32_t>(floorMod(s, 8)) << 13;
  if (verCm == 1) return byte(floorDiv(s, 2048)) << 24 | byte(floorDiv(s, 8)) << 16 | low3 | common | 128u;
  if (verCm == 2) return byte(floorDiv(s, 8)) << 24 | byte(floorDiv(s, 2048)) << 16 | low3 | common | 128u;
  return cm0 + 128u;
}

// The order matters: the settings decide how the frames are read and which DM1 tables are read.
// Bank names come from the catalogue entry for type 2 at indices kBank1 and kBank2.
BankSet buildImage(const ProjectSource& project) {
  Image img;
  img.settings = readSettings(project);
  img.receive = readReceiveFrames(project, img.settings);
  img.transmit = readTransmitFrames(project);
  readRequests(project, img);
  if (img.settings.sendDm1()) img.alarms = readAlarms(project);
  const ProductInfo& info = productInfoOrDefault(kProductType);
  return {{info.bankFiles[kBank1], packBank1(img)}, {info.bankFiles[kBank2], packBank2(img)}};
}

}  // namespace tessaro::tcp_master
