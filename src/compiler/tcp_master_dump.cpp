/*
 * Decodes the two bank files of product type 2 into a LayoutDump and reports everything in them
 * that disagrees with a freshly built image. dumpBanks picks the inputs by their catalogue file
 * names. It decodes bank1.bin first, because the ParameterBlock read from it supplies the receive,
 * transmit and alarm counts that dumpBank2 checks bank2.bin against. Every finding goes to the
 * shared LayoutDump as a problem and decoding goes on where the bytes allow. The final report is
 * rendered in the requested format.
 */
#include "compiler/tcp_master_dump.hpp"

#include <optional>
#include <string>

#include "compiler/dump_format.hpp"
#include "compiler/layout_dump.hpp"
#include "compiler/summed_block.hpp"
#include "compiler/tcp_master_layout.hpp"
#include "shell/catalogue.hpp"

namespace tessaro::tcp_master {

namespace {

using j1939_frames::FrameEntry;
using j1939_frames::frameLayout;
using j1939_frames::kFrameEntrySize;

// No bounds check: callers must ensure from + n <= b.size(), which they do through r.has or the
// bank2 size check.
bool allZero(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t n) {
  for (std::size_t i = from; i < from + n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// Built once: the parameter fields with the checksum field appended last, so the dump shows the
// checksum and back() gives it to checkBlockSum.
const Layout& parameterPart() {
  static const Layout layout = [] {
    Layout l = parameterLayout().fields();
    l.push_back(checksumField(kChecksumOffset));
    return l;
  }();
  return layout;
}

// Which part of the request table an entry belongs to: read requests first,
// then the DM1 read requests, then the write requests. Only the read count
// is stored; the others are told apart by their function code.
std::string requestKind(const RequestEntry& q, std::size_t index, std::uint32_t readCount) {
  // With readCount 3, indices 0 to 2 are "read"; index 3 with function 3 is "DM1 read"; function 0
  // cannot be placed, since an unrecognised Type is also written as 0.
  if (index < readCount) return "read";
  if (q.function >= 1 && q.function <= 4) return "DM1 read";
  if (q.function == 0) return "DM1 read or write";
  return "write";
}

// The parameter block, or nothing when the file cannot hold it.
std::optional<ParameterBlock> dumpBank1(const BankInput& in, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  d.file(in.name, b.size(), "parameter block and request table");
  // A wrong size is reported but decoding continues as long as the whole parameter block is
  // present; a shorter file returns nothing, and bank2 is then left undecoded.
  if (b.size() != kBank1Size) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes, expected " + std::to_string(kBank1Size));
    if (!r.has(0, kRequestsOffset)) return std::nullopt;
  }
  d.part("parameter block", b, 0, parameterPart());
  const ParameterBlock p = parameterLayout().read(r, 0);

  // Only the first nonzero byte outside every field is reported.
  if (const auto i = uncoveredByte(b, 0, kChecksumOffset, parameterLayout().fields(), 0))
    d.problem(in.name + ": byte " + std::to_string(*i) + " of the parameter block belongs to no field and is " +
              std::to_string(b[*i]) + ", expected 0");
  checkBlockSum(d, in.name, b, 0, parameterPart().back());

  // The fixed fields hold what a fresh block holds; the port copy its port.
  using P = ParameterBlock;
  // A default ParameterBlock holds the fixed values, and its port copy is set to the port just
  // read, so each listed field must match a fresh block. The copy must also equal the port.
  ParameterBlock expected;
  expected.tcpPortCopy = p.tcpPort;
  for (auto m : {&P::serialBaud, &P::serialBits, &P::applicationPort, &P::serialBaud2, &P::serialBits2, &P::fixedBytes,
                 &P::dataArea, &P::dataArea2, &P::alarmTableAddress, &P::tcpPortCopy})
    if (p.*m != expected.*m)
      d.problem(in.name + ": offset " + std::to_string(parameterLayout().fieldOf(m).offset) + " holds " + hex(p.*m) +
                ", expected " + hex(expected.*m));

  const std::uint32_t count = p.requestCount;
  // An oversized count is reported, but the loop below stays bounded by kRequestSlots.
  if (count > kRequestSlots)
    d.problem(in.name + ": " + std::to_string(count) + " requests counted; the file holds " +
              std::to_string(kRequestSlots));
  if (p.readCount > count)
    d.problem(in.name + ": " + std::to_string(p.readCount) + " read requests of " + std::to_string(count) +
              " requests in all");
  // Slots below the count are dumped. The first non-empty slot past the count is reported and ends
  // the scan, so at most one stray slot is named. A short file stops the loop where its bytes end.
  for (std::size_t i = 0; i < kRequestSlots; ++i) {
    const std::size_t at = kRequestsOffset + i * kRequestEntrySize;
    if (!r.has(at, kRequestEntrySize)) break;
    if (i < count) {
      // The entry is read only to label its kind.
      const RequestEntry q = requestLayout().read(r, at);
      d.part("request " + std::to_string(i + 1) + " (" + requestKind(q, i, p.readCount) + ")", b, at,
             requestLayout().fields());
    } else if (!allZero(b, at, kRequestEntrySize)) {
      d.problem(in.name + ": request slot " + std::to_string(i + 1) + " lies beyond the " + std::to_string(count) +
                " counted and is not empty");
      break;
    }
  }
  return p;
}

void dumpBank2(const BankInput& in, const std::string& bank1Name, const ParameterBlock& p, LayoutDump& d) {
  const std::vector<std::uint8_t>& b = in.bytes;
  const BankReader r(b);
  d.file(in.name, b.size(), "receive frames, transmit frames and DM1 alarms");
  if (b.size() != kBank2Size) {
    d.problem(in.name + ": " + std::to_string(b.size()) + " bytes, expected " + std::to_string(kBank2Size));
    // A larger file is still decoded; a smaller one would overrun the fixed offsets.
    if (b.size() < kBank2Size) return;
  }
  // Checks one frame table; the count is clamped to the slots so that later indexing stays in
  // range.
  auto frames = [&](const char* which, std::size_t offset, std::uint32_t count, std::uint8_t emptyFlags) {
    if (count > kFrameSlots) {
      d.problem(bank1Name + ": " + std::to_string(count) + " " + which + " frames counted; " + in.name + " holds " +
                std::to_string(kFrameSlots));
      count = kFrameSlots;
    }
    // An unused slot must equal a default FrameEntry with identifier 0xFFFFFFFF and the table's
    // own empty flags: 0 for receive, kTxAlways for transmit.
    FrameEntry empty;
    empty.identifier = 0xFFFFFFFF;
    empty.flags = emptyFlags;
    std::uint32_t dataOffset = 0;
    for (std::size_t i = 0; i < kFrameSlots; ++i) {
      const std::size_t at = offset + i * kFrameEntrySize;
      const FrameEntry f = frameLayout().read(r, at);
      // Bytes 18 to 27 and byte 31 of every entry must be zero, in used and empty slots alike.
      const bool restZero = allZero(b, at + 18, 10) && b[at + 31] == 0;
      if (i < count) {
        d.part(std::string(which) + " frame " + std::to_string(i + 1), b, at, frameLayout().fields());
        // Expected data offsets are the running sum of the previous byte counts, compared in 16
        // bits: byte counts 8, 8, 4 expect offsets 0, 8, 16.
        if (f.dataOffset != (dataOffset & 0xFFFF))
          d.problem(in.name + ": " + which + " frame " + std::to_string(i + 1) + " has data offset " +
                    std::to_string(f.dataOffset) + ", expected " + std::to_string(dataOffset));
        dataOffset += f.byteCount;
        if (!restZero)
          d.problem(in.name + ": " + which + " frame " + std::to_string(i + 1) +
                    " has bytes set that the entry leaves zero");
      } else if (!(f == empty) || !restZero) {
        d.problem(in.name + ": " + which + " slot " + std::to_string(i + 1) + " lies beyond the " +
                  std::to_string(count) + " counted and does not hold the empty slot's values");
        // Ends this table only; the other table and the alarms are still checked.
        return;
      }
    }
  };
  frames("receive", kReceiveOffset, p.receiveCount, 0);
  frames("transmit", kTransmitOffset, p.transmitCount, j1939_frames::kTxAlways);

  std::uint32_t alarms = p.alarmCount;
  // The alarms are still dumped when DM1 sending is off; only the mismatch is reported.
  if (alarms > 0 && !(p.j1939Flags & kFlagSendDm1))
    d.problem(bank1Name + ": " + std::to_string(alarms) + " DM1 alarms counted while DM1 sending is off");
  if (alarms > kAlarmSlots) {
    d.problem(bank1Name + ": " + std::to_string(alarms) + " DM1 alarms counted; " + in.name + " holds " +
              std::to_string(kAlarmSlots));
    alarms = kAlarmSlots;
  }
  // As with requests, the first non-empty slot past the count is reported and stops the scan.
  for (std::size_t i = 0; i < kAlarmSlots; ++i) {
    const std::size_t at = kAlarmsOffset + i * kAlarmEntrySize;
    if (i < alarms) {
      d.part("DM1 alarm " + std::to_string(i + 1), b, at, alarmLayout().fields());
    } else if (!allZero(b, at, kAlarmEntrySize)) {
      d.problem(in.name + ": DM1 alarm slot " + std::to_string(i + 1) + " lies beyond the " + std::to_string(alarms) +
                " counted and is not empty");
      break;
    }
  }
}

}  // namespace

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  const ProductInfo& info = productInfoOrDefault(kProductType);
  const BankInput* in1 = nullptr;
  const BankInput* in2 = nullptr;
  for (const BankInput& b : banks) {
    // When two inputs share a bank file name, the later one is used.
    if (b.bankFile == info.bankFiles[kBank1])
      in1 = &b;
    else if (b.bankFile == info.bankFiles[kBank2])
      in2 = &b;
  }
  LayoutDump d(kProductType);
  std::optional<ParameterBlock> p;
  if (in1) p = dumpBank1(*in1, d);
  // bank2 is decoded only with a parameter block; otherwise its absence of counts is reported
  // instead.
  if (in2) {
    if (p)
      dumpBank2(*in2, in1->name, *p, d);
    else
      d.problem(in2->name + " cannot be decoded without " + std::string(info.bankFiles[kBank1]) +
                ", whose parameter block holds the entry counts");
  }
  return d.report(format);
}

}  // namespace tessaro::tcp_master
