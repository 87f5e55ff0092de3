/*
 * Turns database messages into rows of a J1939 frame table and finds them again to annotate a
 * table. appendDbcMessages checks the table, the messages and the free rows first. It then builds
 * each row with dbcRowCells in a copy of the grid and runs the window's own validate before and
 * after, replacing the grid only when nothing is refused. projectDatabases reads the .dbc files of
 * the project's dbc folder in sorted order. findJ1939Message and frameNotes search those databases
 * by data page, PGN and source address, and the first match wins; signalsAtByte names the signals
 * over each byte.
 */
#include "tables/dbc_import.hpp"

#include <algorithm>
#include <cstdio>

#include "common/text.hpp"
#include "shell/project_vocabulary.hpp"
#include "tables/modbus_slave_j1939.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

bool is(const std::string& a, const char* b) { return a == b; }

// At least four upper-case hex digits, as 0xF004; a value above 0xFFFF simply takes more digits,
// so a transmit PGN of 0x1F004 comes out as "0x1F004".
std::string hex16(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(v));
  return buf;
}

// The byte number a receive table's Start Byte counts from: the devices with
// the COBID files store it less one, and the slave pair accepts no 0.
int firstByteNumber(const TableSchema& schema, ProductType type) {
  if (productRules(type).cobFiles || schema.window == kReceiveJ1939) return 1;
  return 0;
}

}  // namespace

bool takesDbcMessages(const TableSchema& schema) {
  // Either column name counts, since the tables kept in COBID files call the source address ID_DEV
  // and, in the transmit table, the data page DP.
  const bool pgn = schema.columnOf(attr::PGN) >= 0;
  const bool page = schema.columnOf(attr::DataPage) >= 0 || schema.columnOf(attr::DP) >= 0;
  const bool address = schema.columnOf(attr::SourceAddress) >= 0 || schema.columnOf(attr::ID_DEV) >= 0;
  return pgn && page && address;
}

std::string dbcMessageLabel(const DbcMessage& m) {
  // A standard 11-bit identifier has no PGN, so the label names the identifier itself, for example
  // "(identifier 0x0123)".
  if (!m.extended()) return m.name + " (identifier " + hex16(static_cast<int>(m.id())) + ")";
  const J1939Id j = splitJ1939Id(m.id());
  return m.name + " (PGN " + hex16(j.pgn()) + ", SA " + std::to_string(j.sourceAddress) + ")";
}

