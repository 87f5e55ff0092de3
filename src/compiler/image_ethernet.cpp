#include "compiler/image_ethernet.hpp"

#include <algorithm>
#include <array>

#include "common/byte_writer.hpp"
#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/ethernet_layout.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::ethernet {

namespace {

std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The settings element names of image A, product type 3 / product type 9.
struct SettingNames {
  const char* bitRate;
  const char* timeout;
  const char* peerToPeer;
  std::array<const char*, 4> ip, mask, gateway;
  const char* gatewayOn;
  const char* port;
};
const SettingNames kType3Names = {"J1939_BAUDRATE",
                                  "J1939_TIMEOUT",
                                  "J1939_PEER_TO_PEER",
                                  {"ETHERNET_IP1", "ETHERNET_IP2", "ETHERNET_IP3", "ETHERNET_IP4"},
                                  {"ETHERNET_SM1", "ETHERNET_SM2", "ETHERNET_SM3", "ETHERNET_SM4"},
                                  {"ETHERNET_GAT1", "ETHERNET_GAT2", "ETHERNET_GAT3", "ETHERNET_GAT4"},
                                  "ETHERNET_EN_GAT",
                                  "ETHERNET_Port"};
const SettingNames kType9Names = {"BaudRateCAN",
                                  "TimeOut_Data",
                                  "Peer_to_Peer",
                                  {"IP1", "IP2", "IP3", "IP4"},
                                  {"SN1", "SN2", "SN3", "SN4"},
                                  {"GAT1", "GAT2", "GAT3", "GAT4"},
                                  "Enable_GAT",
                                  "PORT"};

struct ParameterBlock {
  std::uint32_t bitRate = 250000;
  std::uint32_t timeoutMs = 0;
  std::uint32_t flags = 0;
  std::uint32_t deviceId = 1;
  std::array<std::uint8_t, 4> ip{192, 168, 0, 10};
  std::array<std::uint8_t, 4> mask{255, 255, 255, 0};
  std::array<std::uint8_t, 4> gateway{255, 255, 255, 255};
  std::uint16_t port = 10001;
};

ParameterBlock readParameters(const ProjectSource& project, ProductType type) {
  ParameterBlock p;
  const SettingsFile s = SettingsFile::open(project, projectFileName(type, ProjectFile::ParGen));
  if (!s.present()) return p;
  const SettingNames& n = type == 9 ? kType9Names : kType3Names;
  p.bitRate = j1939BitRate(s.integer(n.bitRate, 5), type);
  p.timeoutMs = u32(s.integer(n.timeout, 5)) * 1000u;
  p.flags = s.text(n.peerToPeer) == "1" ? 1u : 0u;
  p.deviceId = u32(s.integer("J1939_Device_ID", 1));
  const std::array<std::int32_t, 4> ip{192, 168, 0, 10}, mask{255, 255, 255, 0}, gateway{192, 168, 0, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    p.ip[i] = static_cast<std::uint8_t>(s.integer(n.ip[i], ip[i]));
    p.mask[i] = static_cast<std::uint8_t>(s.integer(n.mask[i], mask[i]));
    p.gateway[i] = static_cast<std::uint8_t>(s.integer(n.gateway[i], gateway[i]));
  }
  if (s.text(n.gatewayOn) != "1") p.gateway = {255, 255, 255, 255};
  p.port = static_cast<std::uint16_t>(s.integer(n.port, 502));
  return p;
}

}  // namespace

std::vector<std::uint8_t> buildImageA(const ProjectSource& project, ProductType type) {
  const ParameterBlock p = readParameters(project, type);
  const TableFile table = TableFile::open(project, projectFileName(type, ProjectFile::J1939Receive));
  const ReceiveSlots rx = readReceiveSlots(table, type, kMaxFrames);

  ByteWriter b(kParameterBlockSize + kReceiveSlotSize * rx.slots.size());
  b.u32(kBitRate, p.bitRate);
  b.u32(kBitRateCopy, p.bitRate);
  b.u32(kFixed9600, 9600);
  b.u32(kFixed1, 1);
  b.u32(kFixed1000, 1000);
  for (std::size_t i = 0; i < 4; ++i) {
    b.u8(kIpAddress + i, p.ip[i]);
    b.u8(kSubnetMask + i, p.mask[i]);
    b.u8(kGateway + i, p.gateway[i]);
  }
  b.u16(kFixed10000, 10000);
  b.u16(kPort, p.port);
  b.u16(kPortCopy, p.port);
  b.u32(kFixed9600b, 9600);
  b.u32(kReceiveCount, static_cast<std::uint32_t>(rx.slots.size()));
  b.u32(kReceiveAddress, kSlotsAddress);
  b.u32(kReceiveBytes, rx.dataBytes);
  b.u32(kFlags, p.flags);
  b.u32(kTimeout, p.timeoutMs);
  b.u32(kDeviceId, p.deviceId);
  b.u32(kChecksumOffset, b.byteSum(0, kChecksumOffset));
  for (std::size_t i = 0; i < rx.slots.size(); ++i)
    receiveSlotLayout().pack(b, kParameterBlockSize + kReceiveSlotSize * i, rx.slots[i]);
  return b.take();
}

