/*
 * Implements the update-command subcommand. parse turns the arguments into a Request and enforces
 * what each route needs. runUpdateCommand then turns the program, project and MASTER folders into
 * normalized UTF-8 text. It refuses a project folder that is missing, and a port or folder that
 * would break the command line. It settles the update options and asks the route's start function
 * for the program and command line. Nothing is launched: the result is printed, and for NetLoader
 * routes NetLoader.xml is written first. Bad arguments exit with 2, every later refusal with 1.
 */
#include "update/update_cli.hpp"

#include <optional>

#include "common/data_folders.hpp"
#include "common/text.hpp"
#include "shell/catalogue.hpp"
#include "update/ip_address.hpp"
#include "update/netloader.hpp"
#include "update/update_command.hpp"

namespace tessaro {

namespace {

constexpr const char* kUsage =
    "usage: tessaro-cli update-command [--type N] --route can|usb|serial|tcp|ethernet [--port P]\n"
    "       [--ip A.B.C.D] [--bitrate-index I] [--options FW,FR,PW,PR | --update-option 0|1|2 [--read-back]]\n"
    "       [--master DIR] PROJECT_DIR\n"
    "The firmware is named in DIR, by default the MASTER folder the configurator uses: beside the\n"
    "program when its folder can be written, else in the per-user data folder.\n";

// The parsed arguments. The has flags tell a given-but-empty --port or --ip apart from an absent
// one. options and entry stay unset until their flag appears, which lets parse reject the two
// together.
struct Request {
  // Product type 5 is used when --type is not given.
  ProductType type = 5;
  std::string route;
  std::string port;
  bool hasPort = false;
  std::string ip;
  bool hasIp = false;
  int bitRateIndex = 0;
  std::optional<UpdateOptions> options;
  std::optional<int> entry;
  bool readBack = false;
  std::string project;
  std::string master;
};

// "FW,FR,PW,PR" or any subset; an empty text or "NO" sets all four to "NO ".
std::optional<UpdateOptions> parseOptions(const std::string& text, std::string& error) {
  // Parsing starts with all four options off, so the tokens name only what is turned on; "fw, pr"
  // sets firmware and readConfiguration.
  UpdateOptions o{false, false, false, false};
  std::string upper = toUpperAscii(text);
  if (isBlank(upper) || upper == "NO") return o;
  std::size_t from = 0;
  // The loop also runs when from equals the size, so a trailing comma yields one more, empty
  // token. That token is rejected: "FW," fails with unknown option "".
  while (from <= upper.size()) {
    std::size_t comma = upper.find(',', from);
    // The text is upper-cased and each token trimmed, so "fw , pw" is accepted.
    std::string token = trim(upper.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (token == "FW")
      o.firmware = true;
    else if (token == "FR")
      o.readFirmware = true;
    else if (token == "PW")
      o.configuration = true;
    else if (token == "PR")
      o.readConfiguration = true;
    else {
      error = "unknown option \"" + token + "\" in --options (use FW, FR, PW, PR)";
      return std::nullopt;
    }
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return o;
}

std::string folderText(const std::filesystem::path& p) {
  std::error_code ec;
  // If absolute fails, the path is kept as given, then normalized.
  std::filesystem::path abs = std::filesystem::absolute(p, ec);
  if (ec) abs = p;
  abs = abs.lexically_normal();
  // A trailing separator would double the one the command line adds.
  if (!abs.has_filename() && abs.has_relative_path()) abs = abs.parent_path();
  return utf8Of(abs);
}

// Fills `r` from the arguments; an empty return means success.
std::string parse(std::vector<std::string> args, Request& r) {
  if (!args.empty() && args.front() == "update-command") args.erase(args.begin());
  bool hasProject = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // value takes the following argument and moves i past it. At the last argument it returns
    // false, so a trailing "--port" gives "needs a value". A value starting with "--" is still
    // taken as the value.
    auto value = [&](std::string& v) -> bool {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--type") {
      if (!value(v)) return "--type needs a value";
      auto t = textToIntStrict(v);
      if (!t || !isKnownProductType(*t)) return "unknown product type \"" + v + "\"";
      r.type = *t;
    } else if (a == "--route") {
      if (!value(v)) return "--route needs a value";
      if (v != "can" && v != "usb" && v != "serial" && v != "tcp" && v != "ethernet")
        return "unknown route \"" + v + "\"";
      r.route = v;
    } else if (a == "--port") {
      if (!value(r.port)) return "--port needs a value";
      r.hasPort = true;
    } else if (a == "--ip") {
      if (!value(r.ip)) return "--ip needs a value";
      r.hasIp = true;
    } else if (a == "--bitrate-index") {
      if (!value(v)) return "--bitrate-index needs a value";
      auto n = textToIntStrict(v);
      // With kCanBitRateCount at 12, the index must be 0 to 11.
      if (!n || *n < 0 || *n >= kCanBitRateCount)
        return "--bitrate-index must be 0 to " + std::to_string(kCanBitRateCount - 1);
      r.bitRateIndex = *n;
    } else if (a == "--options") {
      if (!value(v)) return "--options needs a value";
      std::string error;
      r.options = parseOptions(v, error);
      if (!r.options) return error;
    } else if (a == "--update-option") {
      if (!value(v)) return "--update-option needs a value";
      auto n = textToIntStrict(v);
      if (!n || *n < 0 || *n > 2) return "--update-option must be 0, 1 or 2";
      r.entry = *n;
    } else if (a == "--read-back") {
      r.readBack = true;
    } else if (a == "--master") {
      if (!value(r.master)) return "--master needs a value";
    } else if (a.starts_with("--")) {
      return "unknown argument \"" + a + "\"";
    } else if (!hasProject) {
      r.project = a;
      hasProject = true;
    } else {
      return "more than one project folder given";
    }
  }
  if (r.route.empty()) return "--route is required";
  // An empty string given as the folder counts as no folder.
  if (!hasProject || r.project.empty()) return "the project folder is required";
  if (r.options && r.entry) return "--options and --update-option exclude each other";
  // --read-back only sets the read-back flags of an --update-option entry, so it is refused
  // without one.
  if (r.readBack && !r.entry) return "--read-back goes with --update-option";
  // A blank port counts as missing for can and serial. The usb route may go without --port and
  // then carries an empty port.
  if ((r.route == "can" || r.route == "serial") && (!r.hasPort || isBlank(r.port)))
    return "the " + r.route + " route needs --port";
  if (r.route == "tcp" || r.route == "ethernet") {
    if (!r.hasIp) return "the " + r.route + " route needs --ip";
    auto ip = Valid_IP(r.ip);
    if (!ip) return "\"" + r.ip + "\" is not an IPv4 address";
    // The address is rewritten in formatIp's form, so the command line carries that form and not
    // the typed text.
    r.ip = formatIp(*ip);
  }
  return {};
}

}  // namespace

int runUpdateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const std::filesystem::path& programFolder) {
  Request r;
  if (std::string error = parse(args, r); !error.empty()) {
    err << "update-command: " << error << "\n" << kUsage;
    return 2;
  }
  // The project folder is turned into text before its existence is checked, so the error can name
  // its absolute path.
  UpdateFolders folders{folderText(programFolder), folderText(pathFromUtf8(r.project)), PathStyle::native(), {}};
  // The same MASTER as "Update Device" of the configurator installed beside us.
  folders.masterFolder =
      folderText(r.master.empty() ? shellDataFolder(programFolder) / "MASTER" : pathFromUtf8(r.master));
  std::error_code ec;
  // The error_code overloads do not throw. A failing check reads as "not a folder", and a failing
  // exists reads as "does not exist".
  if (!std::filesystem::is_directory(pathFromUtf8(r.project), ec)) {
    const bool exists = std::filesystem::exists(pathFromUtf8(r.project), ec);
    err << "update-command: the project folder " << folders.projectPath
        << (exists ? " is not a folder (a file or another object stands there)" : " does not exist") << "\n";
    return 1;
  }
  // The port, and the project and MASTER folders, are checked before any start is built, so a
  // double quote or a blank in the port never reaches the output.
  if (auto problem = commandLineProblem(folders, r.port)) {
    err << "update-command: " << *problem << "\n";
    return 1;
  }

  // The dialogs' starting state when no option is given: all four boxes
  // checked, or the first options entry without read-back.
  const bool listForm = r.route == "usb" || r.route == "ethernet";
  std::optional<UpdateOptions> options = r.options;
  if (r.entry) options = optionsFromEntry(*r.entry, r.readBack);
  // Order of precedence: --options first, then --update-option with --read-back, then the route's
  // default. For usb and ethernet the default is entry 0 without read-back, giving FW NO PW NO.
  // The other routes get UpdateOptions{}, with all four on.
  if (!options) options = listForm ? optionsFromEntry(0, false) : UpdateOptions{};

  std::optional<UpdaterStart> start;
  // Only usb takes the options as optional, and the ethernet start takes neither port nor options.
  if (r.route == "can")
    start = bootCanStart(r.type, folders, r.port, r.bitRateIndex, *options);
  else if (r.route == "usb")
    start = bootUsbStart(r.type, folders, r.port, options);
  else if (r.route == "serial")
    start = bootSerStart(r.type, folders, r.port, *options);
  else if (r.route == "tcp")
    start = bootTcpStart(r.type, folders, r.ip, *options);
  else
    start = bootEthernetStart(r.type, folders);
  // A null start means the catalogue gives this type no route for the chosen dialog.
  if (!start) {
    err << "update-command: product type " << r.type << " has no " << r.route << " update route\n";
    return 1;
  }
  // A command line for a program or firmware that is not there would only
  // fail later, at the device; nothing is written either.
  if (auto missing = missingUpdaterFile(*start)) {
    err << "update-command: " << *missing << "\n";
    return 1;
  }

  // For a NetLoader start the XML must be on disk before the program would run, so it is written
  // here and a failed write exits with 1.
  if (start->netLoader) {
    // parse has already required and normalized --ip for tcp and ethernet, so r.ip holds a valid
    // address here.
    auto xml = netLoaderXml(r.type, folders, r.ip, *options,
                            r.route == "tcp" ? NetLoaderWriter::BootTCP : NetLoaderWriter::BootEthernet);
    if (!xml) {
      err << "update-command: product type " << r.type << " has no NetLoader.xml\n";
      return 1;
    }
    IoResult written = writeNetLoaderXml(folders, *xml);
    if (!written) {
      err << "update-command: " << written.message << "\n";
      return 1;
    }
  }
  // For NetLoader starts the command line printed here is empty.
  out << "Program: " << start->program << "\n";
  out << "Command line: " << start->commandLine << "\n";
  if (start->netLoader) out << "Wrote " << folders.netLoaderXmlPath() << "\n";
  return 0;
}

}  // namespace tessaro
