#include "compiler/image_profibus.hpp"

#include "common/byte_writer.hpp"
#include "compiler/code_tables.hpp"
#include "compiler/dump_format.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/profibus_layout.hpp"
#include "compiler/receive_slots.hpp"
#include "compiler/table_reader.hpp"
#include "shell/project_vocabulary.hpp"
#include "shell/projects.hpp"

namespace tessaro::profibus {

namespace {

std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

struct TransmitSlot {
  std::uint32_t identifier = 0;
  std::uint8_t flags = 0;
  std::uint16_t byteCount = 8;
  std::uint16_t dataOffset = 0;
  std::uint32_t timerMs = 1000;
};

std::vector<TransmitSlot> readTransmitSlots(const ProjectSource& project) {
  std::vector<TransmitSlot> slots;
  const TableFile table = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Transmit));
  for (const RowFields& r : table.rows()) {
    if (slots.size() >= kSlotsPerTable)
      r.fail("", "the transmit table holds at most " + std::to_string(kSlotsPerTable) + " frames");
    TransmitSlot s;
    s.identifier = u32(r.integer(attr::SourceAddress, 0)) + u32(r.integer(attr::PGN, 0)) * 256u +
                   u32(r.integer(attr::DataPage, 0)) * 16777216u + u32(r.integer(attr::Priority, 0)) * 67108864u;
    if (r.flagUpper(attr::OnRequest)) s.flags |= kTxOnRequest;
    if (r.flagUpper(attr::DataChange)) s.flags |= kTxDataChange;
    if (r.flagUpper(attr::OnTimer)) s.flags |= kTxOnTimer;
    s.timerMs = u32(r.integer(attr::OnTimer_Time, 1000));
    const std::int32_t bytes = r.integer(attr::NumByte, 8);
    if (bytes < 0 || bytes > 0xFFFF)
      r.fail(attr::NumByte, std::to_string(bytes) + " does not fit the 16-bit field of the transmit slot (0 to 65535)");
    s.byteCount = static_cast<std::uint16_t>(bytes);
    s.dataOffset = static_cast<std::uint16_t>(8 * slots.size());
    slots.push_back(s);
  }
  return slots;
}

}  // namespace

