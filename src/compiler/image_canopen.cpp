/*
 * Builds the CANopen gateway's bank file: a parameter block at offset 0, then variable-length
 * tables packed one after another from kTablesOffset. Builder holds the shared state: the
 * parameter words, the output buffer, the next free position and the receive frames' data offsets.
 * buildImage calls the readers in a fixed order, because SDO, PDO and node entries use the frame
 * counts and data offsets stored before them. Each reader records its table's start position
 * before adding entries. Settings and identifier words come last, then every table address is
 * moved by the bank's load address and the bytes are cut to the used length.
 */
#include "compiler/image_canopen.hpp"

#include <vector>

#include "common/byte_writer.hpp"
#include "common/text.hpp"
#include "compiler/build_error.hpp"
#include "compiler/canopen_layout.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::canopen {

namespace pb = parameter_block;

namespace {

// Table integers are 32-bit values; identifiers and fields are formed from
// them by plain 32-bit arithmetic and stored in their widths, as the device expects.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

std::string fileName(ProjectFile f) { return projectFileName(kProductType, f); }

struct Builder {
  pb::Words words = pb::resetWords();
  // Sized for the largest bank; buildImage cuts the bytes down to pos afterwards.
  ByteWriter out{kMaxBankSize};
  std::size_t pos = kTablesOffset;
  // Index i holds receive frame i's data offset. SDO-read and TPDO entries copy it, so those
  // readers must run after readReceiveFrames.
  std::vector<std::uint32_t> receiveDataOffsets;  // by receive frame index
  bool nodeGuardEnabled = false;

