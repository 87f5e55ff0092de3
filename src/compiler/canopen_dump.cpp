#include "compiler/canopen_dump.hpp"

#include <array>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "compiler/canopen_layout.hpp"
#include "compiler/dump_format.hpp"

namespace tessaro::canopen {

namespace pb = parameter_block;

namespace {

struct Field {
  const char* name;  // JSON key; the text output replaces '_' by ' '
  std::size_t offset;
  int width;  // bytes
  bool hex = false;
};

// One table of the bank: its count/address words, entry size and fields.
// Bytes of an entry that no field names must be zero.
struct TableLayout {
  const char* name;       // "receive_frames"
  const char* entryName;  // "receive frame"
  pb::TablePair words;
  std::size_t entrySize;
  std::vector<Field> fields;
};

const std::array<TableLayout, 7>& tableLayouts() {
  // A server SDO object; the write object adds its send-on-write flag.
  static const std::vector<Field> sdoRead = {{"frame", 0, 2},    {"data_offset", 2, 2}, {"index", 4, 2, true},
                                             {"subindex", 6, 1}, {"size", 7, 1},        {"byte1", 8, 2},
                                             {"byte2", 10, 2},   {"byte3", 12, 2},      {"byte4", 14, 2}};
  static const std::vector<Field> sdoWrite = [] {
    std::vector<Field> f = sdoRead;
    f.push_back({"send_on_write", 16, 1});
    return f;
  }();
  static const std::array<TableLayout, 7> t = {{
      {"receive_frames",
       "receive frame",
       pb::kTablePairs[0],
       kReceiveEntrySize,
       {{"identifier", 0, 4, true},
        {"flags", 4, 1, true},
        {"start_byte", 6, 2},
        {"byte_count", 8, 2},
        {"data_offset", 10, 2},
        {"on_request_ms", 12, 4}}},
      {"transmit_frames",
       "transmit frame",
       pb::kTablePairs[1],
       kTransmitEntrySize,
       {{"identifier", 0, 4, true}, {"flags", 4, 1, true}, {"data_offset", 6, 2}, {"period_ms", 8, 4}}},
      {"server_sdo_read", "server SDO read", pb::kTablePairs[2], kSdoReadEntrySize, sdoRead},
      {"server_sdo_write", "server SDO write", pb::kTablePairs[3], kSdoWriteEntrySize, sdoWrite},
      {"tpdos",
       "TPDO",
       pb::kTablePairs[4],
       kTpdoEntrySize,
       {{"cob_id", 0, 2, true},
        {"dimension", 2, 1},
        {"flags", 3, 1, true},
        {"offset", 4, 2},
        {"frame", 6, 2},
        {"data_offset", 8, 2},
        {"send_timer_ms", 12, 4}}},
      {"rpdos",
       "RPDO",
       pb::kTablePairs[5],
       kRpdoEntrySize,
       {{"cob_id", 0, 2, true}, {"dimension", 2, 1}, {"offset", 4, 2}, {"data_offset", 6, 2}}},
      {"guarded_nodes",
       "guarded node",
       pb::kTablePairs[6],
       kNodeEntrySize,
       {{"node_id", 0, 1}, {"life_time_factor", 1, 1}, {"guard_time_ms", 2, 2}}},
  }};
  return t;
}

std::uint32_t readField(const BankReader& r, std::size_t at, const Field& f) {
  return f.width == 1 ? r.u8(at + f.offset) : f.width == 2 ? r.u16(at + f.offset) : r.u32(at + f.offset);
}

struct Entry {
  std::uint32_t address = 0;
  std::vector<std::uint32_t> values;  // in field order
  std::uint32_t operator[](std::size_t i) const { return values[i]; }
};

struct Decoded {
  std::string name;
  std::size_t size = 0;
  std::optional<pb::Decoded> block;
  std::array<std::vector<Entry>, 7> tables;
  std::vector<std::string> problems;
};

std::string spaced(const char* key) {
  std::string s = key;
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

Decoded decode(const BankInput& in) {
  Decoded d;
  d.name = in.name;
  d.size = in.bytes.size();
  auto problem = [&](const std::string& p) { d.problems.push_back(in.name + ": " + p); };
  d.block = pb::read(in.bytes, 0);
  if (!d.block) {
    problem(std::to_string(d.size) + " bytes; the parameter block alone needs " + std::to_string(pb::kBlockSize));
    return d;
  }
  const pb::Words& w = d.block->words;
  if (d.block->storedChecksum != d.block->computedChecksum)
    problem("checksum " + std::to_string(d.block->storedChecksum) + " stored, " +
            std::to_string(d.block->computedChecksum) + " computed");
  if (d.block->strayByte)
    problem("byte " + std::to_string(*d.block->strayByte) + " of the parameter block is not zero");
  const pb::Words reset = pb::resetWords();
  for (std::size_t i = pb::kCanReceiveCount; i < pb::kWordCount; ++i)
    if (w[i] != reset[i])
      problem("word " + std::to_string(i) + " (" + parameterWordName(i) + ") is " + std::to_string(w[i]) +
              ", the image always holds " + std::to_string(reset[i]));

  BankReader r(in.bytes);
  std::size_t expected = kTablesOffset;
  for (std::size_t t = 0; t < tableLayouts().size(); ++t) {
    const TableLayout& layout = tableLayouts()[t];
    const std::uint32_t count = w[layout.words.count];
    const std::uint32_t address = w[layout.words.address];
    if (address != kBankAddress + expected) {
      problem(spaced(layout.name) + " at " + hex(address) + ", expected " +
              hex(static_cast<std::uint32_t>(kBankAddress + expected)) + " (right after the table before)");
      return d;
    }
    if (!r.has(expected, static_cast<std::size_t>(count) * layout.entrySize)) {
      problem(std::to_string(count) + " " + spaced(layout.name) + " do not fit the file");
      return d;
    }
    for (std::uint32_t k = 0; k < count; ++k, expected += layout.entrySize) {
      Entry e;
      e.address = static_cast<std::uint32_t>(kBankAddress + expected);
      std::vector<bool> named(layout.entrySize, false);
      for (const Field& f : layout.fields) {
        e.values.push_back(readField(r, expected, f));
        for (int b = 0; b < f.width; ++b) named[f.offset + static_cast<std::size_t>(b)] = true;
      }
      for (std::size_t b = 0; b < layout.entrySize; ++b)
        if (!named[b] && r.u8(expected + b) != 0)
          problem(std::string(layout.entryName) + " " + std::to_string(k + 1) + ": byte " + std::to_string(b) +
                  " is not zero");
      d.tables[t].push_back(std::move(e));
    }
  }
  if (expected != d.size) problem(std::to_string(d.size) + " bytes, the tables end at " + std::to_string(expected));

  // References between the tables.
  const auto& rx = d.tables[0];
  const auto& tx = d.tables[1];
  std::uint32_t running = 0;
  for (std::size_t k = 0; k < rx.size(); ++k) {
    if (rx[k][4] != running)
      problem("receive frame " + std::to_string(k + 1) + ": data offset " + std::to_string(rx[k][4]) +
              ", the frames before it hold " + std::to_string(running) + " bytes");
    running += rx[k][3];
  }
  for (std::size_t k = 0; k < tx.size(); ++k)
    if (tx[k][2] != 8 * k)
      problem("transmit frame " + std::to_string(k + 1) + ": data offset " + std::to_string(tx[k][2]) + ", expected " +
              std::to_string(8 * k));
  auto checkFrameRef = [&](std::size_t table, std::size_t frameField, std::size_t offsetField, bool receive) {
    const auto& frames = receive ? rx : tx;
    for (std::size_t k = 0; k < d.tables[table].size(); ++k) {
      const Entry& e = d.tables[table][k];
      const std::string what = std::string(tableLayouts()[table].entryName) + " " + std::to_string(k + 1);
      const std::uint32_t frame = frameField == SIZE_MAX ? e[offsetField] / 8 : e[frameField];
      if (frameField == SIZE_MAX && e[offsetField] % 8 != 0) {
        problem(what + ": data offset " + std::to_string(e[offsetField]) + " is not the start of a transmit frame");
        continue;
      }
      if (frame >= frames.size()) {
        problem(what + ": names " + (receive ? "receive" : "transmit") + " frame " + std::to_string(frame + 1) +
                " of " + std::to_string(frames.size()));
        continue;
      }
      const std::uint32_t offset = receive ? frames[frame][4] : 8 * frame;
      if (e[offsetField] != offset)
        problem(what + ": data offset " + std::to_string(e[offsetField]) + ", its frame's is " +
                std::to_string(offset));
    }
  };
  checkFrameRef(2, 0, 1, true);
  checkFrameRef(3, 0, 1, false);
  checkFrameRef(4, 4, 5, true);
  checkFrameRef(5, SIZE_MAX, 3, false);
  return d;
}

bool isAddressWord(std::size_t i) {
  for (const pb::TablePair& p : pb::kTablePairs)
    if (p.address == i) return true;
  return i == pb::kCanReceiveAddress || i == pb::kCanTransmitAddress;
}

bool isIdentifierWord(std::size_t i) { return i >= pb::kSdoClientIds && i < pb::kCanReceiveCount; }

std::string identifierText(std::uint32_t id, bool withPriority) {
  std::string s = hex(id) + " (";
  if (withPriority)
    s += "priority " + std::to_string(id >> 26) + ", data page " + std::to_string((id >> 24) & 3);
  else
    s += "data page " + std::to_string(id >> 24);
  return s + ", PGN " + hex((id >> 8) & 0xFFFF, 4) + ", source " + std::to_string(id & 0xFF) + ")";
}

std::string text(const Decoded& d) {
  std::ostringstream o;
  o << d.name << ": " << d.size << " bytes, parameter block and seven tables\n";
  if (d.block) {
    for (std::size_t i = 0; i < pb::kWordCount; ++i) {
      char line[200];
      const std::uint32_t v = d.block->words[i];
      const std::string value = isAddressWord(i) || isIdentifierWord(i) ? hex(v) : std::to_string(v);
      std::snprintf(line, sizeof line, "  word %2zu  @%-3zu  %-44s %s\n", i, 4 * i, parameterWordName(i),
                    value.c_str());
      o << line;
    }
    o << "  checksum @2044: " << d.block->storedChecksum << " stored, " << d.block->computedChecksum << " computed, "
      << (d.block->storedChecksum == d.block->computedChecksum ? "ok" : "MISMATCH") << "\n";
  }
  for (std::size_t t = 0; t < tableLayouts().size(); ++t) {
    const TableLayout& layout = tableLayouts()[t];
    for (std::size_t k = 0; k < d.tables[t].size(); ++k) {
      const Entry& e = d.tables[t][k];
      o << "  " << layout.entryName << " " << k + 1 << " @" << hex(e.address) << ":";
      for (std::size_t f = 0; f < layout.fields.size(); ++f) {
        const Field& field = layout.fields[f];
        o << (f ? ", " : " ") << spaced(field.name) << " ";
        if (std::string(field.name) == "identifier")
          o << identifierText(e[f], t == 1);
        else if (field.hex)
          o << hex(e[f], field.width * 2);
        else
          o << e[f];
      }
      o << "\n";
    }
  }
  return o.str();
}

void json(Json& j, const Decoded& d) {
  j.open('{').field("file", d.name).field("size", d.size);
  if (d.block) {
    j.key("words").open('[');
    for (std::size_t i = 0; i < pb::kWordCount; ++i)
      j.open('{')
          .field("index", i)
          .field("offset", 4 * i)
          .field("name", parameterWordName(i))
          .field("value", d.block->words[i])
          .close('}');
    j.close(']');
    j.key("checksum")
        .open('{')
        .field("stored", d.block->storedChecksum)
        .field("computed", d.block->computedChecksum)
        .field("ok", d.block->storedChecksum == d.block->computedChecksum)
        .close('}');
  }
  for (std::size_t t = 0; t < tableLayouts().size(); ++t) {
    const TableLayout& layout = tableLayouts()[t];
    j.key(layout.name).open('[');
    for (const Entry& e : d.tables[t]) {
      j.open('{').field("address", e.address);
      for (std::size_t f = 0; f < layout.fields.size(); ++f) j.field(layout.fields[f].name, e[f]);
      j.close('}');
    }
    j.close(']');
  }
  j.close('}');
}

}  // namespace

const char* parameterWordName(std::size_t i) {
  static const char* const names[pb::kWordCount] = {
      "J1939 bit rate",
      "J1939 time-out (ms)",
      "peer-to-peer",
      "J1939 device address",
      "CANopen node ID",
      "CANopen bit rate",
      "CANopen flags",
      "CANopen delay (ms)",
      "SDO client time-out",
      "node-guarding send period (ms)",
      "receive frames: count",
      "receive frames: address",
      "transmit frames: count",
      "transmit frames: address",
      "server SDO read entries: count",
      "server SDO read entries: address",
      "server SDO write entries: count",
      "server SDO write entries: address",
      "TPDO entries: count",
      "TPDO entries: address",
      "RPDO entries: count",
      "RPDO entries: address",
      "node-guarding entries: count",
      "node-guarding entries: address",
      "SDO client: read request identifier",
      "SDO client: read answer identifier",
      "SDO client: write request 1 identifier",
      "SDO client: write request 2 identifier",
      "SDO client: write answer identifier",
      "node guarding: frame 1 identifier",
      "node guarding: frame 2 identifier",
      "node guarding: frame 3 identifier",
      "node guarding: frame 4 identifier",
      "node guarding: frame 5 identifier",
      "fixed 0",
      "fixed 0x64000",
      "fixed 0",
      "fixed 0x66000",
      "fixed 1442",
      "fixed 1184",
      "fixed 0x0CFFC400",
      "fixed 0x0CFFB9C6",
      "fixed 0x18FFC7C6",
      "fixed 1000",
      "fixed 1000",
  };
  return i < pb::kWordCount ? names[i] : "";
}

DumpReport dumpBanks(const std::vector<BankInput>& banks, DumpFormat format) {
  std::vector<Decoded> decoded;
  bool ok = true;
  for (const BankInput& b : banks) {
    if (b.bankFile != kBankFile) continue;
    decoded.push_back(decode(b));
    ok = ok && decoded.back().problems.empty();
  }
  if (format == DumpFormat::Json) {
    Json j;
    j.open('{').field("product_type", std::uint64_t{kProductType}).key("banks").open('[');
    for (const Decoded& d : decoded) json(j, d);
    j.close(']').key("problems").open('[');
    for (const Decoded& d : decoded)
      for (const std::string& p : d.problems) j.value(p);
    j.close(']').field("ok", ok).close('}');
    return {j.text(), ok};
  }
  std::string out;
  for (const Decoded& d : decoded) {
    out += text(d);
    for (const std::string& p : d.problems) out += "PROBLEM: " + p + "\n";
  }
  if (ok) out += "banks consistent\n";
  return {out, ok};
}

}  // namespace tessaro::canopen