std::vector<std::string> dbcRowCells(const TableSchema& schema, ProductType type, const DbcMessage& m) {
  // appendDbcMessages refuses such messages before building any row, so an empty result there
  // never reaches setCell.
  if (!j1939Refusal(m).empty()) return {};
  const J1939Id j = splitJ1939Id(m.id());
  // A message of more than 8 data bytes needs the transport protocol, so its row is marked
  // multi-frame and carries its own byte count.
  const bool multiPacket = m.length > 8;
  // A missing cycle time or one of 0 makes the row a data-change one rather than a timed one.
  const bool cyclic = m.cycleTime && *m.cycleTime > 0;
  const std::string cycle = cyclic ? std::to_string(*m.cycleTime) : std::string();
  const int first = firstByteNumber(schema, type);
  // The 8-byte receive tables of the Modbus masters count the kept bytes of
  // every frame; the others read Start Byte and Num Bytes of multi-packet rows only.
  const bool keepsBytesOfEveryFrame = schema.window == "TFReceive_J1939_803";

  std::vector<std::string> cells(schema.columns.size());
  // Column 0 is the row number and stays empty.
  for (std::size_t c = 1; c < schema.columns.size(); ++c) {
    const ColumnSchema& col = schema.columns[c];
    const std::string& a = col.attribute;
    std::string v;
    // A fixed column wins over the message, so the transmit Num Byte of types without that column
    // stays "8" even for a 20-byte message.
    if (col.fixedValue) {
      v = *col.fixedValue;
    } else if (is(a, attr::DataPage) || is(a, attr::DP)) {
      v = std::to_string(j.dataPage);
    } else if (is(a, attr::PGN)) {
      v = hex16(j.pgn());
    } else if (is(a, attr::SourceAddress) || is(a, attr::ID_DEV)) {
      v = std::to_string(j.sourceAddress);
    } else if (is(a, attr::Priority)) {
      v = std::to_string(j.priority);
    } else if (is(a, attr::TransportProtocol) || is(a, attr::MultiFrame)) {
      v = multiPacket ? "Y" : "N";
    } else if (is(a, attr::StartByte)) {
      // For example, a 20-byte message in the receive table of a COBID-file type gets Start Byte 1
      // and Num Bytes 20, while an 8-byte one leaves both empty unless the table is
      // TFReceive_J1939_803.
      if (multiPacket || keepsBytesOfEveryFrame) v = std::to_string(first);
    } else if (is(a, attr::NumBytes) || is(a, attr::NByte)) {
      if (multiPacket || keepsBytesOfEveryFrame) v = std::to_string(m.length);
    } else if (is(a, attr::NumByte)) {
      v = std::to_string(m.length);
    } else if (is(a, attr::OnTimer)) {
      v = cyclic ? "Y" : "N";
    } else if (is(a, attr::DataChange)) {
      v = cyclic ? "N" : "Y";  // a message without a cycle is sent when its data change
    } else if (is(a, attr::SendTimer)) {
      v = cycle;
    } else if (is(a, attr::OnTimer_Time)) {
      v = cyclic ? cycle : col.missingValue;
    } else if (is(a, attr::TransmitionType)) {
      v = cyclic ? "On Timer" : "On Data Change";
    } else if (is(a, attr::Mnemonic)) {
      v = m.name;
    } else if (col.editor == CellEditor::CheckBox) {
      v = "N";
    } else {
      v = col.missingValue;  // what a row of an older file shows: Time(ms) 1000 ...
    }
    cells[c] = std::move(v);
  }
  return cells;
}

DbcImportResult appendDbcMessages(const TableRules& rules, const TextTable& texts, ProductType type,
                                  const std::vector<const DbcMessage*>& messages, TableGrid& grid) {
  DbcImportResult r;
  const TableSchema& schema = rules.schema;
  if (!takesDbcMessages(schema)) {
    r.error = "this table holds no J1939 frames";
    return r;
  }
  if (messages.empty()) {
    r.error = "no message chosen";
    return r;
  }
  for (const DbcMessage* m : messages) {
    const std::string why = j1939Refusal(*m);
    if (!why.empty()) {
      r.error = dbcMessageLabel(*m) + ": " + why;
      return r;
    }
  }
  const std::vector<int> table = tableRows(schema, grid);
  // New rows go right after the last row tableRows reports, or at grid row 1 in an empty table.
  // With 250 data rows and the last used row at 247, first is 248 and 3 rows are free.
  const int first = table.empty() ? 1 : table.back() + 1;
  const int free = schema.dataRows() - first + 1;
  const int wanted = static_cast<int>(messages.size());
  if (wanted > free) {
    r.error = "the table holds " + std::to_string(schema.dataRows()) + " frames; " + std::to_string(table.size()) +
              " are used, so " + std::to_string(std::max(free, 0)) + " of the " + std::to_string(wanted) +
              " messages fit";
    return r;
  }
  // Data below the table's end would be overwritten or swallowed into the table by the new rows,
  // so the import stops instead.
  for (int row = first; row < grid.rows(); ++row) {
    if (rowHasData(schema, grid, row)) {
      r.error = "row " + std::to_string(row) +
                " holds data below the end of the table; save or delete it before adding frames";
      return r;
    }
  }

  // The untouched grid is checked too, so that an error the table already had can be told apart
  // from one the import brings in.
  const auto before = rules.validate ? rules.validate(grid, texts, type) : std::nullopt;
  // Rows are written into a copy, and grid is replaced only at the very end, so every refusal
  // leaves it exactly as it was.
  TableGrid added = grid;
  for (int k = 0; k < wanted; ++k) {
    const std::vector<std::string> cells = dbcRowCells(schema, type, *messages[static_cast<std::size_t>(k)]);
    for (int c = 1; c < added.columns() && c < static_cast<int>(cells.size()); ++c)
      added.setCell(first + k, c, cells[static_cast<std::size_t>(c)]);
  }
  if (rules.validate) {
    const auto after = rules.validate(added, texts, type);
    // A table that was refused already is not the import's fault; a refusal
    // of an added row, or a new one of the whole table (a byte budget), is.
    if (after && (!before || after->row >= first || after->message != before->message)) {
      // An error on an added row is blamed on its message: an error at row first + 2 names
      // messages[2].
      const bool onAdded = after->row >= first && after->row < first + wanted;
      r.error = onAdded
                    ? dbcMessageLabel(*messages[static_cast<std::size_t>(after->row - first)]) + ": " + after->message
                    : after->message;
      return r;
    }
  }
  grid = std::move(added);
  r.ok = true;
  r.firstRow = first;
  r.rowsAdded = wanted;
  return r;
}

