/*
 * Builds the bank images of the J1939 / Ethernet gateways from project files. Product type 3
 * yields image A alone: a parameter block read from ParGen.xml, or the block's defaults without
 * it, packed with a checksum and followed by one slot per receive-table row. Product type 9 yields
 * image A and image B. Image B is a header pointing at frame records, one per receive row,
 * followed by a settings section and a sorted identifier list only when ParGen.xml is present.
 * Both products share the image A code, and the Product value passed in selects the project files
 * and the settings element names.
 */
#include "compiler/image_ethernet.hpp"

#include <algorithm>
#include <array>

#include "common/byte_writer.hpp"
#include "compiler/build_error.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/ethernet_layout.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/summed_block.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::ethernet {

namespace {

// Keeps the bit pattern of the signed table value, so -1 becomes 0xFFFFFFFF.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The settings element names of image A.
struct SettingNames {
  const char* bitRate;
  const char* timeout;
  const char* peerToPeer;
  std::array<const char*, 4> ip, mask, gateway;
  const char* gatewayOn;
  const char* port;
};

// What tells the two products apart: the type whose project files their
// images read and the settings element names of image A.
struct Product {
  ProductType type;
  SettingNames names;
};
const Product kType3 = {3,
                        {"J1939_BAUDRATE",
                         "J1939_TIMEOUT",
                         "J1939_PEER_TO_PEER",
                         {"ETHERNET_IP1", "ETHERNET_IP2", "ETHERNET_IP3", "ETHERNET_IP4"},
                         {"ETHERNET_SM1", "ETHERNET_SM2", "ETHERNET_SM3", "ETHERNET_SM4"},
                         {"ETHERNET_GAT1", "ETHERNET_GAT2", "ETHERNET_GAT3", "ETHERNET_GAT4"},
                         "ETHERNET_EN_GAT",
                         "ETHERNET_Port"}};
const Product kType9 = {9,
                        {"BaudRateCAN",
                         "TimeOut_Data",
                         "Peer_to_Peer",
                         {"IP1", "IP2", "IP3", "IP4"},
                         {"SN1", "SN2", "SN3", "SN4"},
                         {"GAT1", "GAT2", "GAT3", "GAT4"},
                         "Enable_GAT",
                         "PORT"}};

// Four octets a.b.c.d, octet(i) giving the i-th (its low 8 bits are kept),
// as the word that stores them first octet first.
template <class Octet>
std::uint32_t octetsWord(Octet octet) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) word |= (octet(i) & 0xFFu) << (8 * i);
  return word;
}

// The parameter block's settings; the block's defaults without a settings file.
ParameterBlock readParameters(const ProjectSource& project, const Product& product) {
  ParameterBlock p;
  const SettingsFile s = SettingsFile::open(project, projectFileName(product.type, ProjectFile::ParGen));
  // Without ParGen.xml every field, bit rate and port included, keeps the ParameterBlock default.
  if (!s.present()) return p;
  const SettingNames& n = product.names;
  // A missing element falls back to code 5 before j1939BitRate converts it, and both bit-rate
  // fields get the same result.
  p.bitRate = p.bitRateCopy = j1939BitRate(s.integer(n.bitRate, 5), product.type);
  // The setting is scaled by 1000 into the millisecond field, so the default 5 becomes 5000.
  p.timeoutMs = u32(s.integer(n.timeout, 5)) * 1000u;
  // Only text exactly "1" sets the peer-to-peer flag; any other text leaves the flags zero.
  p.flags = s.text(n.peerToPeer) == "1" ? kFlagPeerToPeer : 0u;
  // The device-ID element has the same name for both products, unlike the other settings.
  p.deviceId = u32(s.integer("J1939_Device_ID", 1));
  const auto octets = [&s](const std::array<const char*, 4>& elements, std::array<std::int32_t, 4> defaults) {
    return octetsWord([&](std::size_t i) { return u32(s.integer(elements[i], defaults[i])); });
  };
  p.ip = octets(n.ip, {192, 168, 0, 10});
  p.mask = octets(n.mask, {255, 255, 255, 0});
  // With the gateway not enabled (any text other than "1"), the word is 0xFFFFFFFF instead of an
  // address. When it is enabled, missing octets default to 192.168.0.1.
  p.gateway = s.text(n.gatewayOn) == "1" ? octets(n.gateway, {192, 168, 0, 1}) : 0xFFFFFFFFu;
  // Only the low 16 bits of the port are kept, so 70000 becomes 4464.
  p.port = p.portCopy = u32(s.integer(n.port, 502)) & 0xFFFFu;
  return p;
}

