/*
 * Builds and checks the single bank of the PROFIBUS gateway. buildImage reads receive slots
 * through readReceiveSlots and transmit slots through readTransmitSlots, fills the parameter block
 * from settings and from lengths and counts derived from those slots, and packs the summed block
 * at offset 0 and the slots at fixed offsets in a bank of kBankSize. dumpBanks reads such banks
 * back part by part. It reports a wrong size, checksum, slot addresses, counts, transmit data
 * offsets, data lengths that disagree with the slots, and unused slot space that is not zero.
 */
#include "compiler/image_profibus.hpp"

#include "common/byte_writer.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/dump_format.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/profibus_layout.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/summed_block.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::profibus {

namespace {

std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Each slot reserves 8 data bytes in table order whatever its byte count; the slot at index 2
// starts at offset 16.
std::vector<TransmitSlot> readTransmitSlots(const ProjectSource& project) {
  std::vector<TransmitSlot> slots;
  const TableFile table = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Transmit));
  for (const RowFields& r : table.rows()) {
    // Checked before the push, so the table keeps at most kSlotsPerTable slots.
    if (slots.size() >= kSlotsPerTable)
      r.fail("", "the transmit table holds at most " + std::to_string(kSlotsPerTable) + " frames");
    TransmitSlot s;
    // 16777216 is 2^24 and 67108864 is 2^26. For example, source 0x21, PGN 0xFEF1, page 0 and
    // priority 6 give 0x18FEF121.
    s.identifier = u32(r.integer(attr::SourceAddress, 0)) + u32(r.integer(attr::PGN, 0)) * 256u +
                   u32(r.integer(attr::DataPage, 0)) * 16777216u + u32(r.integer(attr::Priority, 0)) * 67108864u;
    if (r.flagUpper(attr::OnRequest)) s.flags |= kTxOnRequest;
    if (r.flagUpper(attr::DataChange)) s.flags |= kTxDataChange;
    if (r.flagUpper(attr::OnTimer)) s.flags |= kTxOnTimer;
    s.timerMs = u32(r.integer(attr::OnTimer_Time, 1000));
    const std::int32_t bytes = r.integer(attr::NumByte, 8);
    if (bytes < 0 || bytes > 0xFFFF)
      r.fail(attr::NumByte, std::to_string(bytes) + " does not fit the 16-bit field of the transmit slot (0 to 65535)");
    s.byteCount = static_cast<std::uint32_t>(bytes);
    s.dataOffset = static_cast<std::uint32_t>(8 * slots.size());
    slots.push_back(s);
  }
  return slots;
}

}  // namespace

BankSet buildImage(const ProjectSource& project) {
  const TableFile receive = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Receive));
  const ReceiveSlots rx = readReceiveSlots(receive, kProductType, kSlotsPerTable);
  const std::vector<TransmitSlot> tx = readTransmitSlots(project);

  ParameterBlock p;  // the settings defaults, then the settings file
  const SettingsFile s = SettingsFile::open(project, projectFileName(kProductType, ProjectFile::ParGen));
  if (s.present()) {
    p.bitRate = j1939BitRate(s.integer("Can_Baud", 5), kProductType);
    // The setting is in seconds and is stored in milliseconds.
    p.timeoutMs = u32(s.integer("Can_TimeOut", 5)) * 1000u;
    if (s.text("Can_Peer") == "1") p.flags |= kFlagPeerToPeer;
    if (s.text("Filter_FECA") == "1") p.flags |= kFlagFilterFeca;
    p.fecaTime = u32(s.integer("TimeOut_FECA", 100));
    p.deviceId = u32(s.integer("J1939_Device_ID", 1));
    p.station = u32(s.integer("Profi_ID", 10));
    p.modulePerFrame = s.text("Profi_Module") == "1" ? 1u : 0u;
    p.sendJ1939 = s.text("Profi_Send_J1939") == "1" ? 1u : 0u;
  }
  // Set outside the if, so the copy also matches a default bit rate.
  p.bitRateCopy = p.bitRate;
  // Input carries the receive data bytes; output reserves 8 bytes per transmit frame.
  p.inputLength = rx.dataBytes;
  p.outputLength = 8u * static_cast<std::uint32_t>(tx.size());
  if (p.sendJ1939 == 1) {  // one status bit per transmit frame, in both directions
    // One bit per frame, rounded up to whole bytes; 10 transmit frames add 2 bytes to each length.
    const std::uint32_t statusBytes = (static_cast<std::uint32_t>(tx.size()) + 7u) / 8u;
    p.inputLength += statusBytes;
    p.outputLength += statusBytes;
  }
  p.receiveCount = static_cast<std::uint32_t>(rx.slots.size());
  p.transmitCount = static_cast<std::uint32_t>(tx.size());

  ByteWriter b(kBankSize);
  packSummedBlock(b, 0, parameterLayout(), p, &ParameterBlock::checksum);
  for (std::size_t i = 0; i < rx.slots.size(); ++i)
    receiveSlotLayout().pack(b, kReceiveSlotsOffset + kSlotSize * i, rx.slots[i]);
  for (std::size_t i = 0; i < tx.size(); ++i) transmitSlotLayout().pack(b, kTransmitSlotsOffset + kSlotSize * i, tx[i]);
  return {{bankFilesOf(kProductType).at(0), b.take()}};
}

