/*
 * Calls the start builders directly, with fixed folder values in both Windows and POSIX path
 * styles. It checks the updater program path, the command line and the netLoader flag that each
 * builder returns. The kRoutes table lists every route and type pair that is served; startFor maps
 * a route name to its builder, and headFor maps it to the expected leading tokens. The same table
 * therefore drives both the per-route check and the check that every other pair starts nothing.
 * Further tests pin the option tokens, the device argument of a port, native folder trimming, and
 * chooseUpdateDialog's reading of ParGen.xml on each call.
 */
#include "update/update_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.hpp"
#include "update/update_device.hpp"

namespace tessaro {
namespace {

const char q = '"';

UpdateFolders windowsFolders() { return {"C:\\App", "C:\\App\\PROJECTS\\Pump", PathStyle::windows(), {}}; }
// POSIX style: a '/' separator and an empty program suffix.
UpdateFolders posixFolders() { return {"/opt/app", "/opt/app/PROJECTS/Pump", {'/', ""}, {}}; }

TEST(UpdateCommand, ExamplesOfTheDialogs) {
  const UpdateFolders f = windowsFolders();
  // Default-constructed options have every box set, which optionTokens prints as FW FR PW PR.
  const UpdateOptions all{};
  const std::string fw = std::string(1, q) + "C:\\App\\MASTER\\sim40806.sim" + q + " ";
  // Type 5 names the bin folder itself, quoted and ending in a separator, rather than a bank file.
  const std::string bin = std::string(1, q) + "C:\\App\\PROJECTS\\Pump\\bin\\" + q;

  auto can = bootCanStart(5, f, "COM3", 0, all);
  ASSERT_TRUE(can);
  EXPECT_EQ(can->program, "C:\\App\\CAN_40806_Update.exe");
  EXPECT_EQ(can->commandLine, "COM3 0 FW FR PW PR " + fw + bin);
  EXPECT_FALSE(can->netLoader);

  EXPECT_EQ(bootCanStart(5, f, "COM3", 8, all)->commandLine, "COM3 8 FW FR PW PR " + fw + bin);
  EXPECT_EQ(bootCanStart(5, f, "COM3", 0, {true, false, false, false})->commandLine, "COM3 0 FW NO NO NO " + fw + bin);

  auto usb = bootUsbStart(5, f, "COM4", optionsFromEntry(2, true));
  ASSERT_TRUE(usb);
  EXPECT_EQ(usb->program, "C:\\App\\USB_40806_Update.exe");
  EXPECT_EQ(usb->commandLine, "\\\\.\\COM4 NO NO PW PR " + fw + bin);

  // TCP puts 2007 after the address and names bank.bin in the bin folder.
  auto tcp = bootTcpStart(1, f, "192.168.2.205", all);
  ASSERT_TRUE(tcp);
  EXPECT_EQ(tcp->program, "C:\\App\\TCP_40802_Update.exe");
  EXPECT_EQ(tcp->commandLine, std::string("192.168.2.205 2007 FW FR PW PR ") + q + "C:\\App\\MASTER\\sim40802.sim" + q +
                                  " " + q + "C:\\App\\PROJECTS\\Pump\\bin\\bank.bin" + q);
}

// Every product type that has an update route, on both path styles.
struct RouteCase {
  const char* route;
  ProductType type;
  const char* program;
  const char* firmware;  // nullptr: NetLoader, empty command line
  const char* bank;      // "" : the bin folder
};

// Lists every served pair. DialogsOutsideTheirRouteStartNothing treats any pair missing here as
// one that must start nothing.
const RouteCase kRoutes[] = {
    {"can", 0, "CAN_40801_Update", "sim40801.sim", "bank.bin"},
    {"usb", 0, "USB_40801_Update", "sim40801.sim", "bank.bin"},
    {"tcp", 1, "TCP_40802_Update", "sim40802.sim", "bank.bin"},
    {"tcp", 2, "NetLoader", nullptr, nullptr},
    {"tcp", 3, "TCP_40804_Update", "sim40804.sim", "bank.bin"},
    {"can", 4, "CAN_40805_Update", "sim40805.sim", "bank.bin"},
    {"usb", 4, "USB_40805_Update", "sim40805.sim", "bank.bin"},
    {"can", 5, "CAN_40806_Update", "sim40806.sim", ""},
    {"usb", 5, "USB_40806_Update", "sim40806.sim", ""},
    {"can", 6, "CAN_40807_Update", "sim40807.sim", "bank.bin"},
    {"usb", 6, "USB_40807_Update", "sim40807.sim", "bank.bin"},
    {"tcp", 7, "NetLoader", nullptr, nullptr},
    {"serial", 7, "Ser_40808_Update", "sim40808.sim", ""},
    {"can", 8, "CAN_40809_Update", "sim40809.sim", "bank.bin"},
    {"tcp", 9, "TCP_40810K_Update", "Sim40804.sim", "bank_k.bin"},
    {"serial", 9, "Ser_40810_Update", "sim40810.sim", ""},
    {"ethernet", 10, "NetLoader", nullptr, nullptr},
    {"can", 1006, "CAN_QRT001_Update", "simQRT001.sim", "bank.bin"},
};

// Uses the fixed port COM1, bitrate index 11 and all boxes. Any route name not matched falls
// through to the Ethernet builder, which takes no port or options.
std::optional<UpdaterStart> startFor(const std::string& route, ProductType type, const UpdateFolders& f) {
  const UpdateOptions all{};
  if (route == "can") return bootCanStart(type, f, "COM1", 11, all);
  if (route == "usb") return bootUsbStart(type, f, "COM1", all);
  if (route == "serial") return bootSerStart(type, f, "COM1", all);
  if (route == "tcp") return bootTcpStart(type, f, "10.0.0.7", all);
  return bootEthernetStart(type, f);
}

// CAN carries the bitrate index, TCP carries 2007 after the address, and serial type 7 appends PG
// LP. USB and the other serial types start with the device-prefixed port.
std::string headFor(const std::string& route, ProductType type) {
  if (route == "can") return "COM1 11 FW FR PW PR ";
  if (route == "tcp") return "10.0.0.7 2007 FW FR PW PR ";
  if (route == "serial" && type == 7) return "\\\\.\\COM1 FW FR PW PR PG LP ";
  return "\\\\.\\COM1 FW FR PW PR ";
}

TEST(UpdateCommand, EveryRouteOnBothPathStyles) {
  for (const UpdateFolders& f : {windowsFolders(), posixFolders()}) {
    const std::string s(1, f.style.separator);
    for (const RouteCase& c : kRoutes) {
      SCOPED_TRACE(std::string(c.route) + " type " + std::to_string(c.type) + " separator " + s);
      auto start = startFor(c.route, c.type, f);
      ASSERT_TRUE(start);
      // For example, C:\App, the separator, CAN_40806_Update and .exe give
      // C:\App\CAN_40806_Update.exe. The POSIX style adds no suffix.
      EXPECT_EQ(start->program, f.programFolder + s + c.program + f.style.programSuffix);
      if (!c.firmware) {
        EXPECT_TRUE(start->netLoader);
        EXPECT_EQ(start->commandLine, "");
        continue;
      }
      EXPECT_FALSE(start->netLoader);
      // An empty bank leaves the path ending in a separator, which names the bin folder itself.
      std::string bank = f.projectPath + s + "bin" + s + c.bank;
      EXPECT_EQ(start->commandLine, headFor(c.route, c.type) + q + f.programFolder + s + "MASTER" + s + c.firmware + q +
                                        " " + q + bank + q);
    }
  }
}

TEST(UpdateCommand, DialogsOutsideTheirRouteStartNothing) {
  const UpdateFolders f = windowsFolders();
  for (const char* route : {"can", "usb", "serial", "tcp", "ethernet"}) {
    for (ProductType type : kProductTypes) {
      bool served = false;
      // served is true only if kRoutes lists this exact route and type.
      for (const RouteCase& c : kRoutes) served |= (c.route == std::string(route) && c.type == type);
      SCOPED_TRACE(std::string(route) + " type " + std::to_string(type));
      EXPECT_EQ(startFor(route, type, f).has_value(), served);
    }
    // Types outside the known list, above or below it, start nothing on any route.
    EXPECT_FALSE(startFor(route, 11, f));
    EXPECT_FALSE(startFor(route, -1, f));
  }
}

TEST(UpdateCommand, OptionTokens) {
  EXPECT_EQ(optionTokens({}), "FW FR PW PR ");
  EXPECT_EQ(optionTokens({false, true, false, true}), "NO FR NO PR ");  // read-back boxes stand alone
  EXPECT_EQ(optionTokens({false, false, false, false}), "NO NO NO NO ");

  // Update_Options appends tokens to the prefix it is given. Entries 0 to 2 choose which boxes are
  // written, readBack adds FR or PR only for a box that is written, and an entry outside 0 to 2
  // adds nothing. For example, entry 1 with read back gives x FW FR NO NO.
  struct {
    int entry;
    bool readBack;
    const char* tokens;
  } cases[] = {{0, false, "x FW NO PW NO "},
               {0, true, "x FW FR PW PR "},
               {1, false, "x FW NO NO NO "},
               {1, true, "x FW FR NO NO "},
               {2, false, "x NO NO PW NO "},
               {2, true, "x NO NO PW PR "},
               {-1, true, "x "},
               {3, false, "x "}};
  for (const auto& c : cases) EXPECT_EQ(Update_Options("x ", c.entry, c.readBack), c.tokens) << c.entry;

  // No entry chosen: the USB command line carries no tokens at all.
  auto usb = bootUsbStart(5, windowsFolders(), "COM4", std::nullopt);
  ASSERT_TRUE(usb);
  EXPECT_TRUE(usb->commandLine.starts_with("\\\\.\\COM4 \"C:\\App\\MASTER"));
}

TEST(UpdateCommand, DeviceArgumentOfThePort) {
  EXPECT_EQ(devicePortArgument("COM4"), "\\\\.\\COM4");
  EXPECT_EQ(devicePortArgument(""), "\\\\.\\");  // empty list: the updater reports it
  EXPECT_EQ(devicePortArgument("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(devicePortArgument("\\\\.\\COM12"), "\\\\.\\COM12");
  // The 23 characters cover /dev/ttyS0 (10) plus FW FR PW PR with its blanks (13). Serial type 9
  // adds no PG LP.
  EXPECT_EQ(bootSerStart(9, posixFolders(), "/dev/ttyS0", {})->commandLine.substr(0, 23), "/dev/ttyS0 FW FR PW PR ");
}

TEST(UpdateCommand, NativeFoldersDropTrailingSeparators) {
  // Trailing separators are trimmed from the folders given, yet binFolder still ends in one. The
  // checks below use '/' paths and run only off Windows.
  UpdateFolders f = UpdateFolders::native(std::filesystem::path("/opt/app/"), std::filesystem::path("/p/Pump/"));
#ifndef _WIN32
  EXPECT_EQ(f.programFolder, "/opt/app");
  EXPECT_EQ(f.binFolder(), "/p/Pump/bin/");
  EXPECT_EQ(f.programPath("NetLoader"), "/opt/app/NetLoader");
  EXPECT_EQ(f.masterFile("sim40806.sim"), "/opt/app/MASTER/sim40806.sim");
  // A MASTER folder elsewhere (the program's folder is read-only) names the
  // firmware; the updaters and NetLoader.xml stay beside the program.
  f = UpdateFolders::native("/opt/app/", "/p/Pump/", "/home/u/.local/share/Tessaro/MASTER/");
  EXPECT_EQ(f.masterFile("sim40806.sim"), "/home/u/.local/share/Tessaro/MASTER/sim40806.sim");
  EXPECT_EQ(f.programPath("NetLoader"), "/opt/app/NetLoader");
  EXPECT_EQ(f.netLoaderXmlPath(), "/opt/app/NetLoader.xml");
#endif
}

// The first argument is the product type, and the second is an index that for type 5 picks CAN at
// 0 and USB at 1. For types 7 and 9 the Device_Type in ParGen.xml decides: 1 gives TCP, and
// anything else gives serial, including no file, a non-number or a malformed document.
TEST(UpdateDevice, DialogPerTypeBoardAndVariant) {
  TempDir dir;
  const auto parGen = dir.path() / "ParGen.xml";
  auto writeParGen = [&](const std::string& text) {
    // The temporary stream is flushed and closed at the end of the statement, so the next call
    // reads the whole text. trunc makes each write replace the previous one.
    std::ofstream(parGen, std::ios::binary | std::ios::trunc) << text;
  };
  EXPECT_EQ(chooseUpdateDialog(5, 0, parGen), UpdateDialog::BootCAN);
  EXPECT_EQ(chooseUpdateDialog(5, 1, parGen), UpdateDialog::BootUSB);
  EXPECT_EQ(chooseUpdateDialog(10, 0, parGen), UpdateDialog::BootEthernet);
  EXPECT_EQ(chooseUpdateDialog(2, 1, parGen), UpdateDialog::BootTCP);
  EXPECT_EQ(chooseUpdateDialog(8, 0, parGen), UpdateDialog::BootCAN);

  // Types 7 and 9: the variant from ParGen.xml, read again each time.
  EXPECT_EQ(chooseUpdateDialog(7, 0, parGen), UpdateDialog::BootSer);  // no file
  writeParGen("<ParGen><Device_Type>1</Device_Type></ParGen>");
  EXPECT_EQ(chooseUpdateDialog(7, 0, parGen), UpdateDialog::BootTCP);
  EXPECT_EQ(chooseUpdateDialog(9, 1, parGen), UpdateDialog::BootTCP);
  EXPECT_EQ(chooseUpdateDialog(5, 0, parGen), UpdateDialog::BootCAN);  // other types ignore it
  writeParGen("<ParGen><Device_Type>abc</Device_Type></ParGen>");
  EXPECT_EQ(chooseUpdateDialog(9, 0, parGen), UpdateDialog::BootSer);
  writeParGen("<ParGen><Device_Type>0</Device_Type></ParGen>");
  EXPECT_EQ(chooseUpdateDialog(7, 0, parGen), UpdateDialog::BootSer);
  writeParGen("<ParGen><Device_Type>1</Device_Type>");  // malformed
  EXPECT_EQ(chooseUpdateDialog(7, 0, parGen), UpdateDialog::BootSer);
}

}  // namespace
}  // namespace tessaro
