#pragma once
// `tessaro-cli import-dbc`: J1939 frames from a CAN database into a frame
// table of a project, with the window's own checks.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "shell/catalogue.hpp"

namespace tessaro {

extern const char* const kImportDbcHelp;

// Arguments after the command's name: PROJECT_DIR TABLE FILE.dbc
// [--messages NAME,...|--all]. Without a choice it lists the messages and
// adds nothing (exit 2). Exit 0: rows added and the table saved; 1: refused
// (the table file untouched); 2: usage. The product type is the one the
// project folder names, else `given` (--type), else `fallback`.
int runImportDbc(const std::vector<std::string>& args, std::optional<ProductType> given, ProductType fallback,
                 std::ostream& out, std::ostream& err);

}  // namespace tessaro