// Only inputs for this product's bank file are examined. A bank shorter than kBankSize is reported
// and skipped; a longer one is reported and still decoded.
DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  LayoutDump d(kProductType);
  const std::string bankName = bankFilesOf(kProductType).at(0);
  for (const BankInput& in : banks) {
    if (in.bankFile != bankName) continue;
    const std::vector<std::uint8_t>& bytes = in.bytes;
    d.file(in.name, bytes.size(), "parameter block, 30 receive and 30 transmit slots");
    if (bytes.size() != kBankSize) {
      d.problem(in.name + ": " + std::to_string(bytes.size()) + " bytes, expected " + std::to_string(kBankSize));
      if (bytes.size() < kBankSize) continue;
    }
    const BankReader r(bytes);
    d.part("parameter block", bytes, 0, parameterLayout().fields());
    const ParameterBlock p = parameterLayout().read(r, 0);
    checkBlockSum(d, in.name, bytes, 0, parameterLayout().fieldOf(&ParameterBlock::checksum));
    if (p.receiveAddress != kReceiveSlotsAddress || p.transmitAddress != kTransmitSlotsAddress)
      d.problem(in.name + ": the slot addresses are not " + hex(kReceiveSlotsAddress) + " and " +
                hex(kTransmitSlotsAddress));
    const std::uint32_t rxCount = p.receiveCount, txCount = p.transmitCount;
    // Counts above the slot capacity end the checks for this bank, since reading that many slots
    // would run past each table.
    if (rxCount > kSlotsPerTable || txCount > kSlotsPerTable) {
      d.problem(in.name + ": " + std::to_string(rxCount) + " receive and " + std::to_string(txCount) +
                " transmit frames counted; there are 30 slots each");
      continue;
    }
    // The returned receive data total stands where buildImage uses rx.dataBytes in the input
    // length.
    const std::uint32_t offset = dumpReceiveSlots(d, in.name, bytes, kReceiveSlotsOffset, rxCount, "slot");
    for (std::size_t i = 0; i < txCount; ++i) {
      const std::size_t at = kTransmitSlotsOffset + kSlotSize * i;
      d.part("transmit slot " + std::to_string(i + 1), bytes, at, transmitSlotLayout().fields());
      const std::uint32_t dataOffset = transmitSlotLayout().read(r, at).dataOffset;
      // Mirrors readTransmitSlots, where slot i starts at 8 * i.
      if (dataOffset != 8 * i)
        d.problem(in.name + ": transmit slot " + std::to_string(i + 1) + " has data offset " +
                  std::to_string(dataOffset));
    }
    // Same status-byte rule as buildImage: (count + 7) / 8 only when sendJ1939 is 1.
    const std::uint32_t status = p.sendJ1939 == 1 ? (txCount + 7) / 8 : 0;
    if (p.inputLength != offset + status || p.outputLength != 8 * txCount + status)
      d.problem(in.name + ": data lengths " + std::to_string(p.inputLength) + " in and " +
                std::to_string(p.outputLength) + " out; the slots give " + std::to_string(offset + status) + " and " +
                std::to_string(8 * txCount + status));
    // Scans from the end of the last counted receive slot up to the transmit area, reporting at
    // most once per area.
    for (std::size_t at = kReceiveSlotsOffset + kSlotSize * rxCount; at < kTransmitSlotsOffset; ++at)
      if (bytes[at] != 0) {
        d.problem(in.name + ": an unused receive slot is not all zeros");
        break;
      }
    for (std::size_t at = kTransmitSlotsOffset + kSlotSize * txCount; at < kBankSize; ++at)
      if (bytes[at] != 0) {
        d.problem(in.name + ": an unused transmit slot is not all zeros");
        break;
      }
  }
  return d.report(format);
}

}  // namespace tessaro::profibus