fs::path projectDatabaseFolder(const fs::path& projectDir) { return projectDir / "dbc"; }

std::vector<DbcFile> projectDatabases(const fs::path& projectDir) {
  std::vector<DbcFile> out;
  std::error_code ec;
  const fs::path folder = projectDatabaseFolder(projectDir);
  // The filesystem calls report errors into ec rather than throwing; a missing or unreadable
  // folder gives no databases.
  if (!fs::is_directory(folder, ec)) return out;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".dbc") files.push_back(e.path());
  // Sorted paths fix the search order, and so which database wins when two hold the same identity.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    // A file that readDbcFile refuses is left out without any message.
    DbcReadResult r = readDbcFile(f);
    if (r.file) out.push_back(std::move(*r.file));
  }
  return out;
}

const DbcMessage* findJ1939Message(const std::vector<DbcFile>& databases, int dataPage, int pgn, int sourceAddress) {
  for (const DbcFile& db : databases)
    for (const DbcMessage& m : db.messages) {
      // Standard identifiers and any other refused messages can never match.
      if (!j1939Refusal(m).empty()) continue;
      const J1939Id j = splitJ1939Id(m.id());
      // Priority is not compared, and neither is a PDU1 destination, so messages differing only in
      // those give the first one found.
      if (j.dataPage == dataPage && j.pgn() == pgn && j.sourceAddress == sourceAddress) return &m;
    }
  return nullptr;
}

std::string signalsAtByte(const DbcMessage& message, int byte) {
  std::string out;
  for (const DbcSignal& s : message.signalList) {
    const std::vector<int> bytes = s.bytes();
    if (std::find(bytes.begin(), bytes.end(), byte) == bytes.end()) continue;
    if (!out.empty()) out += ", ";
    out += s.name;
    if (!s.unit.empty()) out += " (" + s.unit + ")";
  }
  return out;
}

FrameNotes frameNotes(const std::vector<DbcFile>& databases, const std::string& dataPage, const std::string& pgn,
                      const std::string& sourceAddress, int byteCount, int firstByte) {
  FrameNotes notes;
  if (databases.empty()) return notes;
  // Each text is trimmed and must be read whole by textToIntStrict; a cell that is not gives no
  // notes at all.
  const auto dp = textToIntStrict(trimView(dataPage)), g = textToIntStrict(trimView(pgn)),
             sa = textToIntStrict(trimView(sourceAddress));
  if (!dp || !g || !sa) return notes;
  const DbcMessage* m = findJ1939Message(databases, *dp, *g, *sa);
  if (!m) return notes;
  notes.message = m->name + (m->comment.empty() ? std::string() : " - " + m->comment);
  // No message has more than 1785 bytes; a frame's list may be longer.
  notes.bytes.resize(static_cast<std::size_t>(std::clamp(byteCount, 0, 1785)));
  // Entry k lists the signals over message byte firstByte + k; a byte beyond every signal gets an
  // empty entry.
  for (std::size_t k = 0; k < notes.bytes.size(); ++k)
    notes.bytes[k] = signalsAtByte(*m, firstByte + static_cast<int>(k));
  return notes;
}

}  // namespace tessaro
