#pragma once
// `tessaro-cli import-dbc`: J1939 frames from a CAN database into a frame
// table of a project, with the window's own checks.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "shell/catalogue.hpp"
#include "tables/dbc_file.hpp"

namespace tessaro {

extern const char* const kImportDbcHelp;

// Arguments after the command's name: PROJECT_DIR TABLE FILE.dbc
// [--messages NAME,...|--all]. Without a choice it lists the messages and
// adds nothing (exit 2). Exit 0: rows added and the table saved; 1: refused
// (the table file untouched); 2: usage.
int runImportDbc(const std::vector<std::string>& args, ProductType type, std::ostream& out, std::ostream& err);

// Where a project keeps copies of the databases imported into it, so the
// windows can name the messages and signals behind its numbers.
std::filesystem::path projectDatabaseFolder(const std::filesystem::path& projectDir);
// Every database kept in the project (unreadable ones left out).
std::vector<DbcFile> projectDatabases(const std::filesystem::path& projectDir);

// The message of the databases with this J1939 identity (any priority; a
// PDU1 message matches whatever its destination); nullptr when none.
const DbcMessage* findJ1939Message(const std::vector<DbcFile>& databases, int dataPage, int pgn, int sourceAddress);
// "EngineSpeed (rpm)" for the signals covering byte `byte` (0-based) of the
// message, joined by ", "; empty when none.
std::string signalsAtByte(const DbcMessage& message, int byte);

}  // namespace tessaro
