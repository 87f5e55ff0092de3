// tessaro-cli: builds, checks and decodes project configurations without
// windows. Exit codes: 0 success, 1 build or validation error (or, with
// check --strict, a warning), 2 usage (a --type the project contradicts too).
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/import_dbc.hpp"
#include "cli/project_check.hpp"
#include "cli/project_type.hpp"
#include "cli/table_command.hpp"
#include "common/atomic_file.hpp"
#include "common/process_signals.hpp"
#include "common/text.hpp"
#include "compiler/bank.hpp"
#include "compiler/image_registry.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "descriptors/eds_check.hpp"
#include "shell/project_checks.hpp"
#include "shell/projects.hpp"
#include "shell/texts.hpp"
#include "tables/table_checks.hpp"
#include "update/update_cli.hpp"

namespace fs = std::filesystem;
using namespace tessaro;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kMainHelp =
    "Usage: tessaro-cli [--type N] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  build PROJECT_DIR       compile the project and write its bank files into PROJECT_DIR/bin\n"
    "  check [--strict] PROJECT_DIR\n"
    "                          run the table checks and the build (nothing written); print errors and warnings\n"
    "  dump [--json] FILE...   decode bank files into readable text (or JSON)\n"
    "  eds PROJECT_DIR OUT     write the project's EDS file (CANopen gateway)\n"
    "  eds --check FILE        check any EDS file for conformance\n"
    "  gsd PROJECT_DIR OUT     write the PROFIBUS GSD file of the project\n"
    "  update-command ARGS     print the updater program and command line an update dialog would start\n"
    "  import-dbc PROJECT_DIR TABLE FILE.dbc [--messages NAME,...|--all]\n"
    "                          append J1939 messages of a CAN database to a J1939 frame table\n"
    "  table export|import PROJECT_DIR TABLE FILE.csv\n"
    "                          write a table as CSV, or replace its rows by a CSV file (the window's checks)\n"
    "\n"
    "Options:\n"
    "  --type N   product type to serve (default: the type the project folder names in its\n"
    "             file product_type, else the type of this build)\n"
    "  --help     show this text; COMMAND --help describes one command\n"
    "\n"
    "Exit codes: 0 success (check: no errors; warnings allowed unless --strict),\n"
    "1 build or validation error (check --strict: also a warning),\n"
    "2 usage error, also a --type that the project's product_type file contradicts.\n";

const char* const kBuildHelp =
    "Usage: tessaro-cli [--type N] build PROJECT_DIR\n"
    "\n"
    "Compiles the project's table files into the bank files of the product type and\n"
    "writes them into PROJECT_DIR/bin, replacing the old ones only when all new ones\n"
    "were written. Prints each file with its size. On an error nothing is written.\n";

const char* const kCheckHelp =
    "Usage: tessaro-cli [--type N] check [--strict] PROJECT_DIR\n"
    "\n"
    "Runs the check of every table of the product type, as its dialog's OK would,\n"
    "and prints each table's first error; then runs the whole build in memory\n"
    "(nothing is written) and prints what stops it, with file, row and attribute,\n"
    "so a project that passes the check builds. Then makes the device file of the\n"
    "type in memory (EDS for type 4, GSD for type 8).\n"
    "Warnings (\"warning: \" lines) name what the build leaves out (a map row or\n"
    "server SDO object whose frame is no longer in the frame table) and what stops\n"
    "the device file; the banks still build.\n"
    "  --strict   warnings fail the check too\n"
    "Exit codes: 0 no errors, 1 an error (or, with --strict, a warning), 2 usage.\n";

const char* const kDumpHelp =
    "Usage: tessaro-cli [--type N] dump [--json] FILE...\n"
    "\n"
    "Decodes the bank files of the product type, each recognised by its name (e.g.\n"
    "bank1.bin, bank2.bin): every parameter word by name, every table entry, with the\n"
    "checksum, sizes and table addresses verified. Bank files of the build that are\n"
    "not named are taken from the folder of the first one. Exit code 1 when a bank is\n"
    "inconsistent or a file is not a bank of the type.\n"
    "  --json   machine-readable output\n";

