/*
 * Carries out import-dbc, which parses its own options instead of taking CommandOptions. It finds
 * the project's table through findCommandTable, requires a table that takes J1939 frames, then
 * reads and parses the DBC file. With no choice given it only lists the messages. Otherwise it
 * picks messages by --all or --messages and appends them to the loaded grid in memory. Only when
 * that succeeds is the database copied into the project's dbc folder and the table saved, in that
 * order.
 */
#include "cli/import_dbc.hpp"

#include <algorithm>
#include <set>

#include "cli/command_table.hpp"
#include "common/atomic_file.hpp"
#include "shell/texts.hpp"
#include "tables/dbc_import.hpp"
#include "tables/project_table.hpp"

namespace tessaro {

namespace fs = std::filesystem;

const char* const kImportDbcHelp =
    "Usage: tessaro-cli [--type N] import-dbc PROJECT_DIR TABLE FILE.dbc [--messages NAME,...|--all]\n"
    "\n"
    "Appends J1939 messages of a CAN database (DBC) file to a J1939 frame table of the\n"
    "project, one row a message: PGN, priority, data page, source address, length or\n"
    "transport protocol, send timer from the cycle time, mnemonic from the message name.\n"
    "The rows then pass the table window's own checks; when anything does not fit, nothing\n"
    "is added and the table file stays as it is. A copy of the database is kept in the\n"
    "project's dbc folder, so the windows can name the messages and signals.\n"
    "  TABLE        the table file's name (J1939_Receive.xml) or its window's name\n"
    "  --messages   the messages to add, by name, comma-separated, in this order\n"
    "  --all        every message with a J1939 (29-bit) identifier; the others are named and left out\n"
    "Without --messages or --all the file's messages are listed and nothing is added.\n"
    "Exit codes: 0 rows added, 1 refused (nothing changed), 2 usage error.\n";

namespace {

// Empty pieces are dropped and spaces are kept, so "a,,b," gives {"a","b"} and "a, b" gives {"a","
// b"}.
std::vector<std::string> splitNames(const std::string& list) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : list) {
    if (c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

void listMessages(const DbcFile& db, std::ostream& out) {
  out << "Messages (name, PGN, source address, length, cycle time, signals):\n";
  for (const DbcMessage& m : db.messages) {
    // A non-empty reason marks a message that --all would leave out.
    const std::string why = j1939Refusal(m);
    out << "  " << dbcMessageLabel(m) << ", " << m.length << " bytes, "
        << (m.cycleTime ? std::to_string(*m.cycleTime) + " ms" : std::string("no cycle")) << ", " << m.signalList.size()
        << " signals";
    if (!why.empty()) out << " -- not importable: " << why;
    out << "\n";
  }
}

}  // namespace

int runImportDbc(const std::vector<std::string>& args, std::optional<ProductType> given, ProductType fallback,
                 std::ostream& out, std::ostream& err) {
  std::vector<std::string> positional;
  std::optional<std::vector<std::string>> names;
  bool all = false;
  // Options may stand anywhere among the three positionals, and --help answers at once unless an
  // earlier option was already refused.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << kImportDbcHelp;
      return 0;
    }
    if (a == "--all") {
      all = true;
    } else if (a == "--messages") {
      if (i + 1 >= args.size()) {
        err << "import-dbc: --messages needs a list of message names\n";
        return 2;
      }
      // The next argument is always taken as the list, even when it starts with "--"; a later
      // --messages replaces an earlier list.
      names = splitNames(args[++i]);
    } else if (a.rfind("--", 0) == 0) {
      err << "import-dbc: unknown option " << a << "\n" << kImportDbcHelp;
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  // Exactly three positionals, and --all and --messages exclude each other.
  if (positional.size() != 3 || (all && names)) {
    err << kImportDbcHelp;
    return 2;
  }
  const fs::path projectDir = positional[0];
  const fs::path dbcPath = positional[2];
  const CommandTable found = findCommandTable(projectDir, positional[1], given, fallback);
  if (!found.table) {
    err << "import-dbc"
        << ": " << found.message << "\n";
    return found.exitCode;
  }
  const ProductType type = found.type;
  const ProjectTable& table = *found.table;
  if (!takesDbcMessages(table.rules.schema)) {
    err << "import-dbc: " << table.fileName << " holds no J1939 frames\n";
    return 1;
  }
  // The DBC file is read whole with a 16 MiB cap, and its bytes are kept for the copy made later.
  const ExistingFile raw = readExistingFile(dbcPath, 16u * 1024u * 1024u);
  if (raw.status != ExistingFile::Status::Ok) {
    err << "import-dbc: " << displayPath(dbcPath) << ": "
        << (raw.status == ExistingFile::Status::Missing ? "the file does not exist" : raw.error) << "\n";
    return 1;
  }
  DbcReadResult read = parseDbc(raw.bytes);
  if (!read.file) {
    err << "import-dbc: " << displayPath(dbcPath) << ": " << read.error << "\n";
    return 1;
  }
  const DbcFile& db = *read.file;
  // Listing still exits 2, because no choice was made even though the file parsed.
  if (!all && !names) {
    listMessages(db, out);
    err << "import-dbc: nothing added; give --messages NAME,... or --all\n";
    return 2;
  }

  std::vector<const DbcMessage*> chosen;
  if (all) {
    // With --all, refused messages are reported on out and skipped, so the chosen list may be
    // shorter than the file's.
    for (const DbcMessage& m : db.messages) {
      const std::string why = j1939Refusal(m);
      if (why.empty())
        chosen.push_back(&m);
      else
        out << "Left out " << dbcMessageLabel(m) << ": " << why << "\n";
    }
  } else {
    // Named messages are not filtered by j1939Refusal here; an unknown or repeated name aborts
    // with 1 before the table is loaded, and the given order is kept.
    std::set<std::string> seen;
    for (const std::string& n : *names) {
      const DbcMessage* m = db.find(n);
      if (!m) {
        err << "import-dbc: " << displayPath(dbcPath) << " has no message " << n << "\n";
        return 1;
      }
      if (!seen.insert(n).second) {
        err << "import-dbc: message " << n << " is named twice\n";
        return 1;
      }
      chosen.push_back(m);
    }
  }

  LoadedProjectTable loaded = loadProjectTable(table);
  if (!loaded.grid) {
    err << "import-dbc: " << loaded.error << "\n";
    return 1;
  }
  // Built once on the first import and reused afterwards.
  static const TextTable texts;
  // The rows are appended to the in-memory grid only; the table file stays as it is until
  // saveTable.
  const DbcImportResult added = appendDbcMessages(table.rules, texts, type, chosen, *loaded.grid);
  if (!added.ok) {
    err << "import-dbc: " << table.fileName << ": " << added.error << "; nothing was added\n";
    return 1;
  }
  // The copy keeps the DBC file's own name inside the project's database folder.
  const fs::path copy = projectDatabaseFolder(projectDir) / dbcPath.filename();
  std::error_code ec;
  fs::create_directories(copy.parent_path(), ec);
  if (ec) {
    err << "import-dbc: cannot create the folder " << displayPath(copy.parent_path()) << ": " << ec.message()
        << "; nothing was added\n";
    return 1;
  }
  // The copy first: a table whose names cannot be shown is still right, a
  // table saved without the copy would lose them.
  if (IoResult io = writeFileAtomic(copy, raw.bytes); !io) {
    err << "import-dbc: " << io.message << "; nothing was added\n";
    return 1;
  }
  // If saving fails here, the database copy written just before stays in place.
  if (IoResult io = saveTable(table.rules.schema, *loaded.grid, type, table.file); !io) {
    err << "import-dbc: " << io.message << "\n";
    return 1;
  }
  // The row range is inclusive: firstRow 12 with 3 rows added prints "rows 12-14".
  out << "Added " << added.rowsAdded << (added.rowsAdded == 1 ? " row" : " rows") << " to " << table.fileName
      << " (rows " << added.firstRow << "-" << added.firstRow + added.rowsAdded - 1 << "); database kept as "
      << displayPath(copy) << "\n";
  return 0;
}

}  // namespace tessaro
