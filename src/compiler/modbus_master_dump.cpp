#include "compiler/modbus_master_dump.hpp"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "compiler/dump_format.hpp"
#include "shell/catalogue.hpp"

namespace tessaro::modbus_master {

namespace {

Bank1View decodeBank1(const DumpInput& in, std::vector<std::string>& problems) {
  Bank1View v;
  v.name = in.name;
  v.size = in.bytes.size();
  BankReader r(in.bytes);
  if (v.size != kBank1Size)
    problems.push_back(in.name + ": " + std::to_string(v.size) + " bytes, expected " + std::to_string(kBank1Size));
  for (std::size_t i = 0; i < kParameterWords && r.has(4 * i, 4); ++i) v.words[i] = r.u32(4 * i);
  if (r.has(kChecksumOffset, 4)) {
    v.storedChecksum = r.u32(kChecksumOffset);
    for (std::size_t i = 0; i < kChecksumOffset; ++i) v.computedChecksum += in.bytes[i];
    if (v.storedChecksum != v.computedChecksum)
      problems.push_back(in.name + ": checksum " + std::to_string(v.storedChecksum) + " stored, " +
                         std::to_string(v.computedChecksum) + " computed");
  }
  if (r.has(kDefaultsOffset, kDefaultsSize))
    v.defaults.assign(in.bytes.begin() + kDefaultsOffset, in.bytes.begin() + kDefaultsOffset + kDefaultsSize);
  return v;
}

FrameView decodeFrame(const BankReader& r, std::size_t at) {
  FrameView f;
  static_cast<j1939_frames::FrameEntry&>(f) = j1939_frames::frameLayout().read(r, at);
  f.address = kBank2Address + static_cast<std::uint32_t>(at);
  return f;
}

RequestView decodeRequest(const BankReader& r, std::size_t at) {
  RequestView q;
  static_cast<RequestFields&>(q) = requestLayout().read(r, at);
  q.address = kBank2Address + static_cast<std::uint32_t>(at);
  return q;
}

Bank2View decodeBank2(const DumpInput& in, const Bank1View& p, std::vector<std::string>& problems) {
  Bank2View v;
  v.name = in.name;
  v.size = in.bytes.size();
  BankReader r(in.bytes);
  const auto& w = p.words;
  if (v.size > kMaxBank2Size)
    problems.push_back(in.name + ": " + std::to_string(v.size) + " bytes; the device holds at most " +
                       std::to_string(kMaxBank2Size) +
                       " bytes of bank2 (from 0x50000 up to bank1 at 0x68000), the rest would overwrite bank1");

  // Every table starts where the parameter block says and follows the one before.
  const std::uint64_t expected[] = {
      kBank2Address,
      kBank2Address + 32ull * w[kReceiveCount],
      kBank2Address + 32ull * (w[kReceiveCount] + w[kTransmitCount]),
      kBank2Address + 32ull * (w[kReceiveCount] + w[kTransmitCount]) + 20ull * w[kWriteCount],
  };
  const std::size_t addressWords[] = {kReceiveAddress, kTransmitAddress, kWriteAddress, kReadAddress};
  for (int i = 0; i < 4; ++i)
    if (w[addressWords[i]] != expected[i])
      problems.push_back(p.name + ": word " + std::to_string(addressWords[i]) + " (" +
                         parameterWordName(addressWords[i]) + ") is " + hex(w[addressWords[i]]) + ", expected " +
                         hex(static_cast<std::uint32_t>(expected[i])));

  std::size_t at = 0;
  bool truncated = false;
  auto frames = [&](std::uint32_t count, std::vector<FrameView>& out) {
    for (std::uint32_t i = 0; i < count && !truncated; ++i, at += kFrameEntrySize) {
      if (!r.has(at, kFrameEntrySize))
        truncated = true;
      else
        out.push_back(decodeFrame(r, at));
    }
  };
  auto requests = [&](std::uint32_t count, std::vector<RequestView>& out) {
    for (std::uint32_t i = 0; i < count && !truncated; ++i, at += kRequestEntrySize) {
      if (!r.has(at, kRequestEntrySize))
        truncated = true;
      else
        out.push_back(decodeRequest(r, at));
    }
  };
  frames(w[kReceiveCount], v.receive);
  frames(w[kTransmitCount], v.transmit);
  requests(w[kWriteCount], v.writes);
  requests(w[kReadCount], v.reads);
  if (truncated) {
    problems.push_back(in.name + ": " + std::to_string(v.size) + " bytes cannot hold the entries that " + p.name +
                       " counts");
    return v;
  }

  // Each request owns the next NPoint map entries.
  for (auto* list : {&v.writes, &v.reads}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      RequestView& q = (*list)[i];
      const std::string which = std::string(list == &v.writes ? "write" : "read") + " request " + std::to_string(i + 1);
      if (q.mapAddress != kBank2Address + at)
        problems.push_back(in.name + ": " + which + " has its map at " + hex(q.mapAddress) + ", expected " +
                           hex(kBank2Address + static_cast<std::uint32_t>(at)));
      if (!r.has(at, kMapEntrySize * q.points)) {
        problems.push_back(in.name + ": the map of " + which + " runs past the end of the file");
        return v;
      }
      for (std::uint16_t k = 0; k < q.points; ++k, at += kMapEntrySize)
        q.map.push_back({static_cast<std::uint16_t>(r.u16(at)), static_cast<std::uint16_t>(r.u16(at + 2))});
    }
  }
  if (at != v.size)
    problems.push_back(in.name + ": " + std::to_string(v.size - at) + " bytes after the last map entry");
  return v;
}

bool isStatusFunction(std::uint32_t f) { return f == 1 || f == 2 || f == 5 || f == 15; }

std::string transmitFlags(std::uint32_t f) {
  return flagList(
      f,
      {{kTxAlways, "enabled"}, {kTxOnTimer, "on timer"}, {kTxDataChange, "on data change"}, {kTxRequest, "on request"}},
      "");
}

std::string hexBytes(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t n) {
  std::string s;
  char buf[4];
  for (std::size_t i = from; i < from + n && i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    if (!s.empty()) s += ' ';
    s += buf;
  }
  return s;
}

// The default data of one transmit frame, or "" when there is none to show.
std::string frameDefaults(const Bank1View* b1, const FrameView& f) {
  if (!b1 || b1->defaults.empty() || f.dataOffset >= kDefaultsSize) return "";
  const std::size_t n = std::min<std::size_t>(f.byteCount, kDefaultsSize - f.dataOffset);
  for (std::size_t i = 0; i < n; ++i)
    if (b1->defaults[f.dataOffset + i] != 0xFF) return hexBytes(b1->defaults, f.dataOffset, n);
  return "";
}

void textBank1(std::ostringstream& o, const Bank1View& b) {
  o << b.name << ": " << b.size << " bytes, parameter block and default transmit data\n";
  for (std::size_t i = 0; i < kParameterWords; ++i) {
    char line[160];
    const std::uint32_t v = b.words[i];
    const bool address = i == kReceiveAddress || i == kTransmitAddress || i == kWriteAddress || i == kReadAddress;
    std::snprintf(line, sizeof line, "  word %2zu  @%-3zu  %-40s %s\n", i, 4 * i, parameterWordName(i),
                  address ? hex(v).c_str() : std::to_string(v).c_str());
    o << line;
  }
  o << "  checksum @2044: " << b.storedChecksum << " stored, " << b.computedChecksum << " computed, "
    << (b.storedChecksum == b.computedChecksum ? "ok" : "MISMATCH") << "\n";
  std::size_t given = 0;
  for (std::uint8_t d : b.defaults) given += d != 0xFF;
  o << "  default values: " << given << " of " << b.defaults.size() << " bytes other than 0xFF\n";
  for (std::size_t row = 0; given && row < b.defaults.size(); row += 16) {
    bool any = false;
    for (std::size_t i = row; i < row + 16; ++i) any |= b.defaults[i] != 0xFF;
    if (!any) continue;
    char head[32];
    std::snprintf(head, sizeof head, "    %6zu: ", row);
    o << head << hexBytes(b.defaults, row, 16) << "\n";
  }
}

void textBank2(std::ostringstream& o, const Bank2View& b, const Bank1View* b1) {
  o << b.name << ": " << b.size << " bytes, frame entries, request entries and status map\n";
  for (std::size_t i = 0; i < b.receive.size(); ++i) {
    const FrameView& f = b.receive[i];
    o << "  receive frame " << i + 1 << " @" << hex(f.address) << ": identifier "
      << shownValue(j1939_frames::frameLayout().fields()[0], f.identifier) << ", data offset " << f.dataOffset
      << ", start byte " << f.startByte << ", bytes " << f.byteCount << ", transport protocol "
      << (f.multiPacket ? "yes" : "no") << ", cancel time-out " << f.word8 << " ms\n";
  }
  for (std::size_t i = 0; i < b.transmit.size(); ++i) {
    const FrameView& f = b.transmit[i];
    o << "  transmit frame " << i + 1 << " @" << hex(f.address) << ": identifier "
      << shownValue(j1939_frames::frameLayout().fields()[0], f.identifier) << ", data offset " << f.dataOffset
      << ", bytes " << f.byteCount << ", multi-packet " << (f.multiPacket ? "yes" : "no") << ", flags "
      << hex(f.flags, 2) << " (" << transmitFlags(f.flags) << "), period " << f.word4 << " ms";
    const std::string d = frameDefaults(b1, f);
    o << ", defaults " << (d.empty() ? "none" : d) << "\n";
  }
  for (auto* list : {&b.writes, &b.reads}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const RequestView& q = (*list)[i];
      const bool status = isStatusFunction(q.function);
      o << "  " << (list == &b.writes ? "write" : "read") << " request " << i + 1 << " @" << hex(q.address)
        << ": slave " << unsigned(q.slaveId) << ", function " << unsigned(q.function) << " ("
        << explainModbusFunction(q.function) << "), address " << q.modbusAddress << ", points " << q.points
        << ", flags " << hex(q.flags, 2) << " (" << requestFlagsText(q.flags) << "), poll time " << q.pollTime
        << " ms, max errors " << q.maxError << ", map @" << hex(q.mapAddress) << "\n";
      for (std::size_t k = 0; k < q.map.size(); ++k)
        o << "    point " << k + 1 << " (" << q.modbusAddress + k << "): " << (status ? "byte " : "high byte ")
          << q.map[k].hiByte << (status ? ", bit " : ", low byte ") << q.map[k].loByte << "\n";
    }
  }
}