std::vector<std::uint8_t> buildImageB(const ProjectSource& project) {
  constexpr ProductType kType = 9;
  struct Record {
    std::uint8_t dataPage, sourceAddress, multiFrame;
    std::uint16_t pgn, startByte, byteCount, dataOffset;
  };
  std::vector<Record> records;
  std::vector<std::uint32_t> identifiers;
  std::array<std::uint8_t, kDeleteBitmapSize> deleted{};
  std::int64_t dataOffset = 0;

  const TableFile table = TableFile::open(project, projectFileName(kType, ProjectFile::J1939Receive));
  for (const RowFields& r : table.rows()) {
    if (records.size() >= kMaxFrames)
      r.fail("", "the receive table holds at most " + std::to_string(kMaxFrames) + " frames");
    const std::int32_t dataPage = r.strictInteger(attr::DataPage);
    const std::int32_t pgn = r.strictInteger(attr::PGN);
    const std::int32_t source = r.strictInteger(attr::ID_DEV);
    identifiers.push_back(u32(dataPage) * 16777216u + u32(pgn) * 256u + u32(source));
    Record rec{static_cast<std::uint8_t>(dataPage),
               static_cast<std::uint8_t>(source),
               0,
               static_cast<std::uint16_t>(pgn),
               0,
               0,
               0};
    std::int64_t count = 8;
    if (r.flagUpper(attr::MultiFrame)) {
      const std::int32_t start = r.strictInteger(attr::StartByte);
      const std::int32_t bytes = r.strictInteger(attr::NByte);
      if (start < 0 || start > 0xFFFF)
        r.fail(attr::StartByte,
               std::to_string(start) + " does not fit the 16-bit field of the frame record (0 to 65535)");
      if (bytes < 0 || bytes > 0xFFFF)
        r.fail(attr::NByte, std::to_string(bytes) + " does not fit the 16-bit field of the frame record (0 to 65535)");
      rec.multiFrame = 1;
      rec.startByte = static_cast<std::uint16_t>(start);
      rec.byteCount = static_cast<std::uint16_t>(bytes);
      count = bytes;
    }
    if (dataOffset > 0xFFFF)
      r.fail("", "the frames before this row hold " + std::to_string(dataOffset) +
                     " data bytes; a frame record's data offset reaches at most 65535");
    rec.dataOffset = static_cast<std::uint16_t>(dataOffset);
    if (r.flagUpper(attr::Delete)) deleted[records.size() / 8] |= static_cast<std::uint8_t>(1u << (records.size() % 8));
    dataOffset += count;
    records.push_back(rec);
  }

  std::vector<std::uint8_t> out;
  auto put = [&out](std::uint32_t v, unsigned width) {
    for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(static_cast<std::uint32_t>(kRecordsOffset), 4);
  put(0, 4);  // the settings offset, once known
  for (const Record& rec : records) {
    put(rec.dataPage, 1);
    put(rec.pgn, 2);
    put(rec.sourceAddress, 1);
    put(rec.multiFrame, 1);
    put(rec.startByte, 2);
    put(rec.byteCount, 2);
    put(rec.dataOffset, 2);
  }
  const std::uint32_t settingsAt = static_cast<std::uint32_t>(out.size());
  for (unsigned i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(settingsAt >> (8 * i));

  const SettingsFile s = SettingsFile::open(project, projectFileName(kType, ProjectFile::ParGen));
  if (!s.present()) return out;
  auto setting = [&s](const char* element) { return u32(s.strictInteger(element)); };
  put(setting("BaudRateCAN") + 1u, 1);
  put(setting("TimeOut_Data"), 1);
  const std::uint32_t peerToPeer = setting("Peer_to_Peer");
  put(peerToPeer, 1);
  put(setting("Filter_FECA"), 1);
  put(setting("TimeOut_FECA"), 2);
  for (const char* e : {"IP1", "IP2", "IP3", "IP4", "SN1", "SN2", "SN3", "SN4"}) put(setting(e), 1);
  put(setting("PORT"), 2);
  put(setting("Protocol"), 1);
  if (dataOffset > 0xFFFF)
    throw BuildError(table.name(), 0, "",
                     "the receive frames hold " + std::to_string(dataOffset) +
                         " data bytes; the settings section counts at most 65535");
  put(static_cast<std::uint32_t>(records.size()), 2);
  put(static_cast<std::uint32_t>(dataOffset), 2);
  out.insert(out.end(), deleted.begin(), deleted.end());
  if (peerToPeer == 1)
    for (std::uint32_t& id : identifiers) id &= ~0xFFu;
  std::sort(identifiers.begin(), identifiers.end());
  for (std::uint32_t id : identifiers) put(id, 4);
  return out;
}

BankSet buildType3(const ProjectSource& project) { return {{bankFilesOf(3).at(0), buildImageA(project, 3)}}; }

BankSet buildType9(const ProjectSource& project) {
  // Image B first: its strict fields stop the build before anything else is made.
  std::vector<std::uint8_t> imageB = buildImageB(project);
  const std::vector<std::string> names = bankFilesOf(9);  // bank_k.bin (image A), bank.bin (image B)
  return {{names.at(0), buildImageA(project, 9)}, {names.at(1), std::move(imageB)}};
}

}  // namespace tessaro::ethernet