  // Room for one more entry of `size` bytes, else the build stops naming the row.
  std::size_t entry(const RowFields& r, std::size_t size) {
    // A table that exactly fills the bank is accepted; only a size past kMaxBankSize fails. On
    // success, entry returns the old pos and moves pos past the entry.
    if (pos + size > kMaxBankSize)
      r.fail("", std::string(kBankFile) + " would need " + std::to_string(pos + size) +
                     " bytes up to this row; the device holds at most " + std::to_string(kMaxBankSize));
    const std::size_t at = pos;
    pos += size;
    return at;
  }
};

// A 16-bit field that must hold its value unchanged (a start byte, a byte
// count, a data offset): anything else would move the data of other frames.
void checkFits16(const RowFields& r, const char* attribute, std::int64_t v, const char* what) {
  if (v < 0 || v > 0xFFFF)
    r.fail(attribute, std::string(what) + " " + std::to_string(v) +
                          " does not fit the 16-bit field of the frame entry (0 to 65535)");
}

void readReceiveFrames(const ProjectSource& project, Builder& b) {
  // Stored as an offset in the file. buildImage adds kBankAddress to it later. An empty table
  // still gets the current position.
  b.words[pb::kReceiveAddress] = static_cast<std::uint32_t>(b.pos);
  const TableFile table = TableFile::open(project, fileName(ProjectFile::J1939Receive));
  const std::vector<RowFields> rows = table.rows();
  // Every row counts, since any row that fails stops the build.
  b.words[pb::kReceiveCount] = static_cast<std::uint32_t>(rows.size());
  std::int64_t dataOffset = 0;
  for (const RowFields& r : rows) {
    // Checked against the offsets already stored, so the row at index kMaxReceiveFrames is the one
    // that fails.
    if (b.receiveDataOffsets.size() >= kMaxReceiveFrames)
      r.fail("", "the device keeps the data of at most " + std::to_string(kMaxReceiveFrames) +
                     " receive frames; the file has " + std::to_string(rows.size()) + " rows");
    // Checks this frame's starting offset before it is recorded.
    checkFits16(r, "", dataOffset, "the data offset");
    b.receiveDataOffsets.push_back(static_cast<std::uint32_t>(dataOffset));
    const std::size_t at = b.entry(r, kReceiveEntrySize);
    // Receive identifiers carry no priority term, unlike transmit identifiers.
    const std::uint32_t id = u32(r.integer(attr::SourceAddress, 0)) + u32(r.integer(attr::PGN, 0)) * 0x100u +
                             u32(r.integer(attr::DataPage, 0)) * 0x1000000u;
    std::uint8_t flags = 0;
    // Frames without the transport protocol take 8 bytes from byte 0. With it, StartByte and
    // NumBytes default to 0. Three rows, plain, transport with NumBytes 20 and plain, get data
    // offsets 0, 8 and 28.
    std::int32_t start = 0, count = 8;
    if (r.flagUpper(attr::TransportProtocol)) {
      flags |= kRxTransportProtocol;
      start = r.integer(attr::StartByte, 0);
      count = r.integer(attr::NumBytes, 0);
      checkFits16(r, attr::StartByte, start, "the start byte");
      checkFits16(r, attr::NumBytes, count, "the byte count");
    }
    if (r.flagUpper(attr::CancelData)) flags |= kRxCancelData;
    if (r.flagUpper(attr::OnRequest)) flags |= kRxOnRequest;
    // The values must follow the order of the receive table layout's fields.
    packFields(b.out, at, tableLayouts()[kReceiveTable].fields,
               {id, flags, u32(start), u32(count), static_cast<std::uint32_t>(dataOffset),
                u32(r.integer(attr::OnReq_Time, 0))});
    dataOffset += count;
  }
}

void readTransmitFrames(const ProjectSource& project, Builder& b) {
  b.words[pb::kTransmitAddress] = static_cast<std::uint32_t>(b.pos);
  const TableFile table = TableFile::open(project, fileName(ProjectFile::J1939Transmit));
  const std::vector<RowFields> rows = table.rows();
  b.words[pb::kTransmitCount] = static_cast<std::uint32_t>(rows.size());
  // Transmit data is placed at 8×index, so only the bank size limits the number of transmit rows.
  std::uint32_t index = 0;
  for (const RowFields& r : rows) {
    const std::size_t at = b.entry(r, kTransmitEntrySize);
    const std::uint32_t id = u32(r.integer(attr::SourceAddress, 0)) + u32(r.integer(attr::PGN, 0)) * 0x100u +
                             u32(r.integer(attr::DataPage, 0)) * 0x1000000u +
                             u32(r.integer(attr::Priority, 0)) * 0x4000000u;
    std::uint8_t flags = 0;
    if (r.flagUpper(attr::OnRequest)) flags |= kTxOnRequest;
    if (r.flagUpper(attr::DataChange)) flags |= kTxDataChange;
    if (r.flagUpper(attr::OnTimer)) flags |= kTxOnTimer;
    packFields(b.out, at, tableLayouts()[kTransmitTable].fields,
               {id, flags, 8u * index, u32(r.integer(attr::OnTimer_Time, 0))});
    ++index;
  }
}

// Server SDO objects of one file, against the frames of the given count.
void readServerSdo(const ProjectSource& project, Builder& b, bool write) {
  // SDO write entries point into the transmit frames and SDO read entries into the receive frames.
  const pb::Word countWord = write ? pb::kSdoWriteCount : pb::kSdoReadCount;
  b.words[write ? pb::kSdoWriteAddress : pb::kSdoReadAddress] = static_cast<std::uint32_t>(b.pos);
  const std::uint32_t frames = b.words[write ? pb::kTransmitCount : pb::kReceiveCount];
  // With no frames the file is not opened, and the count word keeps its reset value.
  if (frames == 0) return;
  const TableFile table = TableFile::open(
      project, fileName(write ? ProjectFile::CANopenServerSDOWrite : ProjectFile::CANopenServerSDORead));
  std::uint32_t count = 0;
  for (const RowFields& r : table.rows()) {
    // NrPdo counts from 1. A missing value (-1), 0, or a number above the frame count skips the
    // row without an entry and without counting it; with 3 frames, NrPdo 4 is skipped.
    const std::int32_t nr = r.integer(attr::NrPdo, -1);
    if (nr < 1 || static_cast<std::uint32_t>(nr) > frames) continue;
    const std::uint32_t frame = u32(nr) - 1;
    const std::size_t at = b.entry(r, write ? kSdoWriteEntrySize : kSdoReadEntrySize);
    // Write data uses the transmit layout of 8×frame. Read data uses the stored receive offset, so
    // a receive frame with transport protocol points where its data really starts.
    const std::uint32_t dataOffset = write ? 8u * frame : b.receiveDataOffsets[frame];
    const std::uint32_t index = u32(r.integer(attr::Index, 0)), subIndex = u32(r.integer(attr::SubIndex, 0));
    const std::uint32_t size = sdoSizeCode(r.integer(attr::Dimension, 0));
    const std::uint32_t b1 = u32(r.integer(attr::B1, 0)), b2 = u32(r.integer(attr::B2, 0));
    const std::uint32_t b3 = u32(r.integer(attr::B3, 0)), b4 = u32(r.integer(attr::B4, 0));
    if (write)  // the send-on-write flag, then 3 zero bytes
      packFields(b.out, at, tableLayouts()[kSdoWriteTable].fields,
                 {frame, dataOffset, index, subIndex, size, b1, b2, b3, b4, u32(r.integer(attr::Send_SDO, 0))});
    else
      packFields(b.out, at, tableLayouts()[kSdoReadTable].fields,
                 {frame, dataOffset, index, subIndex, size, b1, b2, b3, b4});
    ++count;
  }
  // The count is the number of entries packed, not the number of rows in the file.
  b.words[countWord] = count;
}

void readTpdos(const ProjectSource& project, Builder& b) {
  b.words[pb::kTpdoAddress] = static_cast<std::uint32_t>(b.pos);
  // TPDOs are tied to the J1939 receive frames and take their data offsets.
  const std::uint32_t frames = b.words[pb::kReceiveCount];
  if (frames == 0) return;
  const TableFile table = TableFile::open(project, fileName(ProjectFile::CANopenTPDO));
  // The row limit counts every row in the file, including rows the loop will later skip.
  checkPdoRowCount(table);
  std::uint32_t count = 0;
  for (const RowFields& r : table.rows()) {
    const std::int32_t k = r.integer(attr::Frame_J1939, -1);
    if (k < 1 || static_cast<std::uint32_t>(k) > frames) continue;
    const std::uint32_t frame = u32(k) - 1;
    const std::size_t at = b.entry(r, kTpdoEntrySize);
    std::uint8_t flags = 0;
    if (r.flagUpper(attr::DataChange)) flags |= kTpdoDataChange;
    if (r.flagUpper(attr::OnCAN)) flags |= kTpdoOnCAN;
    if (r.flagUpper(attr::OnTimer)) flags |= kTpdoOnTimer;
    packFields(
        b.out, at, tableLayouts()[kTpdoTable].fields,
        {u32(r.integer(attr::COB_ID, 0)), u32(r.integer(attr::Dimension, 0)), flags, u32(r.integer(attr::Offset, 0)),
         frame, b.receiveDataOffsets[frame], u32(r.integer(attr::SendTimer, 0))});
    ++count;
  }
  b.words[pb::kTpdoCount] = count;
}

void readRpdos(const ProjectSource& project, Builder& b) {
  b.words[pb::kRpdoAddress] = static_cast<std::uint32_t>(b.pos);
  // RPDOs are tied to the J1939 transmit frames, whose data sits at 8×(frame − 1).
  const std::uint32_t frames = b.words[pb::kTransmitCount];
  if (frames == 0) return;
  const TableFile table = TableFile::open(project, fileName(ProjectFile::CANopenRPDO));
  checkPdoRowCount(table);
  std::uint32_t count = 0;
  for (const RowFields& r : table.rows()) {
    const std::int32_t k = r.integer(attr::Frame_J1939, -1);
    if (k < 1 || static_cast<std::uint32_t>(k) > frames) continue;
    const std::size_t at = b.entry(r, kRpdoEntrySize);
    packFields(b.out, at, tableLayouts()[kRpdoTable].fields,
               {u32(r.integer(attr::COB_ID, 0)), u32(r.integer(attr::Dimension, 0)), u32(r.integer(attr::Offset, 0)),
                8u * (u32(k) - 1)});
    ++count;
  }
  b.words[pb::kRpdoCount] = count;
}

void readNodes(const ProjectSource& project, Builder& b) {
  b.words[pb::kNodeGuardAddress] = static_cast<std::uint32_t>(b.pos);
  // The address is set even when node guarding is off; in that case the file is not read and the
  // count keeps its reset value.
  if (!b.nodeGuardEnabled) return;
  const TableFile table = TableFile::open(project, fileName(ProjectFile::CANopenNodeGuard));
  const std::vector<RowFields> rows = table.rowsUnder("Node_Guarding");
  for (const RowFields& r : rows) {
    const std::size_t at = b.entry(r, kNodeEntrySize);
    packFields(
        b.out, at, tableLayouts()[kNodeTable].fields,
        {u32(r.integer(attr::NodeID, 0)), u32(r.integer(attr::LifeTimeFactor, 0)), u32(r.integer(attr::GuardTime, 0))});
  }
  // Every row under Node_Guarding is packed, so the count equals the row count.
  b.words[pb::kNodeGuardCount] = static_cast<std::uint32_t>(rows.size());
}

void readSettings(const SettingsFile& s, Builder& b) {
  auto& w = b.words;
  w[pb::kJ1939BitRate] = j1939BitRate(s.integer("J1939_BAUDRATE", 5), kProductType);
  // Seconds in the settings become ms: 2 gives 2000.
  w[pb::kJ1939Timeout] = u32(s.integer("J1939_TIMEOUT", 0)) * 1000u;
  w[pb::kPeerToPeer] = s.text("J1939_PEER_TO_PEER") == "1" ? 1u : 0u;
  w[pb::kJ1939DeviceId] = u32(s.integer("J1939_Device_ID", 0));
  w[pb::kNodeId] = u32(s.integer("CANopen_ID", 5));
  // The CANopen bit rate goes through the same code table as the J1939 one, with default code 8.
  w[pb::kSecondBitRate] = j1939BitRate(s.integer("CANopen_Baud", 8), kProductType);
  std::uint32_t flags = 0;
  if (s.text("CANopen_Set_Operational") == "1") flags |= kSetOperational;
  if (s.text("CANopen_Net_Operational") == "1") flags |= kNetOperational;
  if (s.text("CANopen_En_SDO_Client") == "1") flags |= kEnableSdoClient;
  if (s.text("CANopen_En_NodeGuard") == "1") flags |= kEnableNodeGuard;
  if (s.text("CANopen_NG_Send_Frames") == "1") flags |= kNodeGuardSendFrames;
  w[pb::kCanopenFlags] = flags;
  // CANopen_Delay is in seconds and stored ×1000, so the default 10 gives 10000.
  w[pb::kCanopenDelay] = u32(s.integer("CANopen_Delay", 10)) * 1000u;
  w[pb::kSdoClientTimeout] = u32(s.integer("CANopen_SDO_Client_TimeOut", 10000));
  w[pb::kNodeGuardPeriod] = u32(s.integer("CANopen_NG_Time_Send_Frames", 1000));
}

// The five identifiers of a frame file, each from its own row; a row that is
// missing or has a value that is not a number gives the identifier's fallback.
void readIdentifiers(const ProjectSource& project, ProjectFile file, const char* rootName, pb::Word first,
                     const std::array<bool, pb::kIdentifierCount>& withPriority, Builder& b) {
  // Defaults are written first, so a skipped or missing row leaves its identifier at the fallback.
  // Row k feeds identifier k, and rows past kIdentifierCount are ignored.
  for (std::size_t k = 0; k < pb::kIdentifierCount; ++k) b.words[first + k] = pb::defaultIdentifier(k);
  const TableFile table = TableFile::open(project, fileName(file));
  const std::vector<RowFields> rows = table.rowsUnder(rootName);
  for (std::size_t k = 0; k < pb::kIdentifierCount && k < rows.size(); ++k) {
    const RowFields& r = rows[k];
    const auto dataPage = textToIntStrict(r.text(attr::DataPage));
    const auto pgn = textToIntStrict(r.text(attr::PGN));
    const auto sa = textToIntStrict(r.text(attr::SA));
    // Where the priority is not used, it counts as 0 and adds nothing to the word.
    const auto priority = withPriority[k] ? textToIntStrict(r.text(attr::Priority)) : std::optional<std::int32_t>(0);
    // Any field that is missing or not a number drops the whole row and keeps the fallback.
    if (!dataPage || !pgn || !sa || !priority) continue;
    // For example, SA 0x10, PGN 0xEF00, DataPage 0 and Priority 6 give 0x18EF0010.
    b.words[first + k] = u32(*sa) + u32(*dataPage) * 0x1000000u + u32(*pgn) * 0x100u + u32(*priority) * 0x4000000u;
  }
}

}  // namespace