void jsonFrame(Json& j, const FrameView& f, bool transmit, const Bank1View* b1) {
  j.open('{').field("address", f.address).field("identifier", f.identifier);
  if (transmit)
    j.field("period_ms", f.word4);
  else
    j.field("cancel_timeout_ms", f.word8);
  j.field("data_offset", f.dataOffset)
      .field("start_byte", f.startByte)
      .field("byte_count", f.byteCount)
      .field("multi_packet", f.multiPacket != 0);
  if (transmit) {
    j.field("flags", f.flags).field("default_values", frameDefaults(b1, f));
  }
  j.close('}');
}

void jsonRequest(Json& j, const RequestView& q) {
  j.open('{')
      .field("address", q.address)
      .field("map_address", q.mapAddress)
      .field("slave_id", q.slaveId)
      .field("function", q.function)
      .field("modbus_address", q.modbusAddress)
      .field("points", q.points)
      .field("flags", q.flags)
      .field("poll_time_ms", q.pollTime)
      .field("max_error", q.maxError);
  j.key("map").open('[');
  for (const MapPoint& p : q.map) j.open('[').value(p.hiByte).value(p.loByte).close(']');
  j.close(']').close('}');
}

}  // namespace

BankDump decodeBanks(const std::optional<DumpInput>& bank1, const std::optional<DumpInput>& bank2) {
  BankDump d;
  if (bank1) d.bank1 = decodeBank1(*bank1, d.problems);
  if (bank2) {
    if (d.bank1 && d.bank1->size >= 4 * kParameterWords)
      d.bank2 = decodeBank2(*bank2, *d.bank1, d.problems);
    else
      d.problems.push_back(bank2->name + " cannot be decoded without " +
                           std::string(productInfoOrDefault(kProductType).bankFiles[kBank1]) +
                           ", whose parameter block holds the entry counts");
  }
  return d;
}

