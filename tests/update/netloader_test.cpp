/*
 * Checks netLoaderXml, which turns a product type, folders, device address, update options and
 * writer into the NetLoader parameter document, and writeNetLoaderXml, which stores that document
 * beside the program. The fixed Windows-style kFolders make every path in the expected text
 * predictable. Operations follow the option boxes: the firmware operation from MASTER comes first,
 * then the bank files from the project's bin folder, and only the last operation sets
 * Ope_GoToApp_After to 1. Types with no NetLoader route get no document.
 */
#include "update/netloader.hpp"

#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"

namespace tessaro {
namespace {

// Holds the program folder, the project path and the Windows path style, with the last member left
// empty. Firmware names resolve under the program folder's MASTER, and bank files under the
// project's bin folder.
const UpdateFolders kFolders{"C:\\App", "C:\\App\\PROJECTS\\Pump", PathStyle::windows(), {}};

// Header that every type 2 document starts with, before its operations. The expected text compares
// it literally, so any change to its title, ports or element order fails the test.
const std::string kHead2 =
    "<NetLoader><Version>1000</Version><Title>Tarvex - SW40803 Ethernet Update</Title>"
    "<IP_Address_Dev>192.168.2.205</IP_Address_Dev><Application_Port>10000</Application_Port>"
    "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec><Operations>";

// The four options are, in order, write firmware, read back firmware, write configuration and read
// back configuration. This is the same order optionTokens prints as FW FR PW PR.
TEST(NetLoaderXml, Type2BothBoxesWritesThreeOperations) {
  // Firmware read back, configuration not: the two read-back values differ.
  auto xml = netLoaderXml(2, kFolders, "192.168.2.205", {true, true, true, false}, NetLoaderWriter::BootTCP);
  ASSERT_TRUE(xml);
  // Type 2 writes its configuration as two banks, bank1.bin then bank2.bin, each with Bank_Type 2
  // and its own start address. Read_Back is 1 on the firmware operation and 0 on both banks. The
  // BootTCP writer adds the Write_Internal_Data and WID elements to every operation.
  const std::string expected =
      kHead2 +
      "<Operation><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before><Ope_GoToApp_Before>0</Ope_GoToApp_Before>"
      "<Ope_IP_Address/><Ope_Port>2008</Ope_Port><Ope_Port_Sec>2007</Ope_Port_Sec>"
      "<Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>C:\\App\\MASTER\\sim40803.sim</Ope_FileName>"
      "<Ope_Start_Address>0x8000</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>"
      "<Ope_Bank_Type>1</Ope_Bank_Type><Ope_Read_Back>1</Ope_Read_Back><Ope_Write_CSS>1</Ope_Write_CSS>"
      "<Ope_Address_CSS>0x78100</Ope_Address_CSS><Ope_Command_CSS>0x0B</Ope_Command_CSS>"
      "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x78200</Ope_WID_Address>"
      "<Ope_WID_Command>0x0B</Ope_WID_Command><Ope_WID_Data/><Ope_GoToApp_After>0</Ope_GoToApp_After>"
      "</Operation>"
      "<Operation><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before><Ope_GoToApp_Before>0</Ope_GoToApp_Before>"
      "<Ope_IP_Address/><Ope_Port>2008</Ope_Port><Ope_Port_Sec>2007</Ope_Port_Sec>"
      "<Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>C:\\App\\PROJECTS\\Pump\\bin\\bank1.bin</Ope_FileName>"
      "<Ope_Start_Address>0x68000</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>"
      "<Ope_Bank_Type>2</Ope_Bank_Type><Ope_Read_Back>0</Ope_Read_Back><Ope_Write_CSS>0</Ope_Write_CSS>"
      "<Ope_Address_CSS>0x50100</Ope_Address_CSS><Ope_Command_CSS>0x0B</Ope_Command_CSS>"
      "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x78200</Ope_WID_Address>"
      "<Ope_WID_Command>0x0B</Ope_WID_Command><Ope_WID_Data/><Ope_GoToApp_After>0</Ope_GoToApp_After>"
      "</Operation>"
      "<Operation><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before><Ope_GoToApp_Before>0</Ope_GoToApp_Before>"
      "<Ope_IP_Address/><Ope_Port>2008</Ope_Port><Ope_Port_Sec>2007</Ope_Port_Sec>"
      "<Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>C:\\App\\PROJECTS\\Pump\\bin\\bank2.bin</Ope_FileName>"
      "<Ope_Start_Address>0x58000</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>"
      "<Ope_Bank_Type>2</Ope_Bank_Type><Ope_Read_Back>0</Ope_Read_Back><Ope_Write_CSS>0</Ope_Write_CSS>"
      "<Ope_Address_CSS>0x50100</Ope_Address_CSS><Ope_Command_CSS>0x0B</Ope_Command_CSS>"
      "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x78200</Ope_WID_Address>"
      "<Ope_WID_Command>0x0B</Ope_WID_Command><Ope_WID_Data/><Ope_GoToApp_After>1</Ope_GoToApp_After>"
      "</Operation></Operations></NetLoader>";
  // Compares the whole string, so element order and the absence of whitespace between elements are
  // checked too.
  EXPECT_EQ(*xml, expected);
}

TEST(NetLoaderXml, Type10FirmwareOnly) {
  // Entry 1 with read back writes and reads back the firmware and leaves the configuration
  // untouched, so only one operation results.
  auto xml = netLoaderXml(10, kFolders, "10.1.2.3", *optionsFromEntry(1, true), NetLoaderWriter::BootEthernet);
  ASSERT_TRUE(xml);
  // The BootEthernet writer leaves out the Write_Internal_Data and WID elements. The sole
  // operation is also the last one, hence Ope_GoToApp_After 1. The firmware name keeps its capital
  // S.
  EXPECT_EQ(*xml,
            "<NetLoader><Version>1000</Version><Title>Tarvex - SW40811 Ethernet Update</Title>"
            "<IP_Address_Dev>10.1.2.3</IP_Address_Dev><Application_Port>10000</Application_Port>"
            "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec><Operations>"
            "<Operation><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before><Ope_GoToApp_Before>0</Ope_GoToApp_Before>"
            "<Ope_IP_Address/><Ope_Port>2008</Ope_Port><Ope_Port_Sec>2007</Ope_Port_Sec>"
            "<Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>C:\\App\\MASTER\\Sim40811.sim</Ope_FileName>"
            "<Ope_Start_Address>0x8000</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>"
            "<Ope_Bank_Type>1</Ope_Bank_Type><Ope_Read_Back>1</Ope_Read_Back><Ope_Write_CSS>1</Ope_Write_CSS>"
            "<Ope_Address_CSS>0x78100</Ope_Address_CSS><Ope_Command_CSS>0x0B</Ope_Command_CSS>"
            "<Ope_GoToApp_After>1</Ope_GoToApp_After></Operation></Operations></NetLoader>");
}

TEST(NetLoaderXml, Type7FirmwareAndConfiguration) {
  auto xml = netLoaderXml(7, kFolders, "192.168.2.205", {true, false, true, true}, NetLoaderWriter::BootTCP);
  ASSERT_TRUE(xml);
  // Type 7 has a single bank.bin at its own start address, and its firmware is sim40808K.sim.
  // Read_Back is 0 for the firmware and 1 for the bank, matching the boxes.
  EXPECT_EQ(*xml,
            "<NetLoader><Version>1000</Version><Title>Tarvex - SW40808 Ethernet Update</Title>"
            "<IP_Address_Dev>192.168.2.205</IP_Address_Dev><Application_Port>10000</Application_Port>"
            "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec><Operations>"
            "<Operation><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before><Ope_GoToApp_Before>0</Ope_GoToApp_Before>"
            "<Ope_IP_Address/><Ope_Port>2008</Ope_Port><Ope_Port_Sec>2007</Ope_Port_Sec>"
            "<Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>C:\\App\\MASTER\\sim40808K.sim</Ope_FileName>"
            "<Ope_Start_Address>0x8000</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>"
            "<Ope_Bank_Type>1</Ope_Bank_Type><Ope_Read_Back>0</Ope_Read_Back><Ope_Write_CSS>1</Ope_Write_CSS>"
            "<Ope_Address_CSS>0x78100</Ope_Address_CSS><Ope_Command_CSS>0x0B</Ope_Command_CSS>"
            "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x78200</Ope_WID_Address>"
            "<Ope_WID_Command>0x0B</Ope_WID_Command><Ope_WID_Data/><Ope_GoToApp_After>0</Ope_GoToApp_After>"
            "</Operation>"
            "<Operation><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before><Ope_GoToApp_Before>0</Ope_GoToApp_Before>"
            "<Ope_IP_Address/><Ope_Port>2008</Ope_Port><Ope_Port_Sec>2007</Ope_Port_Sec>"
            "<Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>C:\\App\\PROJECTS\\Pump\\bin\\bank.bin</Ope_FileName>"
            "<Ope_Start_Address>0x54000</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>"
            "<Ope_Bank_Type>2</Ope_Bank_Type><Ope_Read_Back>1</Ope_Read_Back><Ope_Write_CSS>0</Ope_Write_CSS>"
            "<Ope_Address_CSS>0x50100</Ope_Address_CSS><Ope_Command_CSS>0x0B</Ope_Command_CSS>"
            "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x78200</Ope_WID_Address>"
            "<Ope_WID_Command>0x0B</Ope_WID_Command><Ope_WID_Data/><Ope_GoToApp_After>1</Ope_GoToApp_After>"
            "</Operation></Operations></NetLoader>");
}

// Which operations appear and where the device is sent to its application.
TEST(NetLoaderXml, OperationsFollowTheBoxes) {
  // files holds bare file names in document order, and goToApp holds the Ope_GoToApp_After digit
  // of each operation. A case with only read-back boxes expects no operation at all.
  struct Case {
    ProductType type;
    UpdateOptions options;
    NetLoaderWriter writer;
    std::vector<std::string> files;  // in order
    std::vector<std::string> goToApp;
  } cases[] = {
      {2, {true, false, false, false}, NetLoaderWriter::BootTCP, {"sim40803.sim"}, {"1"}},
      {2, {false, false, true, false}, NetLoaderWriter::BootTCP, {"bank1.bin", "bank2.bin"}, {"0", "1"}},
      {2, {false, true, false, true}, NetLoaderWriter::BootTCP, {}, {}},
      {10, *optionsFromEntry(0, false), NetLoaderWriter::BootEthernet, {"Sim40811.sim", "bank.bin"}, {"0", "1"}},
      {10, *optionsFromEntry(2, true), NetLoaderWriter::BootEthernet, {"bank.bin"}, {"1"}},
      {7, {false, false, true, false}, NetLoaderWriter::BootTCP, {"bank.bin"}, {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    auto xml = netLoaderXml(c.type, kFolders, "1.2.3.4", c.options, c.writer);
    ASSERT_TRUE(xml);
    std::vector<std::string> files, goToApp;
    // Each search resumes one character past the previous match. 14 is the length of
    // <Ope_FileName>, so the name runs up to the next '<'. Keeping what follows the last backslash
    // turns C:\App\MASTER\sim40803.sim into sim40803.sim.
    for (std::size_t at = 0; (at = xml->find("<Ope_FileName>", at)) != std::string::npos; ++at) {
      std::size_t end = xml->find('<', at + 14);
      std::string name = xml->substr(at + 14, end - at - 14);
      files.push_back(name.substr(name.rfind('\\') + 1));
    }
    // 19 is the length of <Ope_GoToApp_After>. One character is read because the value is a single
    // digit.
    for (std::size_t at = 0; (at = xml->find("<Ope_GoToApp_After>", at)) != std::string::npos; ++at)
      goToApp.push_back(xml->substr(at + 19, 1));
    EXPECT_EQ(files, c.files);
    EXPECT_EQ(goToApp, c.goToApp);
    // Ope_WID_Data is expected only with the BootTCP writer and at least one operation, so an
    // empty operation list has none even on that route.
    EXPECT_EQ(xml->find("Ope_WID_Data") != std::string::npos, c.writer == NetLoaderWriter::BootTCP && !c.files.empty());
  }
  // Types whose route has no NetLoader get no file.
  for (ProductType t : {0, 1, 3, 5, 9, 1006})
    EXPECT_FALSE(netLoaderXml(t, kFolders, "1.2.3.4", {}, NetLoaderWriter::BootTCP)) << t;
}

// The second, shorter text must replace the first one entirely, leaving no tail of the longer
// text.
TEST(NetLoaderXml, WrittenBesideTheProgramAndReplaced) {
  TempDir dir;
  UpdateFolders f = UpdateFolders::native(dir.path(), dir.path() / "PROJECTS" / "Pump");
  const auto file = dir.path() / "NetLoader.xml";
  ASSERT_TRUE(writeNetLoaderXml(f, "<NetLoader>old and longer</NetLoader>"));
  ASSERT_TRUE(writeNetLoaderXml(f, "<NetLoader />"));
  EXPECT_EQ(readFileBytes(file).value_or(""), "<NetLoader />");
  // Exactly one entry, NetLoader.xml itself, must remain in the program folder after both writes.
  int entries = 0;
  for (auto& e : dir) (void)e, ++entries;
  EXPECT_EQ(entries, 1);  // no temporary left behind

  // A program folder that does not exist makes the write fail, returning a false IoResult that
  // carries a message.
  UpdateFolders missing = UpdateFolders::native(dir.path() / "gone", dir.path());
  IoResult r = writeNetLoaderXml(missing, "<NetLoader />");
  EXPECT_FALSE(r);
  EXPECT_FALSE(r.message.empty());
}

}  // namespace
}  // namespace tessaro