const char* const kEdsHelp =
    "Usage: tessaro-cli [--type N] eds PROJECT_DIR OUT.eds\n"
    "       tessaro-cli eds --check FILE.eds\n"
    "\n"
    "Writes the EDS file of the project, as the configurator's EDS step does, to OUT.eds\n"
    "(replaced only when the whole file was made; on an error nothing is written), then\n"
    "checks it and prints what a CANopen tool would object to as warnings. Without --type\n"
    "the product type is the CANopen gateway's (4) when this build's type has no EDS file.\n"
    "  --check   only check FILE: its syntax, the object lists against the object\n"
    "            sections, SubNumber counts, data and access types, PDO mapping flags,\n"
    "            values, COB-IDs and PDO mapping entries. Exit code 1 when it has problems.\n";
const char* const kGsdHelp =
    "Usage: tessaro-cli [--type N] gsd PROJECT_DIR OUT.gsd\n"
    "\n"
    "Writes the PROFIBUS GSD file of the project, as the main window's GSD step does:\n"
    "the module check first, then the file. OUT is given the extension .gsd when it\n"
    "does not end with it and names no folder, device or link; an existing file is\n"
    "replaced. Exit code 1, with the message the configurator would show, when the\n"
    "project cannot be described or OUT cannot be written.\n";

const char* const kUpdateCommandHelp =
    "Usage: tessaro-cli [--type N] update-command --route can|usb|serial|tcp|ethernet\n"
    "         [--port P] [--ip A.B.C.D] [--bitrate-index I]\n"
    "         [--options FW,FR,PW,PR | --update-option 0|1|2 [--read-back]] PROJECT_DIR\n"
    "\n"
    "Prints the updater program (in the folder of tessaro-cli) and the command line that\n"
    "the update dialog of the route would start it with for the project. For the routes\n"
    "that use NetLoader, writes NetLoader.xml beside tessaro-cli and names it.\n"
    "  --route           can (converter), usb, serial, tcp or ethernet\n"
    "  --port            COM port of the can, usb and serial routes\n"
    "  --ip              device address of the tcp and ethernet routes\n"
    "  --bitrate-index   CAN bit rate list entry, 0 (search) to 11\n"
    "  --options         the four check boxes: any of FW, FR, PW, PR (NO: none)\n"
    "  --update-option   the options list of the usb and ethernet forms, with --read-back\n"
    "--type may also follow update-command.\n";

struct Args {
  int productType = TESSARO_PRODUCT_TYPE;
  bool typeGiven = false;
  std::string command;
  bool help = false;
  bool json = false;
  bool check = false;
  bool strict = false;
  std::vector<std::string> operands;
};

int usage(const std::string& message, const char* help = kMainHelp) {
  std::cerr << "tessaro-cli: " << message << "\n\n" << help;
  return kUsage;
}

const char* helpOf(const std::string& command) {
  if (command == "build") return kBuildHelp;
  if (command == "check") return kCheckHelp;
  if (command == "dump") return kDumpHelp;
  if (command == "gsd") return kGsdHelp;
  if (command == "update-command") return kUpdateCommandHelp;
  if (command == "eds") return kEdsHelp;
  if (command == "import-dbc") return kImportDbcHelp;
  if (command == "table") return kTableHelp;
  return kMainHelp;
}

// Parses the command line; returns an exit code when parsing ends the run.
std::optional<int> parse(int argc, char** argv, Args& a) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      a.help = true;
    } else if (options && (arg == "--type" || arg.rfind("--type=", 0) == 0)) {
      std::string value;
      if (arg == "--type") {
        if (i + 1 >= argc) return usage("--type needs a product type number");
        value = argv[++i];
      } else {
        value = arg.substr(7);
      }
      auto type = textToIntStrict(value);
      if (!type || !isKnownProductType(*type))
        return usage("\"" + value + "\" is not a product type (0 to 10 or 1006)");
      a.productType = *type;
      a.typeGiven = true;
    } else if (options && arg == "--json") {
      a.json = true;
    } else if (options && arg == "--check") {
      a.check = true;
    } else if (options && arg == "--strict") {
      a.strict = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return usage("unknown option " + arg, helpOf(a.command));
    } else if (a.command.empty()) {
      a.command = arg;
    } else {
      a.operands.push_back(arg);
    }
  }
  return std::nullopt;
}