std::string dumpText(const BankDump& d) {
  std::ostringstream o;
  if (d.bank1) textBank1(o, *d.bank1);
  if (d.bank2) textBank2(o, *d.bank2, d.bank1 ? &*d.bank1 : nullptr);
  if (d.problems.empty()) o << "banks consistent\n";
  for (const std::string& p : d.problems) o << "PROBLEM: " << p << "\n";
  return o.str();
}

std::string dumpJson(const BankDump& d) {
  Json j;
  j.open('{').field("product_type", std::uint64_t{kProductType});
  if (d.bank1) {
    const Bank1View& b = *d.bank1;
    j.key("bank1").open('{').field("file", b.name).field("size", b.size);
    j.key("words").open('[');
    for (std::size_t i = 0; i < kParameterWords; ++i)
      j.open('{')
          .field("index", i)
          .field("offset", 4 * i)
          .field("name", parameterWordName(i))
          .field("value", b.words[i])
          .close('}');
    j.close(']');
    j.key("checksum")
        .open('{')
        .field("stored", b.storedChecksum)
        .field("computed", b.computedChecksum)
        .field("ok", b.storedChecksum == b.computedChecksum)
        .close('}');
    std::string hexText;
    char buf[4];
    for (std::uint8_t v : b.defaults) {
      std::snprintf(buf, sizeof buf, "%02X", v);
      hexText += buf;
    }
    j.field("default_values_hex", hexText).close('}');
  }
  if (d.bank2) {
    const Bank2View& b = *d.bank2;
    const Bank1View* b1 = d.bank1 ? &*d.bank1 : nullptr;
    j.key("bank2").open('{').field("file", b.name).field("size", b.size);
    j.key("receive_frames").open('[');
    for (const auto& f : b.receive) jsonFrame(j, f, false, b1);
    j.close(']').key("transmit_frames").open('[');
    for (const auto& f : b.transmit) jsonFrame(j, f, true, b1);
    j.close(']').key("write_requests").open('[');
    for (const auto& q : b.writes) jsonRequest(j, q);
    j.close(']').key("read_requests").open('[');
    for (const auto& q : b.reads) jsonRequest(j, q);
    j.close(']').close('}');
  }
  j.key("problems").open('[');
  for (const auto& p : d.problems) j.value(p);
  j.close(']').field("ok", d.ok()).close('}');
  return j.text();
}

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  const ProductInfo& info = productInfoOrDefault(kProductType);
  std::optional<DumpInput> bank1, bank2;
  for (const BankInput& b : banks) {
    if (b.bankFile == info.bankFiles[kBank1])
      bank1 = DumpInput{b.name, b.bytes};
    else if (b.bankFile == info.bankFiles[kBank2])
      bank2 = DumpInput{b.name, b.bytes};
  }
  const BankDump d = decodeBanks(bank1, bank2);
  return {format == DumpFormat::Json ? dumpJson(d) : dumpText(d), d.ok()};
}

}  // namespace tessaro::modbus_master
