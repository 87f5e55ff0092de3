#include "compiler/tcp_master_dump.hpp"

#include <array>
#include <optional>
#include <sstream>
#include <string>

#include "compiler/dump_format.hpp"
#include "compiler/tcp_master_layout.hpp"
#include "shell/catalogue.hpp"

namespace tessaro::tcp_master {

namespace {

using j1939_frames::FrameEntry;
using j1939_frames::kFrameEntrySize;

// The parameter block's fields, for the dump and for finding bytes that
// belong to no field (which must be zero).
struct Field {
  std::size_t offset;
  std::size_t width;  // 1 for each of four octets, 2, 4
  const char* name;
  bool octets = false;  // four u8 shown as a.b.c.d
};
constexpr Field kFields[] = {
    {kJ1939BitRate, 4, "J1939 bit rate (bit/s)"},
    {kSerialBaud, 4, "fixed 9600"},
    {kSerialBits, 2, "fixed 8"},
    {kJ1939DeviceId, 4, "J1939 device address"},
    {kModbusTimeout, 4, "Modbus response time-out (ms)"},
    {kCyclicDelay, 4, "delay between polls (ms)"},
    {kOwnIp, 4, "own IP address", true},
    {kSubnetMask, 4, "subnet mask", true},
    {kGateway, 4, "default gateway", true},
    {kApplicationPort, 2, "fixed 10000"},
    {kTcpPort, 2, "TCP port"},
    {kTcpPortCopy, 2, "TCP port (copy)"},
    {kSerialBaud2, 4, "fixed 9600"},
    {kSerialBits2, 2, "fixed 8"},
    {kRequestCount, 4, "requests (read, DM1 read and write)"},
    {kFixedBytes, 4, "fixed 1, 0, 0, 16", true},
    {kDataArea, 4, "fixed 2000"},
    {kDataArea2, 4, "fixed 2000"},
    {kReceiveCount, 4, "receive frames"},
    {kTransmitCount, 4, "transmit frames"},
    {kJ1939Flags, 4, "J1939 flags (bit 0 peer-to-peer, bit 2 send DM1)"},
    {kAlarmCount, 4, "DM1 alarms"},
    {kAlarmTableAddress, 4, "DM1 alarm table address"},
    {kStopSendFails, 4, "failures that stop the frames (0 never)"},
    {kReadCount, 4, "read requests"},
};

struct Request {
  std::size_t offset = 0;
  std::uint32_t position = 0, startBit = 0, pollTime = 0, slaveId = 0, function = 0, address = 0, points = 0, port = 0,
                ip = 0, maxError = 0, dataBytes = 0, flags = 0;
};

struct Alarm {
  std::size_t offset = 0;
  std::uint32_t position = 0, bit = 0, dtc = 0;
  std::array<std::uint32_t, 8> lamps{};
};

struct Bank1 {
  std::string name;
  std::size_t size = 0;
  std::vector<std::uint32_t> values;  // per kFields entry
  std::uint32_t storedChecksum = 0, computedChecksum = 0;
  std::vector<Request> requests;
  std::uint32_t value(std::size_t offset) const {
    for (std::size_t i = 0; i < std::size(kFields); ++i)
      if (kFields[i].offset == offset) return values[i];
    return 0;
  }
};

struct Bank2 {
  std::string name;
  std::size_t size = 0;
  std::vector<FrameEntry> receive, transmit;
  std::vector<Alarm> alarms;
};

struct Dump {
  std::optional<Bank1> bank1;
  std::optional<Bank2> bank2;
  std::vector<std::string> problems;
};

std::uint32_t fieldValue(const BankReader& r, const Field& f) {
  if (f.width == 2) return r.u16(f.offset);
  return r.u32(f.offset);  // four octets read as one little-endian word
}

std::string octetText(std::uint32_t v) {
  return std::to_string(v & 0xFF) + "." + std::to_string(v >> 8 & 0xFF) + "." + std::to_string(v >> 16 & 0xFF) + "." +
         std::to_string(v >> 24);
}

std::string ipText(std::uint32_t ip) {
  return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 0xFF) + "." + std::to_string(ip >> 8 & 0xFF) + "." +
         std::to_string(ip & 0xFF);
}

Request readRequest(const BankReader& r, std::size_t at) {
  Request q;
  q.offset = at;
  q.position = r.u16(at + kReqPosition);
  q.startBit = r.u16(at + kReqStartBit);
  q.pollTime = r.u32(at + kReqPollTime);
  q.slaveId = r.u8(at + kReqSlaveId);
  q.function = r.u8(at + kReqFunction);
  q.address = r.u16(at + kReqAddress);
  q.points = r.u16(at + kReqPoints);
  q.port = r.u16(at + kReqPort);
  q.ip = r.u32(at + kReqIp);
  q.maxError = r.u32(at + kReqMaxError);
  q.dataBytes = r.u8(at + kReqDataBytes);
  q.flags = r.u8(at + kReqFlags);
  return q;
}

bool allZero(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t n) {
  for (std::size_t i = from; i < from + n; ++i)
    if (b[i] != 0) return false;
  return true;
}

Bank1 decodeBank1(const BankInput& in, std::vector<std::string>& problems) {
  Bank1 v;
  v.name = in.name;
  v.size = in.bytes.size();
  const BankReader r(in.bytes);
  if (v.size != kBank1Size) {
    problems.push_back(in.name + ": " + std::to_string(v.size) + " bytes, expected " + std::to_string(kBank1Size));
    if (!r.has(0, kRequestsOffset)) return v;
  }
  std::vector<bool> inField(kChecksumOffset, false);
  for (const Field& f : kFields) {
    v.values.push_back(fieldValue(r, f));
    for (std::size_t i = 0; i < f.width; ++i) inField[f.offset + i] = true;
  }
  for (std::size_t i = 0; i < kChecksumOffset; ++i)
    if (!inField[i] && in.bytes[i] != 0) {
      problems.push_back(in.name + ": byte " + std::to_string(i) +
                         " of the parameter block belongs to no field "
                         "and is " +
                         std::to_string(in.bytes[i]) + ", expected 0");
      break;
    }
  v.storedChecksum = r.u32(kChecksumOffset);
  for (std::size_t i = 0; i < kChecksumOffset; ++i) v.computedChecksum += in.bytes[i];
  if (v.storedChecksum != v.computedChecksum)
    problems.push_back(in.name + ": checksum " + std::to_string(v.storedChecksum) + " stored, " +
                       std::to_string(v.computedChecksum) + " computed");

  const struct {
    std::size_t offset;
    std::uint32_t expected;
  } fixed[] = {{kSerialBaud, kSerialBaudValue},
               {kSerialBits, kSerialBitsValue},
               {kApplicationPort, kApplicationPortValue},
               {kSerialBaud2, kSerialBaudValue},
               {kSerialBits2, kSerialBitsValue},
               {kFixedBytes, std::uint32_t{kFixedByteValues[0]} | std::uint32_t{kFixedByteValues[3]} << 24},
               {kDataArea, kDataAreaBytes},
               {kDataArea2, kDataAreaBytes},
               {kAlarmTableAddress, kAlarmAddress},
               {kTcpPortCopy, v.value(kTcpPort)}};
  for (const auto& f : fixed)
    if (v.value(f.offset) != f.expected)
      problems.push_back(in.name + ": offset " + std::to_string(f.offset) + " holds " + hex(v.value(f.offset)) +
                         ", expected " + hex(f.expected));

  const std::uint32_t count = v.value(kRequestCount);
  if (count > kRequestSlots)
    problems.push_back(in.name + ": " + std::to_string(count) + " requests counted; the file holds " +
                       std::to_string(kRequestSlots));
  if (v.value(kReadCount) > count)
    problems.push_back(in.name + ": " + std::to_string(v.value(kReadCount)) + " read requests of " +
                       std::to_string(count) + " requests in all");
  for (std::size_t i = 0; i < kRequestSlots; ++i) {
    const std::size_t at = kRequestsOffset + i * kRequestEntrySize;
    if (!r.has(at, kRequestEntrySize)) break;
    if (i < count)
      v.requests.push_back(readRequest(r, at));
    else if (!allZero(in.bytes, at, kRequestEntrySize)) {
      problems.push_back(in.name + ": request slot " + std::to_string(i + 1) + " lies beyond the " +
                         std::to_string(count) + " counted and is not empty");
      break;
    }
  }
  return v;
}

Bank2 decodeBank2(const BankInput& in, const Bank1& p, std::vector<std::string>& problems) {
  Bank2 v;
  v.name = in.name;
  v.size = in.bytes.size();
  const BankReader r(in.bytes);
  if (v.size != kBank2Size) {
    problems.push_back(in.name + ": " + std::to_string(v.size) + " bytes, expected " + std::to_string(kBank2Size));
    if (v.size < kBank2Size) return v;
  }
  auto frames = [&](const char* which, std::size_t offset, std::uint32_t count, std::uint8_t emptyFlags,
                    std::vector<FrameEntry>& out) {
    if (count > kFrameSlots) {
      problems.push_back(p.name + ": " + std::to_string(count) + " " + which + " frames counted; " + in.name +
                         " holds " + std::to_string(kFrameSlots));
      count = kFrameSlots;
    }
    FrameEntry empty;
    empty.identifier = 0xFFFFFFFF;
    empty.flags = emptyFlags;
    std::uint32_t dataOffset = 0;
    for (std::size_t i = 0; i < kFrameSlots; ++i) {
      const std::size_t at = offset + i * kFrameEntrySize;
      const FrameEntry f = j1939_frames::readFrame(r, at);
      const bool restZero = allZero(in.bytes, at + 18, 10) && in.bytes[at + 31] == 0;
      if (i < count) {
        out.push_back(f);
        if (f.dataOffset != (dataOffset & 0xFFFF))
          problems.push_back(in.name + ": " + which + " frame " + std::to_string(i + 1) + " has data offset " +
                             std::to_string(f.dataOffset) + ", expected " + std::to_string(dataOffset));
        dataOffset += f.byteCount;
        if (!restZero)
          problems.push_back(in.name + ": " + which + " frame " + std::to_string(i + 1) +
                             " has bytes set that the entry leaves zero");
      } else if (!(f == empty) || !restZero) {
        problems.push_back(in.name + ": " + which + " slot " + std::to_string(i + 1) + " lies beyond the " +
                           std::to_string(count) + " counted and does not hold the empty slot's values");
        return;
      }
    }
  };
  frames("receive", kReceiveOffset, p.value(kReceiveCount), 0, v.receive);
  frames("transmit", kTransmitOffset, p.value(kTransmitCount), j1939_frames::kTxAlways, v.transmit);

  std::uint32_t alarms = p.value(kAlarmCount);
  if (alarms > 0 && !(p.value(kJ1939Flags) & kFlagSendDm1))
    problems.push_back(p.name + ": " + std::to_string(alarms) + " DM1 alarms counted while DM1 sending is off");
  if (alarms > kAlarmSlots) {
    problems.push_back(p.name + ": " + std::to_string(alarms) + " DM1 alarms counted; " + in.name + " holds " +
                       std::to_string(kAlarmSlots));
    alarms = kAlarmSlots;
  }
  for (std::size_t i = 0; i < kAlarmSlots; ++i) {
    const std::size_t at = kAlarmsOffset + i * kAlarmEntrySize;
    if (i >= alarms) {
      if (!allZero(in.bytes, at, kAlarmEntrySize)) {
        problems.push_back(in.name + ": DM1 alarm slot " + std::to_string(i + 1) + " lies beyond the " +
                           std::to_string(alarms) + " counted and is not empty");
        break;
      }
      continue;
    }
    Alarm a;
    a.offset = at;
    a.position = r.u16(at + kAlarmPosition);
    a.bit = r.u8(at + kAlarmBit);
    a.dtc = r.u32(at + kAlarmDtc);
    for (std::size_t k = 0; k < 8; ++k) a.lamps[k] = r.u8(at + kAlarmLamps + k);
    v.alarms.push_back(a);
  }
  return v;
}

const char* functionName(std::uint32_t f) {
  switch (f) {
    case 1: return "read coils";
    case 2: return "read discrete inputs";
    case 3: return "read holding registers";
    case 4: return "read input registers";
    case 5: return "write single coil";
    case 6: return "write single register";
    case 15: return "write multiple coils";
    case 16: return "write multiple registers";
    default: return "not recognised";
  }
}

// Which part of the request table an entry belongs to: read requests first,
// then the DM1 read requests, then the write requests. Only the read count
// is stored; the others are told apart by their function code.
std::string requestKind(const Request& q, std::size_t index, std::uint32_t readCount) {
  if (index < readCount) return "read";
  if (q.function >= 1 && q.function <= 4) return "DM1 read";
  if (q.function == 0) return "DM1 read or write";
  return "write";
}

std::string requestFlags(std::uint32_t f) {
  std::string s;
  if (f & kReqOnChange) s += "on change";
  if (f & kReqSwap) s += std::string(s.empty() ? "" : ", ") + "swap";
  return s.empty() ? "none" : s;
}

// The SPN and FMI of a trouble code word laid out with conversion method 0
// (or version 3 and 4 of method 1).
std::uint32_t spnOf(std::uint32_t dtc) { return (dtc >> 24) | (dtc >> 16 & 0xFF) << 8 | (dtc >> 13 & 7) << 16; }

void textBank1(std::ostringstream& o, const Bank1& b) {
  o << b.name << ": " << b.size << " bytes, parameter block and request table\n";
  for (std::size_t i = 0; i < b.values.size(); ++i) {
    const Field& f = kFields[i];
    char line[160];
    const std::string value = f.octets                         ? octetText(b.values[i])
                              : f.offset == kAlarmTableAddress ? hex(b.values[i])
                                                               : std::to_string(b.values[i]);
    std::snprintf(line, sizeof line, "  @%-4zu %-50s %s\n", f.offset, f.name, value.c_str());
    o << line;
  }
  o << "  checksum @2044: " << b.storedChecksum << " stored, " << b.computedChecksum << " computed, "
    << (b.storedChecksum == b.computedChecksum ? "ok" : "MISMATCH") << "\n";
  const std::uint32_t readCount = b.values.empty() ? 0 : b.value(kReadCount);
  for (std::size_t i = 0; i < b.requests.size(); ++i) {
    const Request& q = b.requests[i];
    o << "  request " << i + 1 << " @" << q.offset << " (" << requestKind(q, i, readCount) << "): slave " << q.slaveId
      << " at " << ipText(q.ip) << ":" << q.port << ", function " << q.function << " (" << functionName(q.function)
      << "), address " << q.address << ", points " << q.points << ", position " << q.position << ", start bit "
      << q.startBit << ", poll time " << q.pollTime << " ms, max errors " << q.maxError << ", data bytes "
      << q.dataBytes << ", flags " << hex(q.flags, 2) << " (" << requestFlags(q.flags) << ")\n";
  }
}

void textFrame(std::ostringstream& o, const char* which, std::size_t i, std::size_t at, const FrameEntry& f) {
  o << "  " << which << " frame " << i + 1 << " @" << at << ": identifier " << hex(f.identifier);
  if (which[0] == 't')
    o << " (priority " << (f.identifier >> 26) << ", data page " << (f.identifier >> 24 & 3) << ", PGN "
      << hex(f.identifier >> 8 & 0xFFFF, 4) << ", source " << (f.identifier & 0xFF) << "), data offset " << f.dataOffset
      << ", bytes " << f.byteCount << ", multi-packet " << (f.multiPacket ? "yes" : "no") << ", flags "
      << hex(f.flags, 2) << ", period " << f.word4 << " ms\n";
  else
    o << " (data page " << (f.identifier >> 24) << ", PGN " << hex(f.identifier >> 8 & 0xFFFF, 4) << ", source "
      << (f.identifier & 0xFF) << "), data offset " << f.dataOffset << ", start byte " << f.startByte << ", bytes "
      << f.byteCount << ", transport protocol " << (f.multiPacket ? "yes" : "no") << ", cancel time-out " << f.word8
      << " ms\n";
}

void textBank2(std::ostringstream& o, const Bank2& b) {
  o << b.name << ": " << b.size << " bytes, receive frames, transmit frames and DM1 alarms\n";
  for (std::size_t i = 0; i < b.receive.size(); ++i)
    textFrame(o, "receive", i, kReceiveOffset + i * kFrameEntrySize, b.receive[i]);
  for (std::size_t i = 0; i < b.transmit.size(); ++i)
    textFrame(o, "transmit", i, kTransmitOffset + i * kFrameEntrySize, b.transmit[i]);
  static const char* const lamps[] = {"MIL", "RSL", "AWL", "PL", "FMIL", "FRSL", "FAWL", "FPL"};
  for (std::size_t i = 0; i < b.alarms.size(); ++i) {
    const Alarm& a = b.alarms[i];
    o << "  DM1 alarm " << i + 1 << " @" << a.offset << ": position " << a.position << " (DM1 byte "
      << static_cast<std::int64_t>(a.position) - kDm1PositionBase << "), bit " << a.bit << ", trouble code "
      << hex(a.dtc) << " (FMI " << (a.dtc >> 8 & 31) << ", CM bit " << (a.dtc >> 7 & 1);
    if (!(a.dtc & 0x80)) o << ", SPN " << spnOf(a.dtc);
    o << ")";
    for (std::size_t k = 0; k < 8; ++k) o << (k ? ", " : ", lamps ") << lamps[k] << " " << a.lamps[k];
    o << "\n";
  }
}

std::string dumpText(const Dump& d) {
  std::ostringstream o;
  if (d.bank1) textBank1(o, *d.bank1);
  if (d.bank2) textBank2(o, *d.bank2);
  if (d.problems.empty()) o << "banks consistent\n";
  for (const std::string& p : d.problems) o << "PROBLEM: " << p << "\n";
  return o.str();
}

void jsonFrame(Json& j, std::size_t at, const FrameEntry& f, bool transmit) {
  j.open('{').field("offset", at).field("identifier", f.identifier);
  if (transmit)
    j.field("period_ms", f.word4).field("flags", f.flags);
  else
    j.field("cancel_timeout_ms", f.word8).field("start_byte", f.startByte);
  j.field("data_offset", f.dataOffset).field("byte_count", f.byteCount).field("multi_packet", f.multiPacket != 0);
  j.close('}');
}

std::string dumpJson(const Dump& d) {
  Json j;
  j.open('{').field("product_type", std::uint64_t{kProductType});
  if (d.bank1) {
    const Bank1& b = *d.bank1;
    j.key("bank1").open('{').field("file", b.name).field("size", b.size);
    j.key("parameters").open('[');
    for (std::size_t i = 0; i < b.values.size(); ++i)
      j.open('{')
          .field("offset", kFields[i].offset)
          .field("name", kFields[i].name)
          .field("value", b.values[i])
          .close('}');
    j.close(']');
    j.key("checksum")
        .open('{')
        .field("stored", b.storedChecksum)
        .field("computed", b.computedChecksum)
        .field("ok", b.storedChecksum == b.computedChecksum)
        .close('}');
    const std::uint32_t readCount = b.values.empty() ? 0 : b.value(kReadCount);
    j.key("requests").open('[');
    for (std::size_t i = 0; i < b.requests.size(); ++i) {
      const Request& q = b.requests[i];
      j.open('{')
          .field("offset", q.offset)
          .field("kind", requestKind(q, i, readCount))
          .field("ip", ipText(q.ip))
          .field("port", q.port)
          .field("slave_id", q.slaveId)
          .field("function", q.function)
          .field("address", q.address)
          .field("points", q.points)
          .field("position", q.position)
          .field("start_bit", q.startBit)
          .field("poll_time_ms", q.pollTime)
          .field("max_error", q.maxError)
          .field("data_bytes", q.dataBytes)
          .field("flags", q.flags)
          .close('}');
    }
    j.close(']').close('}');
  }
  if (d.bank2) {
    const Bank2& b = *d.bank2;
    j.key("bank2").open('{').field("file", b.name).field("size", b.size);
    j.key("receive_frames").open('[');
    for (std::size_t i = 0; i < b.receive.size(); ++i)
      jsonFrame(j, kReceiveOffset + i * kFrameEntrySize, b.receive[i], false);
    j.close(']').key("transmit_frames").open('[');
    for (std::size_t i = 0; i < b.transmit.size(); ++i)
      jsonFrame(j, kTransmitOffset + i * kFrameEntrySize, b.transmit[i], true);
    j.close(']').key("dm1_alarms").open('[');
    for (const Alarm& a : b.alarms) {
      j.open('{')
          .field("offset", a.offset)
          .field("position", a.position)
          .field("bit", a.bit)
          .field("trouble_code", a.dtc);
      j.key("lamps").open('[');
      for (std::uint32_t l : a.lamps) j.value(l);
      j.close(']').close('}');
    }
    j.close(']').close('}');
  }
  j.key("problems").open('[');
  for (const auto& p : d.problems) j.value(p);
  j.close(']').field("ok", d.problems.empty()).close('}');
  return j.text();
}

}  // namespace

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  const ProductInfo& info = productInfoOrDefault(kProductType);
  const BankInput* in1 = nullptr;
  const BankInput* in2 = nullptr;
  for (const BankInput& b : banks) {
    if (b.bankFile == info.bankFiles[kBank1])
      in1 = &b;
    else if (b.bankFile == info.bankFiles[kBank2])
      in2 = &b;
  }
  Dump d;
  if (in1) d.bank1 = decodeBank1(*in1, d.problems);
  if (in2) {
    if (d.bank1 && !d.bank1->values.empty())
      d.bank2 = decodeBank2(*in2, *d.bank1, d.problems);
    else
      d.problems.push_back(in2->name + " cannot be decoded without " + std::string(info.bankFiles[kBank1]) +
                           ", whose parameter block holds the entry counts");
  }
  return {format == DumpFormat::Json ? dumpJson(d) : dumpText(d), d.problems.empty()};
}

}  // namespace tessaro::tcp_master