// The EDS file describes at most this many PDOs per table, so the bank must
// not carry more.
void checkPdoRowCount(const TableFile& table) {
  const std::vector<RowFields> rows = table.rows();
  // The build fails on the first extra row, at index kMaxPdoRows, so the message names that row.
  if (rows.size() > kMaxPdoRows)
    rows[kMaxPdoRows].fail("", "a PDO table holds at most " + std::to_string(kMaxPdoRows) + " PDOs; the file has " +
                                   std::to_string(rows.size()) + " rows");
}

BankSet buildImage(const ProjectSource& project) {
  Builder b;
  const SettingsFile settings = SettingsFile::open(project, fileName(ProjectFile::ParGen));
  // readNodes runs before readSettings fills the words, so this flag has to be taken from the
  // settings here.
  b.nodeGuardEnabled = settings.present() && settings.text("CANopen_En_NodeGuard") == "1";
  readReceiveFrames(project, b);
  readTransmitFrames(project, b);
  readServerSdo(project, b, false);
  readServerSdo(project, b, true);
  readTpdos(project, b);
  readRpdos(project, b);
  readNodes(project, b);
  // Without ParGen.xml, the settings words and both identifier groups keep their reset values.
  if (settings.present()) {
    readSettings(settings, b);
    readIdentifiers(project, ProjectFile::CANopenClientSDO, "J1939_Frames_SDOClient", pb::kSdoClientIds,
                    {false, true, false, false, true}, b);
    readIdentifiers(project, ProjectFile::CANopenNGJ1939Frames, "NG_J1939_Frames", pb::kNodeGuardIds,
                    {true, true, true, true, true}, b);
  }
  // Only the table addresses listed in kTablePairs are moved. This must follow every reader, since
  // each one stores a plain offset.
  for (const pb::TablePair& p : pb::kTablePairs) b.words[p.address] += kBankAddress;
  pb::write(b.words, b.out, 0);
  std::vector<std::uint8_t> bytes = b.out.take();
  // The buffer was opened at kMaxBankSize; the file keeps only the pos bytes actually used.
  bytes.resize(b.pos);
  return {{kBankFile, std::move(bytes)}};
}

}  // namespace tessaro::canopen