// The product type for the project in `dir`: the one its folder names,
// unless --type says otherwise (refused, exit code 2) or it names none.
std::optional<int> resolveType(Args& a, const fs::path& dir, int& code) {
  const ProjectTypeChoice choice =
      chooseProjectType(dir, a.typeGiven ? std::optional<ProductType>(a.productType) : std::nullopt, a.productType);
  if (choice.ok) {
    a.productType = choice.type;
    a.typeGiven = a.typeGiven || choice.named;
    return choice.type;
  }
  std::cerr << "tessaro-cli: " << choice.message << "\n";
  code = a.typeGiven ? kUsage : kFailed;
  return std::nullopt;
}

int runBuild(Args a) {
  if (a.operands.size() != 1) return usage("build takes one PROJECT_DIR", kBuildHelp);
  int code = kOk;
  if (!resolveType(a, a.operands[0], code)) return code;
  if (!findImage(a.productType)) {
    std::cerr << imageUnavailableMessage(a.productType) << "\n";
    return kFailed;
  }
  const BuildOutcome out = buildAndSave(fs::path(a.operands[0]), a.productType);
  if (!out.ok) {
    std::cerr << "Build failed: " << out.message << "\n";
    return kFailed;
  }
  for (const SavedBank& f : out.files) std::cout << displayPath(f.path) << "  " << f.size << " bytes\n";
  return kOk;
}

int runCheck(Args a) {
  if (a.operands.size() != 1) return usage("check takes one PROJECT_DIR", kCheckHelp);
  const fs::path dir(a.operands[0]);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "The project folder " << displayPath(dir) << " does not exist.\n";
    return kFailed;
  }
  int code = kOk;
  if (!resolveType(a, dir, code)) return code;
  return printCheckReport(checkProject(dir, a.productType), a.strict, std::cout, std::cerr);
}

// Reads one bank file for a dump; refuses anything that is not a regular
// file or is larger than any bank of the type, before reading it.
std::optional<BankInput> loadBank(const fs::path& path, const std::string& bankFile, const ImageRecord& image,
                                  std::string& error) {
  ExistingFile f = readExistingFile(path, image.largestBank);
  if (f.status != ExistingFile::Status::Ok) {
    error = "Cannot read the file " + displayPath(path) + ": " +
            (f.status == ExistingFile::Status::Missing ? std::string("it does not exist") : f.error);
    if (f.error.find("more than") != std::string::npos)
      error += " (the largest bank file of product type " + std::to_string(image.type) + ")";
    return std::nullopt;
  }
  return BankInput{bankFile, displayPath(path), {f.bytes.begin(), f.bytes.end()}};
}

int runDump(const Args& a) {
  if (a.operands.empty()) return usage("dump needs at least one bank file", kDumpHelp);
  const ImageRecord* image = findImage(a.productType);
  if (!image || !image->dump) {
    std::cerr << "Decoding the bank files of product type " << a.productType << " is not available yet.\n";
    return kFailed;
  }
  const std::vector<std::string> names = bankFilesOf(a.productType);
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  std::vector<BankInput> banks;
  auto given = [&](const std::string& bankFile) {
    return std::any_of(banks.begin(), banks.end(), [&](const BankInput& b) { return b.bankFile == bankFile; });
  };
  std::string error;
  // A file's role is its name, never its size.
  for (const std::string& operand : a.operands) {
    const std::string file = fs::path(operand).filename().string();
    auto bank = loadBank(operand, file, *image, error);
    if (!bank) {
      std::cerr << error << "\n";
      return kFailed;
    }
    if (std::find(names.begin(), names.end(), file) == names.end()) {
      std::cerr << "Cannot tell which bank " << operand << " is: the bank files of product type " << a.productType
                << " are " << list << ".\n";
      return kFailed;
    }
    if (given(file)) return usage("two files given as " + file, kDumpHelp);
    banks.push_back(std::move(*bank));
  }
  // The banks of a build belong together: those not named are taken from
  // the folder of the first one, when they are there.
  const fs::path folder = fs::path(a.operands.front()).parent_path();
  for (const std::string& n : names) {
    std::error_code ec;
    if (given(n) || !fs::exists(folder / n, ec)) continue;
    auto bank = loadBank(folder / n, n, *image, error);
    if (!bank) {
      std::cerr << error << "\n";
      return kFailed;
    }
    banks.push_back(std::move(*bank));
  }
  const DumpReport report = image->dump(banks, a.json ? DumpFormat::Json : DumpFormat::Text);
  std::cout << report.output;
  return report.ok ? kOk : kFailed;
}

