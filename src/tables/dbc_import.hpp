#pragma once
// Appending the messages of a CAN database to a J1939 frame table: one row a
// message, every column the table has filled from the message. The rows then
// pass the window's own checks; what the table cannot take is refused before
// anything changes.
#include <filesystem>
#include <string>
#include <vector>

#include "tables/dbc_file.hpp"
#include "tables/table.hpp"

namespace tessaro {

// Whether the table is a J1939 frame table a database can fill (it has a
// PGN, a data page and a source address column).
bool takesDbcMessages(const TableSchema& schema);

// The cells one message gives in the table's columns (column 0 left empty).
// Empty when the message cannot be a J1939 frame (see j1939Refusal).
std::vector<std::string> dbcRowCells(const TableSchema& schema, ProductType type, const DbcMessage& message);

struct DbcImportResult {
  bool ok = false;
  std::string error;  // why nothing was added
  int firstRow = 0;   // grid row of the first row added
  int rowsAdded = 0;
};

// Appends `messages` after the table's last row. On a refusal the grid is as
// it was: a message that is no J1939 frame, rows below the table that hold
// data, more rows than fit, or a row the table's check refuses.
DbcImportResult appendDbcMessages(const TableRules& rules, const TextTable& texts, ProductType type,
                                  const std::vector<const DbcMessage*>& messages, TableGrid& grid);

// "EEC1 (PGN 0xF004, SA 0): ..." — how a message is named in messages.
std::string dbcMessageLabel(const DbcMessage& message);

// Where a project keeps copies of the databases imported into it, so the
// windows can name the messages and signals behind its numbers.
std::filesystem::path projectDatabaseFolder(const std::filesystem::path& projectDir);
// Every database kept in the project (unreadable ones left out).
std::vector<DbcFile> projectDatabases(const std::filesystem::path& projectDir);

// The message of the databases with this J1939 identity (any priority; a
// PDU1 message matches whatever its destination); nullptr when none.
const DbcMessage* findJ1939Message(const std::vector<DbcFile>& databases, int dataPage, int pgn, int sourceAddress);
// What the databases tell of a frame named as a table row names it (texts
// as typed): the message's name and comment, and for each of `byteCount`
// data bytes (at most 1785) from frame byte `firstByte` on the signals
// covering it. Nothing when no message matches.
struct FrameNotes {
  std::string message;
  std::vector<std::string> bytes;
};
FrameNotes frameNotes(const std::vector<DbcFile>& databases, const std::string& dataPage, const std::string& pgn,
                      const std::string& sourceAddress, int byteCount, int firstByte = 0);

// "EngineSpeed (rpm)" for the signals covering byte `byte` (0-based) of the
// message, joined by ", "; empty when none.
std::string signalsAtByte(const DbcMessage& message, int byte);

}  // namespace tessaro
