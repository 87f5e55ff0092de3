/*
 * Builds updater command lines as text in a chosen PathStyle, so Windows-style lines can be
 * produced on any machine. UpdateFolders joins its folder strings with the style's separator. Each
 * route's start function puts together a head of port, bit rate or address plus option tokens.
 * startOf then adds the program path, the quoted MASTER firmware path and the quoted bank file or
 * bin folder, from the route that updateRoute gives. missingUpdaterFile and commandLineProblem
 * check a start, or its inputs, before anything runs.
 */
#include "update/update_command.hpp"

#include <filesystem>

namespace tessaro {

// On Windows this is the Windows style. Elsewhere it is the native separator with no program
// suffix.
PathStyle PathStyle::native() {
#ifdef _WIN32
  return windows();
#else
  return {static_cast<char>(std::filesystem::path::preferred_separator), ""};
#endif
}

std::string UpdateFolders::masterFile(const std::string& fileName) const {
  // An empty masterFolder falls back to MASTER under the program folder.
  const std::string master = masterFolder.empty() ? programFolder + style.separator + "MASTER" : masterFolder;
  return master + style.separator + fileName;
}

std::string UpdateFolders::binFile(const std::string& fileName) const {
  return projectPath + style.separator + "bin" + style.separator + fileName;
}

// With an empty file name binFile ends in the separator, e.g. "C:\p\bin\".
std::string UpdateFolders::binFolder() const { return binFile(""); }

std::string UpdateFolders::programPath(const std::string& program) const {
  return programFolder + style.separator + program + style.programSuffix;
}

std::string UpdateFolders::netLoaderXmlPath() const { return programFolder + style.separator + "NetLoader.xml"; }

UpdateFolders UpdateFolders::native(const std::filesystem::path& programFolder,
                                    const std::filesystem::path& projectPath,
                                    const std::filesystem::path& masterFolder) {
  // Trailing separators, native or '/', are stripped, but never down to an empty string, so "/"
  // stays "/".
  auto bare = [](const std::filesystem::path& p) {
    std::string s = utf8Of(p);
    const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
    while (s.size() > 1 && (s.back() == sep || s.back() == '/')) s.pop_back();
    return s;
  };
  return {bare(programFolder), bare(projectPath), PathStyle::native(),
          masterFolder.empty() ? std::string() : bare(masterFolder)};
}

std::string utf8Of(const std::filesystem::path& p) {
  // The char8_t bytes are copied unchanged into std::string; pathFromUtf8 goes back the same way.
  std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

std::filesystem::path pathFromUtf8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

std::string optionTokens(const UpdateOptions& o) {
  std::string s;
  // Every token ends in a blank, so the four always make 12 characters and the next argument
  // follows directly; firmware only gives "FW NO NO NO ".
  s += o.firmware ? "FW " : "NO ";
  s += o.readFirmware ? "FR " : "NO ";
  s += o.configuration ? "PW " : "NO ";
  s += o.readConfiguration ? "PR " : "NO ";
  return s;
}

// Example: entry 2 with read-back gives NO NO PW PR; entry 1 without it gives FW NO NO NO.
std::optional<UpdateOptions> optionsFromEntry(int entry, bool readBack) {
  switch (entry) {
    case 0: return UpdateOptions{true, readBack, true, readBack};
    case 1: return UpdateOptions{true, readBack, false, false};
    case 2: return UpdateOptions{false, false, true, readBack};
    default: return std::nullopt;
  }
}

std::string Update_Options(const std::string& prefix, int entry, bool readBack) {
  auto o = optionsFromEntry(entry, readBack);
  // An entry outside 0 to 2 yields the prefix alone.
  return o ? prefix + optionTokens(*o) : prefix;
}

std::string devicePortArgument(const std::string& port) {
  // A port starting with "/" or "\\.\" is kept as it is; "COM3" becomes "\\.\COM3".
  if (port.starts_with("/") || port.starts_with("\\\\.\\")) return port;
  return "\\\\.\\" + port;
}

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The part every route shares: the program of the route and, after the
// dialog's own head, the quoted firmware path and the quoted bank argument.
// A dialog that does not serve the route starts nothing.
std::optional<UpdaterStart> startOf(UpdateDialog dialog, const UpdateRoute& route, const UpdateFolders& f,
                                    const std::string& head, bool writesFirmware) {
  // The route must belong to the dialog that asks and must name a program. Otherwise the type has
  // no such route and nothing is started.
  if (route.dialog != dialog || route.program.empty()) return std::nullopt;
  UpdaterStart s;
  s.program = f.programPath(route.program);
  // The firmware path is recorded only when firmware is written, so missingUpdaterFile does not
  // ask for a firmware file on a bank-only run.
  if (writesFirmware && !route.firmwareFile.empty()) s.firmware = f.masterFile(route.firmwareFile);
  // NetLoader routes stop here with an empty command line; the caller must write NetLoader.xml
  // instead.
  if (route.netLoaderXml) {
    s.netLoader = true;
    return s;
  }
  // The firmware path is on the line even when no firmware is written. Both paths are quoted
  // because folders may contain blanks. Example for CAN: COM3 8 FW NO PW NO "<MASTER>\<fw>"
  // "<project>\bin\<bank>".
  s.commandLine = head + quoted(f.masterFile(route.firmwareFile)) + " " +
                  quoted(route.bankFolder ? f.binFolder() : f.binFile(route.bankFile));
  return s;
}

}  // namespace

std::optional<UpdaterStart> bootCanStart(ProductType type, const UpdateFolders& f, const std::string& port,
                                         int bitRateIndex, const UpdateOptions& o) {
  // CAN and serial ask updateRoute with 0 and 0; USB passes 1 as the second argument and TCP
  // passes 1 as the third.
  return startOf(UpdateDialog::BootCAN, updateRoute(type, 0, 0), f,
                 port + " " + std::to_string(bitRateIndex) + " " + optionTokens(o), o.firmware);
}

std::optional<UpdaterStart> bootUsbStart(ProductType type, const UpdateFolders& f, const std::string& port,
                                         const std::optional<UpdateOptions>& o) {
  // With no entry chosen, the head is only the device argument and its blank, and no firmware file
  // is recorded.
  std::string head = devicePortArgument(port) + " ";
  if (o) head += optionTokens(*o);
  return startOf(UpdateDialog::BootUSB, updateRoute(type, 1, 0), f, head, o && o->firmware);
}

std::optional<UpdaterStart> bootSerStart(ProductType type, const UpdateFolders& f, const std::string& port,
                                         const UpdateOptions& o) {
  std::string head = devicePortArgument(port) + " " + optionTokens(o);
  const UpdateRoute route = updateRoute(type, 0, 0);
  head += route.extraTokens;
  return startOf(UpdateDialog::BootSer, route, f, head, o.firmware);
}

std::optional<UpdaterStart> bootTcpStart(ProductType type, const UpdateFolders& f, const std::string& ip,
                                         const UpdateOptions& o) {
  // The TCP line always carries 2007 after the address.
  return startOf(UpdateDialog::BootTCP, updateRoute(type, 0, 1), f, ip + " 2007 " + optionTokens(o), o.firmware);
}

std::optional<UpdaterStart> bootEthernetStart(ProductType type, const UpdateFolders& f) {
  // NetLoader takes the firmware from NetLoader.xml; only its program is checked before the start.
  return startOf(UpdateDialog::BootEthernet, updateRoute(type, 0, 0), f, "", false);
}

std::optional<std::string> missingUpdaterFile(const UpdaterStart& start) {
  std::error_code ec;
  std::string missing;
  // is_regular_file reports false on an error, so a path that cannot be inspected counts as not
  // found too.
  if (!std::filesystem::is_regular_file(pathFromUtf8(start.program), ec))
    missing = "The updater program " + start.program + " was not found.";
  if (!start.firmware.empty() && !std::filesystem::is_regular_file(pathFromUtf8(start.firmware), ec))
    missing += (missing.empty() ? "" : " ") + std::string("The firmware file ") + start.firmware + " was not found.";
  if (missing.empty()) return std::nullopt;
  return missing;
}

namespace {

std::optional<std::string> quoteIn(const std::string& what, const std::string& text) {
  if (text.find('"') == std::string::npos) return std::nullopt;
  return what + " " + text + " contains a double quote, which the updater's command line cannot carry";
}

}  // namespace

std::optional<std::string> portProblem(const std::string& port) {
  if (auto p = quoteIn("The port", port)) return p;
  // Only the port is checked for blanks, because it is the one name that stands unquoted on the
  // line.
  if (port.find_first_of(" \t") != std::string::npos)
    return "The port " + port + " contains a blank, which would split it into two arguments of the updater";
  return std::nullopt;
}

std::optional<std::string> commandLineProblem(const UpdateFolders& f, const std::string& port) {
  if (auto p = portProblem(port)) return p;
  if (auto p = quoteIn("The project folder", f.projectPath)) return p;
  // masterFile("") gives the MASTER folder with a trailing separator, which is the start of every
  // firmware path.
  if (auto p = quoteIn("The firmware folder", f.masterFile(""))) return p;
  return std::nullopt;
}

}  // namespace tessaro
