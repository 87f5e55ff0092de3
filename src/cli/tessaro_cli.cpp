/*
 * Dispatches one tessaro-cli command line through a static table of commands, which also supplies
 * the general help and the help of each command. runTessaroCli takes one of two paths. For a
 * command marked ownArguments, only the words before the command word are parsed (for --type and
 * --help), and the command gets every word after it. For the others, parseLine takes the whole
 * line apart into type, help, command word, command-only flags and operands; each flag is then
 * matched to its command, and the command gets its operands plus a bool saying whether its own
 * flag was given.
 */
#include "cli/tessaro_cli.hpp"

#include <algorithm>
#include <optional>

#include "cli/bank_commands.hpp"
#include "cli/device_file_commands.hpp"
#include "cli/import_dbc.hpp"
#include "cli/table_command.hpp"
#include "common/text.hpp"
#include "update/update_cli.hpp"

namespace tessaro {

namespace {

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

// Looks at every word, operands included.
bool hasHelp(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

// The type given before the command (or the build's) goes first, so the
// command's own --type, when it follows, wins.
int runUpdateCommandLine(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out,
                         std::ostream& err) {
  // Help ends the run before a --type is added or any other word is looked at.
  if (hasHelp(args)) {
    out << kUpdateCommandHelp;
    return kCliOk;
  }
  std::vector<std::string> typed{"--type", std::to_string(options.typeOrBuild())};
  typed.insert(typed.end(), args.begin(), args.end());
  return runUpdateCommand(typed, out, err, options.context.programFolder);
}

// The project commands that take the type given (--type) and the build's apart.
using ProjectCommandRun = int (*)(const std::vector<std::string>&, std::optional<ProductType>, ProductType,
                                  std::ostream&, std::ostream&);
// Adapts a run function that takes the optional --type and the build's type separately to the
// CommandRun form the command table stores.
template <ProjectCommandRun run>
int withProjectType(const std::vector<std::string>& args, const CommandOptions& options, std::ostream& out,
                    std::ostream& err) {
  return run(args, options.type, options.context.buildType, out, err);
}

// The options that belong to one command alone; given with another command, the
// first of this list is named.
struct CommandFlag {
  const char* option;
  const char* command;
};
// Each option belongs to exactly one command; runTessaroCli turns a match into the bool it hands
// that command.
constexpr CommandFlag kCommandFlags[] = {{"--json", "dump"}, {"--check", "eds"}, {"--strict", "check"}};

struct ParsedLine {
  std::optional<ProductType> type;
  std::string command;
  bool help = false;
  std::vector<std::string> flags;  // the kCommandFlags options given
  std::vector<std::string> operands;
};

// An exact-name linear search; nullptr for any unknown name, the empty one included.
const CliCommand* findCommand(const std::string& name) {
  for (const CliCommand& c : cliCommands())
    if (name == c.name) return &c;
  return nullptr;
}

// Falls back to the general help when no command word has been seen yet or the word is unknown.
std::string helpOf(const std::string& command) {
  const CliCommand* c = findCommand(command);
  return c ? c->help : cliHelp();
}

// Parses the first `to` arguments; returns an exit code when parsing ends the run.
std::optional<int> parseLine(const std::vector<std::string>& args, std::size_t to, ParsedLine& p, std::ostream& err) {
  // Once "--" is seen, every later word, even one starting with "-", becomes the command word or
  // an operand.
  bool options = true;
  for (std::size_t i = 0; i < to; ++i) {
    const std::string& arg = args[i];
    const CommandFlag* flag = nullptr;
    // Every command's flags are recognised here, whatever the command; a flag given to the wrong
    // command is refused later, in runTessaroCli.
    for (const CommandFlag& f : kCommandFlags)
      if (options && arg == f.option) flag = &f;
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      p.help = true;
    } else if (options && (arg == "--type" || arg.rfind("--type=", 0) == 0)) {
      std::string value;
      if (arg == "--type") {
        // A --type at the very end of the parsed range has no value, which is a usage error.
        if (i + 1 >= to) return cliUsage(err, "--type needs a product type number", cliHelp());
        value = args[++i];
      } else {
        // Skips the seven characters of "--type=", so "--type=3" yields "3".
        value = arg.substr(7);
      }
      auto type = textToIntStrict(value);
      // The value must parse as a whole integer and be in the catalogue; a later --type replaces
      // an earlier one.
      if (!type || !isKnownProductType(*type))
        return cliUsage(err, "\"" + value + "\" is not a product type (" + knownProductTypesText() + ")", cliHelp());
      p.type = *type;
    } else if (flag) {
      p.flags.push_back(flag->option);
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return cliUsage(err, "unknown option " + arg, helpOf(p.command));
    } else if (p.command.empty()) {
      p.command = arg;
    } else {
      p.operands.push_back(arg);
    }
  }
  return std::nullopt;
}

bool given(const ParsedLine& p, const char* option) {
  return std::find(p.flags.begin(), p.flags.end(), option) != p.flags.end();
}

// The position of the command word when it names a command that reads its
// own arguments: only --type and --help may stand before it.
std::optional<std::size_t> ownArgumentsCommand(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--type") {
      // The value is skipped too; a trailing --type with no value ends the loop with nullopt.
      ++i;
      continue;
    }
    if (arg.rfind("--type=", 0) == 0 || arg == "--help" || arg == "-h") continue;
    // After "--", the command word is the argument that follows it.
    const std::size_t at = arg == "--" ? i + 1 : i;
    const CliCommand* c = at < args.size() ? findCommand(args[at]) : nullptr;
    return c && c->ownArguments ? std::optional<std::size_t>(at) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// A function-local static that is built on the first call and returned by reference afterwards;
// the fourth field marks the three commands that read their own arguments.
const std::vector<CliCommand>& cliCommands() {
  static const std::vector<CliCommand> commands = {
      {"build",
       {{"build PROJECT_DIR", "compile the project and write its bank files into PROJECT_DIR/bin"}},
       kBuildHelp,
       false,
       runBuild},
      {"check",
       {{"check [--strict] PROJECT_DIR",
         "run the table checks and the build (nothing written); print errors and warnings"}},
       checkHelp(),
       false,
       runCheck},
      {"dump",
       {{"dump [--json] FILE...", "decode bank files into readable text (or JSON)"}},
       kDumpHelp,
       false,
       runDump},
      {"eds",
       {{"eds PROJECT_DIR OUT", "write the project's EDS file (CANopen gateway)"},
        {"eds --check FILE", "check any EDS file for conformance"}},
       edsHelp(),
       false,
       runEds},
      {"gsd", {{"gsd PROJECT_DIR OUT", "write the PROFIBUS GSD file of the project"}}, kGsdHelp, false, runGsd},
      {"update-command",
       {{"update-command ARGS", "print the updater program and command line an update dialog would start"}},
       kUpdateCommandHelp,
       true,
       runUpdateCommandLine},
      {"import-dbc",
       {{"import-dbc PROJECT_DIR TABLE FILE.dbc [--messages NAME,...|--all]",
         "append J1939 messages of a CAN database to a J1939 frame table"}},
       kImportDbcHelp,
       true,
       withProjectType<runImportDbc>},
      {"table",
       {{"table export|import PROJECT_DIR TABLE FILE.csv",
         "write a table as CSV, or replace its rows by a CSV file (the window's checks)"}},
       kTableHelp,
       true,
       withProjectType<runTableCommand>},
  };
  return commands;
}

std::string cliHelp() {
  // Summaries start in this column; the "+ 2" below keeps at least two spaces in front of each
  // one.
  constexpr std::size_t kSummaryColumn = 26;
  std::string help =
      "Usage: tessaro-cli [--type N] COMMAND [ARGS]\n"
      "\n"
      "Commands:\n";
  for (const CliCommand& c : cliCommands())
    for (const auto& [synopsis, summary] : c.synopses) {
      // Example: "  build PROJECT_DIR" is 19 characters, 21 with two spaces, so it is padded with
      // 7 spaces to reach column 26.
      const std::string line = std::string("  ") + synopsis;
      // A synopsis too long for its column stands on a line of its own.
      help += line + (line.size() + 2 <= kSummaryColumn ? std::string(kSummaryColumn - line.size(), ' ')
                                                        : "\n" + std::string(kSummaryColumn, ' '));
      help += std::string(summary) + "\n";
    }
  return help +
         "\n"
         "Options:\n"
         "  --type N   product type to serve (default: the type the project folder names in its\n"
         "             file product_type, else the type of this build)\n"
         "  --help     show this text; COMMAND --help describes one command\n"
         "\n"
         "Exit codes: 0 success (check: no errors; warnings allowed unless --strict),\n"
         "1 build or validation error (check --strict: also a warning),\n"
         "2 usage error, also a --type that the project's product_type file contradicts.\n";
}

int runTessaroCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const CliContext& context) {
  // Own-argument commands are found before any general parse, so their options never meet
  // parseLine's unknown-option check.
  if (const auto at = ownArgumentsCommand(args)) {
    ParsedLine p;
    // Only the words before the command word are parsed, so a --type or --help there is still
    // taken.
    if (auto code = parseLine(args, *at, p, err)) return *code;
    std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(*at) + 1, args.end());
    // A --help before the command word is passed on as the first of the command's own arguments.
    if (p.help) rest.insert(rest.begin(), "--help");
    // findCommand cannot fail here, since ownArgumentsCommand found the same word; these commands
    // always get the flag bool as false.
    return findCommand(args[*at])->run(rest, {context, p.type, false}, out, err);
  }
  ParsedLine p;
  if (auto code = parseLine(args, args.size(), p, err)) return *code;
  const CliCommand* command = findCommand(p.command);
  // With --help, an unknown command word gets the general help, and misplaced flags are not
  // checked.
  if (p.help) {
    out << (command ? command->help : cliHelp());
    return kCliOk;
  }
  if (p.command.empty()) return cliUsage(err, "no command given", cliHelp());
  // Misplaced flags are reported before an unknown command, so "foo --json" reports that --json
  // belongs to dump.
  for (const CommandFlag& f : kCommandFlags)
    if (given(p, f.option) && p.command != f.command)
      return cliUsage(err, std::string(f.option) + " belongs to " + f.command, helpOf(p.command));
  if (!command) return cliUsage(err, "unknown command " + p.command, cliHelp());
  // True only when the command's own flag was given; each command has at most one entry in
  // kCommandFlags.
  const bool flag = std::any_of(std::begin(kCommandFlags), std::end(kCommandFlags),
                                [&](const CommandFlag& f) { return p.command == f.command && given(p, f.option); });
  return command->run(p.operands, {context, p.type, flag}, out, err);
}

}  // namespace tessaro