int runEdsCheck(const Args& a) {
  if (a.operands.size() != 1) return usage("eds --check takes one FILE", kEdsHelp);
  const fs::path file(a.operands[0]);
  std::error_code ec;
  constexpr std::uintmax_t kLargest = 16u << 20;  // far beyond any EDS file
  if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kLargest) {
    std::cerr << "Cannot check " << displayPath(file) << ": it is not a regular file of at most " << kLargest
              << " bytes.\n";
    return kFailed;
  }
  const auto text = readFileBytes(file);
  if (!text) {
    std::cerr << "Cannot read the file " << displayPath(file) << "\n";
    return kFailed;
  }
  const std::vector<EdsProblem> problems = checkEds(*text);
  for (const EdsProblem& p : problems)
    std::cout << displayPath(file) << ": " << (p.line > 0 ? "line " + std::to_string(p.line) + ": " : "") << p.message
              << "\n";
  if (problems.empty()) std::cout << displayPath(file) << ": no problems found\n";
  return problems.empty() ? kOk : kFailed;
}

int runEds(Args a) {
  if (a.check) return runEdsCheck(a);
  if (a.operands.size() != 2) return usage("eds takes PROJECT_DIR and OUT.eds", kEdsHelp);
  int code = kOk;
  if (!resolveType(a, a.operands[0], code)) return code;
  int type = a.productType;
  if (!a.typeGiven && !findDescriptor(type, DeviceFileKind::EDS))
    for (const DescriptorRecord& r : descriptorRegistry())
      if (r.kind == DeviceFileKind::EDS) type = r.type;
  const DescriptorRecord* eds = findDescriptor(type, DeviceFileKind::EDS);
  if (!eds) {
    std::cerr << "Product type " << type << " has no EDS file.\n";
    return kFailed;
  }
  const fs::path target(a.operands[1]);
  const IoResult written = writeDeviceFile(*eds, fs::path(a.operands[0]), target);
  if (!written) {
    std::cerr << "The EDS file was not written: " << written.message << "\n";
    return kFailed;
  }
  const std::string text = readFileBytes(target).value_or("");
  std::cout << displayPath(target) << "  " << text.size() << " bytes\n";
  for (const EdsProblem& p : checkEds(text))
    std::cerr << "warning: " << displayPath(target) << ": "
              << (p.line > 0 ? "line " + std::to_string(p.line) + ": " : "") << p.message << "\n";
  return kOk;
}

const TextTable& englishTexts() {
  static const TextTable texts;
  return texts;
}

// A device description file, as the main window's step writes it.
int runDeviceFile(Args a, DeviceFileKind kind, const char* help) {
  if (a.operands.size() != 2) return usage("takes PROJECT_DIR and the file to write", help);
  const fs::path dir(a.operands[0]);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "The project folder " << displayPath(dir) << " does not exist.\n";
    return kFailed;
  }
  int code = kOk;
  if (!resolveType(a, dir, code)) return code;
  const DescriptorRecord* record = findDescriptor(a.productType, kind);
  if (!record) {
    std::cerr << "Product type " << a.productType << " has no " << (kind == DeviceFileKind::GSD ? "GSD" : "EDS")
              << " file.\n";
    return kFailed;
  }
  if (const std::string refused = deviceFileStepRefusal(*record, dir, englishTexts()); !refused.empty()) {
    std::cerr << refused << "\n";
    return kFailed;
  }
  const fs::path target = withExtension(*record, fs::path(a.operands[1]));
  if (const IoResult written = writeDeviceFile(*record, dir, target); !written) {
    std::cerr << written.message << "\n";
    return kFailed;
  }
  std::cout << displayPath(target) << "  " << fs::file_size(target, ec) << " bytes\n";
  return kOk;
}