BankSet buildImage(const ProjectSource& project) {
  const TableFile receive = TableFile::open(project, projectFileName(kProductType, ProjectFile::J1939Receive));
  const ReceiveSlots rx = readReceiveSlots(receive, kProductType, kSlotsPerTable);
  const std::vector<TransmitSlot> tx = readTransmitSlots(project);

  // Settings defaults (no ParGen.xml), then the settings file.
  std::uint32_t bitRate = 250000, station = 0, modulePerFrame = 0, sendJ1939 = 0, timeoutMs = 5000, flags = 0,
                deviceId = 1, fecaTime = 100;
  const SettingsFile s = SettingsFile::open(project, projectFileName(kProductType, ProjectFile::ParGen));
  if (s.present()) {
    bitRate = j1939BitRate(s.integer("Can_Baud", 5), kProductType);
    timeoutMs = u32(s.integer("Can_TimeOut", 5)) * 1000u;
    if (s.text("Can_Peer") == "1") flags |= 1u;
    if (s.text("Filter_FECA") == "1") flags |= 2u;
    fecaTime = u32(s.integer("TimeOut_FECA", 100));
    deviceId = u32(s.integer("J1939_Device_ID", 1));
    station = u32(s.integer("Profi_ID", 10));
    modulePerFrame = s.text("Profi_Module") == "1" ? 1u : 0u;
    sendJ1939 = s.text("Profi_Send_J1939") == "1" ? 1u : 0u;
  }
  std::uint32_t inputLength = rx.dataBytes;
  std::uint32_t outputLength = 8u * static_cast<std::uint32_t>(tx.size());
  if (sendJ1939 == 1) {  // one status bit per transmit frame, in both directions
    const std::uint32_t statusBytes = (static_cast<std::uint32_t>(tx.size()) + 7u) / 8u;
    inputLength += statusBytes;
    outputLength += statusBytes;
  }

  ByteWriter b(kBankSize);
  b.u32(kBitRate, bitRate);
  b.u32(kBitRateCopy, bitRate);
  b.u32(kFixed9600, 9600);
  b.u32(kFixed1000, 1000);
  b.u32(kFixed100, 100);
  b.u32(kStationAddress, station);
  b.u32(kInputLength, inputLength);
  b.u32(kOutputLength, outputLength);
  b.u32(kModulePerFrame, modulePerFrame);
  b.u32(kSendJ1939, sendJ1939);
  b.u32(kTimeout, timeoutMs);
  b.u32(kFlags, flags);
  b.u32(kDeviceId, deviceId);
  b.u32(kFecaTime, fecaTime);
  b.u32(kReceiveCount, static_cast<std::uint32_t>(rx.slots.size()));
  b.u32(kTransmitCount, static_cast<std::uint32_t>(tx.size()));
  b.u32(kReceiveAddress, kReceiveSlotsAddress);
  b.u32(kTransmitAddress, kTransmitSlotsAddress);
  b.u32(kChecksumOffset, b.byteSum(0, kChecksumOffset));
  for (std::size_t i = 0; i < rx.slots.size(); ++i)
    receiveSlotLayout().pack(b, kReceiveSlotsOffset + kSlotSize * i, rx.slots[i]);
  for (std::size_t i = 0; i < tx.size(); ++i) {
    const std::size_t at = kTransmitSlotsOffset + kSlotSize * i;
    b.u32(at + 0, tx[i].identifier);
    b.u8(at + 4, tx[i].flags);
    b.u16(at + 8, tx[i].byteCount);
    b.u16(at + 10, tx[i].dataOffset);
    b.u32(at + 16, tx[i].timerMs);
  }
  return {{bankFilesOf(kProductType).at(0), b.take()}};
}

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  static const Layout parameters = {
      {kBitRate, 4, "J1939 bit rate"},
      {kBitRateCopy, 4, "J1939 bit rate, second copy"},
      {kFixed9600, 4, "9600 (fixed)"},
      {kFixed1000, 4, "1000 (fixed)"},
      {kFixed100, 4, "100 (fixed)"},
      {kStationAddress, 4, "PROFIBUS station address"},
      {kInputLength, 4, "PROFIBUS input data length"},
      {kOutputLength, 4, "PROFIBUS output data length"},
      {kModulePerFrame, 4, "one module per frame"},
      {kSendJ1939, 4, "J1939 frames sent from PROFIBUS"},
      {kTimeout, 4, "J1939 time-out, ms"},
      {kFlags, 4, "flags (1 peer-to-peer, 2 filter FECA)", FieldShown::Hex},
      {kDeviceId, 4, "J1939 device address"},
      {kFecaTime, 4, "FECA filter time"},
      {kReceiveCount, 4, "receive frames"},
      {kTransmitCount, 4, "transmit frames"},
      {kReceiveAddress, 4, "receive slots address", FieldShown::Hex},
      {kTransmitAddress, 4, "transmit slots address", FieldShown::Hex},
      {kChecksumOffset, 4, "checksum"},
  };
  static const Layout transmitSlot = {
      {0, 4, "identifier", FieldShown::Hex},
      {4, 1, "flags (1 on request, 2 on change, 4 timer)", FieldShown::Hex},
      {8, 2, "byte count"},
      {10, 2, "data offset"},
      {16, 4, "timer, ms"},
  };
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
    d.part("parameter block", bytes, 0, parameters);
    const std::uint32_t stored = r.u32(kChecksumOffset), computed = byteSum(bytes, 0, kChecksumOffset);
    if (stored != computed)
      d.problem(in.name + ": checksum " + std::to_string(stored) + " stored, " + std::to_string(computed) +
                " computed");
    if (r.u32(kReceiveAddress) != kReceiveSlotsAddress || r.u32(kTransmitAddress) != kTransmitSlotsAddress)
      d.problem(in.name + ": the slot addresses are not " + hex(kReceiveSlotsAddress) + " and " +
                hex(kTransmitSlotsAddress));
    const std::uint32_t rxCount = r.u32(kReceiveCount), txCount = r.u32(kTransmitCount);
    if (rxCount > kSlotsPerTable || txCount > kSlotsPerTable) {
      d.problem(in.name + ": " + std::to_string(rxCount) + " receive and " + std::to_string(txCount) +
                " transmit frames counted; there are 30 slots each");
      continue;
    }
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < rxCount; ++i) {
      const std::size_t at = kReceiveSlotsOffset + kSlotSize * i;
      d.part("receive slot " + std::to_string(i + 1), bytes, at, receiveSlotLayout().fields());
      if (r.u16(at + 10) != offset)
        d.problem(in.name + ": receive slot " + std::to_string(i + 1) + " has data offset " +
                  std::to_string(r.u16(at + 10)) + ", the slots before it hold " + std::to_string(offset) + " bytes");
      offset += r.u16(at + 8);
    }
    for (std::size_t i = 0; i < txCount; ++i) {
      const std::size_t at = kTransmitSlotsOffset + kSlotSize * i;
      d.part("transmit slot " + std::to_string(i + 1), bytes, at, transmitSlot);
      if (r.u16(at + 10) != 8 * i)
        d.problem(in.name + ": transmit slot " + std::to_string(i + 1) + " has data offset " +
                  std::to_string(r.u16(at + 10)));
    }
    const std::uint32_t status = r.u32(kSendJ1939) == 1 ? (txCount + 7) / 8 : 0;
    if (r.u32(kInputLength) != offset + status || r.u32(kOutputLength) != 8 * txCount + status)
      d.problem(in.name + ": data lengths " + std::to_string(r.u32(kInputLength)) + " in and " +
                std::to_string(r.u32(kOutputLength)) + " out; the slots give " + std::to_string(offset + status) +
                " and " + std::to_string(8 * txCount + status));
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
