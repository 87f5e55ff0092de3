#pragma once
// Command lines of the updater programs: option tokens, the quoted firmware
// path in MASTER, the quoted bank file or bank folder, and the program to
// start. Every dialog and `tessaro-cli update-command` build them here.
#include <filesystem>
#include <optional>
#include <string>

#include "shell/catalogue.hpp"

namespace tessaro {

// How paths and program names are written. The updaters are Windows
// programs, so the Windows style is the reference; Native is the style of
// the machine we run on.
struct PathStyle {
  char separator = '\\';
  const char* programSuffix = ".exe";

  static PathStyle windows() { return {'\\', ".exe"}; }
  static PathStyle native();
};

// The folders a command line names, as UTF-8 text without a trailing
// separator.
struct UpdateFolders {
  std::string programFolder;  // the updaters and NetLoader.xml (NetLoader reads it from its own folder)
  std::string projectPath;    // the active project; its bin folder holds the banks
  PathStyle style;
  // The firmware files: the configurator's MASTER folder, which is not beside
  // the program when that folder cannot be written. Empty: <program>\MASTER.
  std::string masterFolder;

  std::string masterFile(const std::string& fileName) const;  // <MASTER>\<file>
  std::string binFile(const std::string& fileName) const;     // <project>\bin\<file>
  std::string binFolder() const;                              // <project>\bin\ (trailing separator)
  std::string programPath(const std::string& program) const;  // <program>\<program><suffix>
  std::string netLoaderXmlPath() const;                       // <program>\NetLoader.xml

  // From real folders, written in the native style; an empty `masterFolder`
  // is the program folder's MASTER.
  static UpdateFolders native(const std::filesystem::path& programFolder, const std::filesystem::path& projectPath,
                              const std::filesystem::path& masterFolder = {});
};

// UTF-8 text of a path and back.
std::string utf8Of(const std::filesystem::path& p);
std::filesystem::path pathFromUtf8(const std::string& s);

// The four update options: write firmware, read it back, write the
// configuration banks, read them back.
struct UpdateOptions {
  bool firmware = true;
  bool readFirmware = true;
  bool configuration = true;
  bool readConfiguration = true;
};

// "FW "/"NO ", "FR "/"NO ", "PW "/"NO ", "PR "/"NO ".
std::string optionTokens(const UpdateOptions& o);

// The options list of the USB and Ethernet forms: 0 "Firmware + Configuration",
// 1 "Firmware", 2 "Configuration"; both read-backs follow the "Read Back" box.
// nullopt when no entry is chosen (the command line then carries no tokens).
std::optional<UpdateOptions> optionsFromEntry(int entry, bool readBack);
// `Update_Options`: `prefix` plus the tokens of the entry.
std::string Update_Options(const std::string& prefix, int entry, bool readBack);

// What a dialog starts: the program's full path and its command line; for the
// NetLoader routes the command line is empty and NetLoader.xml must be
// written first.
struct UpdaterStart {
  std::string program;
  std::string commandLine;
  bool netLoader = false;
  std::string firmware;  // the firmware file the updater is to write; empty when it writes none
};

// "The updater program <path> was not found." and/or "The firmware file
// <path> was not found." (both when both are missing) when a file the start
// needs is missing; nullopt otherwise.
std::optional<std::string> missingUpdaterFile(const UpdaterStart& start);

// The device argument of the USB and serial forms: "\\.\" and the port, or a
// full device path as it stands ("/dev/ttyUSB0").
std::string devicePortArgument(const std::string& port);

// `TFBootCAN`: "<port> <bit-rate index> <tokens><firmware> <bank>".
std::optional<UpdaterStart> bootCanStart(ProductType type, const UpdateFolders& f, const std::string& port,
                                         int bitRateIndex, const UpdateOptions& o);
// `TFBoot`, USB form: "\\.\<port> <tokens><firmware> <bank>"; `o` nullopt
// when no options entry is chosen.
std::optional<UpdaterStart> bootUsbStart(ProductType type, const UpdateFolders& f, const std::string& port,
                                         const std::optional<UpdateOptions>& o);
// `TFBootSer`: "\\.\<port> <tokens>[PG LP ]<firmware> <bank folder>".
std::optional<UpdaterStart> bootSerStart(ProductType type, const UpdateFolders& f, const std::string& port,
                                         const UpdateOptions& o);
// `TFBootTCP`: "a.b.c.d 2007 <tokens><firmware> <bank>", or NetLoader with an
// empty command line for types 2 and 7.
std::optional<UpdaterStart> bootTcpStart(ProductType type, const UpdateFolders& f, const std::string& ip,
                                         const UpdateOptions& o);
// `TFBoot`, Ethernet form: NetLoader for type 10.
std::optional<UpdaterStart> bootEthernetStart(ProductType type, const UpdateFolders& f);

// Why `port` (as typed, not blank) cannot stand on an updater's command line:
// the updater splits it at blanks and groups by double quotes, so a blank or
// a double quote would change its arguments. nullopt when it can.
std::optional<std::string> portProblem(const std::string& port);

// Why a command line built from these would not reach the updater as meant:
// the updater splits it at blanks and groups by double quotes, so a double
// quote in the port or in a quoted folder, or a blank in the unquoted port,
// changes its arguments. nullopt when the line is sound.
std::optional<std::string> commandLineProblem(const UpdateFolders& f, const std::string& port);

// The bit rates of the CAN dialog's list; index 0 is "Search Baudrate".
inline constexpr int kCanBitRateCount = 12;

}  // namespace tessaro