// The folder of this program: updaters and MASTER are looked for beside it.
fs::path executableFolder(const char* argv0) {
  std::error_code ec;
#ifdef _WIN32
  std::wstring buf(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  if (n > 0 && n < buf.size()) return fs::path(buf.substr(0, n)).parent_path();
#else
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.parent_path();
#endif
  const fs::path p = fs::absolute(fs::path(argv0 ? argv0 : ""), ec);
  return ec ? fs::current_path(ec) : p.parent_path();
}

// Position of the command when it is `name`; only --type and --help may
// stand before it. Its own arguments follow their own rules.
int commandPosition(int argc, char** argv, const std::string& name) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--type")
      ++i;
    else if (arg.rfind("--type=", 0) == 0 || arg == "--help" || arg == "-h")
      continue;
    else if (arg == "--")
      return i + 1 < argc && std::string(argv[i + 1]) == name ? i + 1 : 0;
    else
      return arg == name ? i : 0;
  }
  return 0;
}

int runUpdateCommandLine(int argc, char** argv, int position) {
  Args a;
  if (auto code = parse(position, argv, a)) return *code;
  std::vector<std::string> rest(argv + position + 1, argv + argc);
  if (a.help || std::find(rest.begin(), rest.end(), "--help") != rest.end() ||
      std::find(rest.begin(), rest.end(), "-h") != rest.end()) {
    std::cout << kUpdateCommandHelp;
    return kOk;
  }
  // The type given before the command (or the build's), unless the command's
  // own --type follows.
  std::vector<std::string> args{"--type", std::to_string(a.productType)};
  args.insert(args.end(), rest.begin(), rest.end());
  return runUpdateCommand(args, std::cout, std::cerr, executableFolder(argc > 0 ? argv[0] : nullptr));
}

// import-dbc and table read their own arguments; --type stands before them.
using ProjectCommand = int (*)(const std::vector<std::string>&, std::optional<ProductType>, ProductType, std::ostream&,
                               std::ostream&);
int runProjectCommandLine(int argc, char** argv, int position, ProjectCommand run) {
  Args a;
  if (auto code = parse(position, argv, a)) return *code;
  std::vector<std::string> rest(argv + position + 1, argv + argc);
  if (a.help) rest.insert(rest.begin(), "--help");
  const std::optional<ProductType> given = a.typeGiven ? std::optional<ProductType>(a.productType) : std::nullopt;
  return run(rest, given, TESSARO_PRODUCT_TYPE, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  tessaro::ignoreOutputSignals();
  if (const int position = commandPosition(argc, argv, "update-command"))
    return runUpdateCommandLine(argc, argv, position);
  if (const int position = commandPosition(argc, argv, "import-dbc"))
    return runProjectCommandLine(argc, argv, position, runImportDbc);
  if (const int position = commandPosition(argc, argv, "table"))
    return runProjectCommandLine(argc, argv, position, runTableCommand);
  Args a;
  if (auto code = parse(argc, argv, a)) return *code;
  if (a.help) {
    std::cout << helpOf(a.command);
    return kOk;
  }
  if (a.command.empty()) return usage("no command given");
  if (a.json && a.command != "dump") return usage("--json belongs to dump", helpOf(a.command));
  if (a.check && a.command != "eds") return usage("--check belongs to eds", helpOf(a.command));
  if (a.strict && a.command != "check") return usage("--strict belongs to check", helpOf(a.command));
  if (a.command == "build") return runBuild(a);
  if (a.command == "check") return runCheck(a);
  if (a.command == "dump") return runDump(a);
  if (a.command == "eds") return runEds(a);
  if (a.command == "gsd") return runDeviceFile(a, DeviceFileKind::GSD, kGsdHelp);
  return usage("unknown command " + a.command);
}