// Image A: parameter block and receive slots, from ParGen.xml and the
// receive table (J1939_Receive.xml / RCobDef.xml).
std::vector<std::uint8_t> buildImageA(const ProjectSource& project, const Product& product) {
  ParameterBlock p = readParameters(project, product);
  const TableFile table = TableFile::open(project, projectFileName(product.type, ProjectFile::J1939Receive));
  // The slot count and the data-byte total are copied into the block before it is packed, so its
  // checksum covers them.
  const ReceiveSlots rx = readReceiveSlots(table, product.type, kMaxFrames);
  p.receiveCount = static_cast<std::uint32_t>(rx.slots.size());
  p.receiveBytes = rx.dataBytes;

  // Block and slots are contiguous: with 3 slots the image is kParameterBlockSize + 3 *
  // kReceiveSlotSize bytes.
  ByteWriter b(kParameterBlockSize + kReceiveSlotSize * rx.slots.size());
  packSummedBlock(b, 0, parameterLayout(), p, &ParameterBlock::checksum);
  for (std::size_t i = 0; i < rx.slots.size(); ++i)
    receiveSlotLayout().pack(b, kParameterBlockSize + kReceiveSlotSize * i, rx.slots[i]);
  return b.take();
}

// Image B of product type 9: frame records, and with ParGen.xml the
// settings section and the sorted identifier list.
std::vector<std::uint8_t> buildImageB(const ProjectSource& project) {
  std::vector<FrameRecord> records;
  std::vector<std::uint32_t> identifiers;
  SettingsSection settings;
  std::int64_t dataOffset = 0;

  const TableFile table = TableFile::open(project, projectFileName(kType9.type, ProjectFile::J1939Receive));
  for (const RowFields& r : table.rows()) {
    // The check runs before the row is added, so the first row beyond kMaxFrames fails and is
    // named.
    if (records.size() >= kMaxFrames)
      r.fail("", "the receive table holds at most " + std::to_string(kMaxFrames) + " frames");
    const std::int32_t dataPage = r.strictInteger(attr::DataPage);
    const std::int32_t pgn = r.strictInteger(attr::PGN);
    const std::int32_t source = r.strictInteger(attr::ID_DEV);
    // Data page goes in the top byte, PGN in the middle 16 bits and source in the low byte: page
    // 0, PGN 0xFEF1, source 0 gives 0x00FEF100.
    identifiers.push_back(u32(dataPage) * 16777216u + u32(pgn) * 256u + u32(source));
    FrameRecord rec;
    rec.dataPage = u32(dataPage) & 0xFFu;
    rec.pgn = u32(pgn) & 0xFFFFu;
    rec.sourceAddress = u32(source) & 0xFFu;
    // A single-frame row takes 8 data bytes; a multi-frame row takes its NByte count instead.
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
      rec.startByte = u32(start);
      rec.byteCount = u32(bytes);
      count = bytes;
    }
    // The check runs before this row's bytes are added, so it bounds this record's own offset. The
    // total after the last row is checked only when settings are written.
    if (dataOffset > 0xFFFF)
      r.fail("", "the frames before this row hold " + std::to_string(dataOffset) +
                     " data bytes; a frame record's data offset reaches at most 65535");
    rec.dataOffset = static_cast<std::uint32_t>(dataOffset);
    const std::size_t i = records.size();
    // A deleted row i sets bit i % 32 of bitmap word i / 32, so row 37 sets bit 5 of the second
    // word.
    if (r.flagUpper(attr::Delete)) settings.*kDeleteBitmapWords[i / 32] |= 1u << (i % 32);
    dataOffset += count;
    records.push_back(rec);
  }

  // The settings section starts right after the last record, and the header stores this offset.
  const std::size_t settingsAt = kRecordsOffset + kRecordSize * records.size();
  const SettingsFile s = SettingsFile::open(project, projectFileName(kType9.type, ProjectFile::ParGen));
  if (s.present()) {
    // Unlike image A, these settings are read strictly and have no defaults.
    auto setting = [&s](const char* element) { return u32(s.strictInteger(element)); };
    auto octets = [&setting](const std::array<const char*, 4>& elements) {
      return octetsWord([&](std::size_t i) { return setting(elements[i]); });
    };
    // The stored code is the setting plus one, so BaudRateCAN 0 is stored as 1.
    settings.bitRateCode = setting("BaudRateCAN") + 1u;
    settings.timeout = setting("TimeOut_Data");
    settings.peerToPeer = setting("Peer_to_Peer");
    settings.filterFeca = setting("Filter_FECA");
    settings.fecaTime = setting("TimeOut_FECA");
    settings.ip = octets({"IP1", "IP2", "IP3", "IP4"});
    settings.mask = octets({"SN1", "SN2", "SN3", "SN4"});
    settings.port = setting("PORT");
    settings.protocol = setting("Protocol");
    // This total includes the last frame's bytes and must fit the section's 16-bit count. The
    // error names the table file with row 0.
    if (dataOffset > 0xFFFF)
      throw BuildError(table.name(), 0, "",
                       "the receive frames hold " + std::to_string(dataOffset) +
                           " data bytes; the settings section counts at most 65535");
    settings.records = static_cast<std::uint32_t>(records.size());
    settings.dataBytes = static_cast<std::uint32_t>(dataOffset);
  }

  // Without settings the image ends after the records; with them it adds the section and 4 bytes
  // per identifier, one identifier per record.
  ByteWriter b(settingsAt + (s.present() ? kSettingsSize + 4 * records.size() : 0));
  headerLayout().pack(b, 0, {kRecordsOffset, static_cast<std::uint32_t>(settingsAt)});
  for (std::size_t i = 0; i < records.size(); ++i) recordLayout().pack(b, kRecordsOffset + kRecordSize * i, records[i]);
  if (!s.present()) return b.take();
  settingsLayout().pack(b, settingsAt, settings);
  // Only peer-to-peer value 1 clears each identifier's source byte before sorting, so frames
  // differing only by source become equal. Duplicates are kept.
  if (settings.peerToPeer == 1)
    for (std::uint32_t& id : identifiers) id &= ~0xFFu;
  // Sorted ascending as 32-bit words and packed right after the settings section.
  std::sort(identifiers.begin(), identifiers.end());
  const Layout list = identifierListLayout(identifiers.size());
  for (std::size_t i = 0; i < identifiers.size(); ++i)
    packField(b, settingsAt + kSettingsSize, list[i], identifiers[i]);
  return b.take();
}

}  // namespace

// Type 3's only bank file is the first name its catalogue lists.
BankSet buildType3(const ProjectSource& project) { return {{bankFilesOf(3).at(0), buildImageA(project, kType3)}}; }

BankSet buildType9(const ProjectSource& project) {
  // Image B first: its strict fields stop the build before anything else is made.
  std::vector<std::uint8_t> imageB = buildImageB(project);
  const std::vector<std::string> names = bankFilesOf(9);  // bank_k.bin (image A), bank.bin (image B)
  // Image B is built first but returned second, keeping the catalogue's order.
  return {{names.at(0), buildImageA(project, kType9)}, {names.at(1), std::move(imageB)}};
}

}  // namespace tessaro::ethernet
