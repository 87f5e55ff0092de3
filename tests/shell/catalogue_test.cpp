/*
 * Checks the product catalogue, the lookup from a product type number to its identity strings,
 * caption, wizard steps, button dialogs, update route, web addresses and bank files. Most tests
 * compare these lookups against literal tables written out case by case, so a changed record fails
 * with its type named. Registering a type changes the catalogue shared by the whole process. The
 * consistency test therefore compares only the built-in prefix of productTypes(), and the
 * registering test uses the free number 60.
 */
#include "shell/catalogue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "temp_dir.hpp"

using namespace tessaro;
using ::testing::ElementsAre;
using ::testing::StrEq;

namespace {

TEST(Catalogue, CaptionsAndIdentity) {
  // Captions end in a blank, which the exact comparison keeps.
  EXPECT_EQ(windowCaption(5), "Tarvex - Configurator SW40806 - J1939 / Modbus Master ");
  // Type 1006 shows QRT001, its software code without the SW prefix, while the others show the
  // full code.
  EXPECT_EQ(windowCaption(1006), "Tarvex - Configurator QRT001 - J1939 / CAN ");
  EXPECT_EQ(windowCaption(8), "Tarvex - Configurator SW40809 - J1939 / PROFIBUS Slave ");
  EXPECT_STREQ(productInfo(7)->version, "3.122");
  // A record may carry empty codes: type 1006 has no MN code, so an empty string is compared, not
  // a null pointer.
  EXPECT_STREQ(productInfo(1006)->mnCode, "");
  // A number without a record gives a null pointer rather than a default record. 11 lies between
  // the built-in 10 and 1006.
  EXPECT_EQ(productInfo(11), nullptr);
  // The comment takes the record's version, so types 4 and 1006 both read 1.100.
  EXPECT_EQ(versionComment(4), "SW_VERSION = 1.100");
  EXPECT_EQ(versionComment(5), "SW_VERSION = 1.402");
  EXPECT_EQ(versionComment(1006), "SW_VERSION = 1.100");
}

// stepOfButton numbers steps from 1 and returns 0 for a button the type lacks. The USB column
// turns that 0 into a boolean.
TEST(Catalogue, StepsPerType) {
  struct Case {
    ProductType type;
    int steps;
    int createBinStep;
    bool usb;
  } cases[] = {{0, 5, 5, true},  {1, 5, 5, false}, {2, 6, 6, false},  {3, 4, 4, false},
               {4, 8, 8, true},  {5, 5, 5, true},  {6, 7, 7, true},   {7, 5, 5, false},
               {8, 6, 6, false}, {9, 4, 4, false}, {10, 7, 7, false}, {1006, 3, 3, false}};
  // In every listed type Btn_CreateBin sits in the last step, so the step count equals its step,
  // and Btn_Prm_Gen is always step 2.
  for (const auto& c : cases) {
    EXPECT_EQ(stepCount(c.type), c.steps) << c.type;
    EXPECT_EQ(stepOfButton(c.type, "Btn_CreateBin"), c.createBinStep) << c.type;
    EXPECT_EQ(stepOfButton(c.type, "Btn_CreateBin_USB") != 0, c.usb) << c.type;
    EXPECT_EQ(stepOfButton(c.type, "Btn_Prm_Gen"), 2);
  }
  // Type 5: Update Device and Update Device USB side by side in step 5.
  EXPECT_THAT(productInfo(5)->steps[4], ElementsAre(StrEq("Btn_CreateBin"), StrEq("Btn_CreateBin_USB")));
  // Step numbers start at 1, while steps starts at index 0. For type 5 the steps are New/Open,
  // Prm_Gen, Receive plus Write request, Transmit plus Read request, then both CreateBin buttons.
  // So the read request is step 4, and steps[4] is step 5.
  EXPECT_EQ(stepOfButton(5, "Btn_Modbus_Read_Request"), 4);
  // Type 1006 has no J1939 step.
  EXPECT_EQ(stepOfButton(1006, "Btn_Receive_J1939"), 0);
  // Pixel positions of the wizard layout, pinned by value for one row each.
  EXPECT_EQ(StepLayout::buttonTop(8), 420);
  EXPECT_EQ(StepLayout::labelTop(5), 304);
}

// The variant changes the answer only for types whose frame dialogs depend on it, here type 7 with
// variants 0, 1 and 2.
TEST(Catalogue, DialogPerButtonFollowsTypeAndVariant) {
  struct Case {
    ProductType type;
    const char* button;
    int variant;
    const char* dialog;
  } cases[] = {
      {5, "Btn_Receive_J1939", 0, "TFReceive_J1939_803"},
      {5, "Btn_Transmit_J1939", 0, "TFTransmit_J1939_803"},
      {5, "Btn_Modbus_Read_Request", 0, "TFModbusReadReq_806"},
      {5, "Btn_Modbus_Write_Request", 0, "TFModbusWriteReq_806"},
      {2, "Btn_Modbus_Read_Request", 0, "TFModbusReadRequest"},
      {0, "Btn_Receive_J1939", 0, "TFReceiveJ1939"},
      {0, "Btn_Transmit_J1939", 0, "TFTransmitJ1939"},
      {4, "Btn_Receive_J1939", 0, "TFReceive_J1939_Frame_805"},
      {7, "Btn_Receive_J1939", 1, "TFReceive_J1939_Frame_805"},
      {7, "Btn_Receive_J1939", 0, "TFReceiveJ1939"},
      {7, "Btn_Transmit_J1939", 1, "TFTransmit_J1939_Frame_805"},
      {7, "Btn_Transmit_J1939", 2, "TFTransmit_J1939_Frame_Atmel_808"},
      {9, "Btn_Receive_J1939", 0, "TFReceiveJ1939"},
      {4, "Btn_Set_NodeGuard", 0, "TFDefine_NodeGuard"},
      {6, "Btn_Transmit_CAN", 0, "TFTransmit_CAN_Frames"},
      {5, "Btn_Receive_CAN", 0, ""},  // not a button of type 5
      {5, "Btn_CreateBin", 0, ""},
  };
  // An empty name comes back both for a button the type lacks and for one that opens no table
  // dialog, such as Btn_CreateBin.
  for (const auto& c : cases)
    EXPECT_EQ(dialogForButton(c.type, c.button, c.variant), c.dialog) << c.type << ' ' << c.button;
}

TEST(Catalogue, UpdateRoutes) {
  // The second argument selects the alternate board route and the third the variant. For type 5
  // both at 0 give the CAN dialog, program and firmware file, with bankFolder set.
  UpdateRoute can5 = updateRoute(5, 0, 0);
  EXPECT_EQ(can5.dialog, UpdateDialog::BootCAN);
  EXPECT_EQ(can5.program, "CAN_40806_Update");
  EXPECT_EQ(can5.firmwareFile, "sim40806.sim");
  EXPECT_TRUE(can5.bankFolder);
  UpdateRoute usb5 = updateRoute(5, 1, 0);
  EXPECT_EQ(usb5.dialog, UpdateDialog::BootUSB);
  EXPECT_EQ(usb5.program, "USB_40806_Update");
  // Types without a USB button stay on CAN whatever the board.
  EXPECT_EQ(updateRoute(8, 1, 0).dialog, UpdateDialog::BootCAN);
  EXPECT_EQ(updateRoute(1006, 0, 0).program, "CAN_QRT001_Update");
  // Type 9 with variant 1 uses another firmware file and names bank_k.bin, the first of its two
  // bank files.
  EXPECT_EQ(updateRoute(9, 0, 1).firmwareFile, "Sim40804.sim");
  EXPECT_EQ(updateRoute(9, 0, 1).bankFile, "bank_k.bin");
  // Variant 0 of type 9 uses the serial boot dialog.
  EXPECT_EQ(updateRoute(9, 0, 0).dialog, UpdateDialog::BootSer);
  // For type 7 the variant replaces the whole update program.
  EXPECT_EQ(updateRoute(7, 0, 1).program, "NetLoader");
  EXPECT_EQ(updateRoute(7, 0, 0).program, "Ser_40808_Update");
  // For type 10 the second argument selects the Ethernet dialog, although type 10 has no USB
  // button.
  EXPECT_EQ(updateRoute(10, 1, 0).dialog, UpdateDialog::BootEthernet);
  EXPECT_EQ(updateRoute(10, 0, 0).firmwareFile, "Sim40811.sim");
  EXPECT_EQ(updateRoute(2, 0, 0).dialog, UpdateDialog::BootTCP);
  // A type without a record gets UpdateDialog::None, not a default route.
  EXPECT_EQ(updateRoute(42, 0, 0).dialog, UpdateDialog::None);
}

// The host is joined exactly as given, with no slash added.
TEST(Catalogue, WebLinks) {
  const std::string h = "http://h";
  EXPECT_EQ(makerPageUrl(h, 5), "http://h/HOME/default.asp?frompg=SW40806");
  EXPECT_EQ(makerPageUrl(h, 1006), "http://h/HOME/default.asp?frompg=SWQRT001");
  // An unknown type gets no maker page at all. Yet its download page falls back to the HD40801
  // anchor, the hardware code of type 0.
  EXPECT_EQ(makerPageUrl(h, 42), "");
  EXPECT_EQ(downloadPageUrl(h, 5, false), "http://h/Home/download/download.asp#HD40806");
  EXPECT_EQ(downloadPageUrl(h, 1006, false), "http://h/Home/download/download.asp#QRT001");
  // The flag switches type 1006 from its own QRT001 anchor to HD40801. Types with an HD code
  // ignore it, as the per-type test shows.
  EXPECT_EQ(downloadPageUrl(h, 1006, true), "http://h/Home/download/download.asp#HD40801");
  EXPECT_EQ(downloadPageUrl(h, 42, false), "http://h/Home/download/download.asp#HD40801");
  EXPECT_EQ(versionServiceUrl(h, 5), "http://h/home/download/GetversionSW.asp?nomesw=SW40806");
  // Version checks for type 1006 use the code and version of type 0, not its own SWQRT001 and
  // 1.100.
  EXPECT_EQ(versionCheckIdentity(1006).swCode, "SW40801");
  EXPECT_EQ(versionCheckIdentity(1006).version, "1.101");
}

// Select_Type_808 reads Device_Type from ParGen.xml as the variant. Each failure, from a missing
// file to malformed XML, yields 0.
TEST(Catalogue, HardwareVariantFromDeviceType) {
  TempDir dir;
  const auto parGen = dir.path() / "ParGen.xml";
  EXPECT_EQ(Select_Type_808(7, parGen), 0) << "missing file";
  struct Case {
    const char* xml;
    int variant;
  } cases[] = {
      {"<Par_Gen><Device_Type>1</Device_Type></Par_Gen>", 1},
      {"<Par_Gen><Device_Type>0x1</Device_Type></Par_Gen>", 1},
      {"<Par_Gen><Device_Type>0</Device_Type></Par_Gen>", 0},
      {"<Par_Gen><Device_Type>one</Device_Type></Par_Gen>", 0},
      {"<Par_Gen></Par_Gen>", 0},
      {"<Par_Gen><Device_Type>1", 0},  // malformed
  };
  for (const auto& c : cases) {
    // Truncating rewrites the same path for each case, so nothing from an earlier case reaches the
    // next parse.
    std::ofstream(parGen, std::ios::trunc) << c.xml;
    // 0x1 reads as 1, so hexadecimal is accepted, while a word such as one counts as 0.
    EXPECT_EQ(Select_Type_808(9, parGen), c.variant) << c.xml;
    // The same file that gives type 9 variant 1 leaves type 5 at 0.
    EXPECT_EQ(Select_Type_808(5, parGen), 0) << "only types 7 and 9 have variants";
  }
}

// The whole catalogue, type by type: identity, window caption, wizard rows,
// the frame dialogs of the J1939 buttons and the bank files.
TEST(Catalogue, IdentityOfEveryType) {
  struct Case {
    ProductType type;
    const char* description;
    const char* sw;
    const char* hd;
    const char* mn;
    const char* version;
    const char* caption;
  } cases[] = {
      {0, "J1939 / Modbus Slave - Converter", "SW40801", "HD40801", "MN40801", "1.101",
       "Tarvex - Configurator SW40801 - J1939 / Modbus Slave "},
      {1, "J1939 / Modbus TCP Slave - Converter", "SW40802", "HD40802", "MN40802", "1.001",
       "Tarvex - Configurator SW40802 - J1939 / Modbus TCP Slave "},
      {2, "J1939 / Modbus TCP Master - Converter", "SW40803", "HD40803", "MN40803", "1.204",
       "Tarvex - Configurator SW40803 - J1939 / Modbus TCP Master "},
      {3, "J1939 / Ethernet - Converter", "SW40804", "HD40804", "MN40804", "1.100",
       "Tarvex - Configurator SW40804 - J1939 / Ethernet "},
      {4, "J1939 / CANopen - Converter", "SW40805", "HD40805", "MN40805", "1.100",
       "Tarvex - Configurator SW40805 - J1939 / CANopen "},
      {5, "J1939 / Modbus Master - Converter", "SW40806", "HD40806", "MN40806", "1.402",
       "Tarvex - Configurator SW40806 - J1939 / Modbus Master "},
      {6, "J1939 / CAN - Converter", "SW40807", "HD40807", "MN40807", "1.102",
       "Tarvex - Configurator SW40807 - J1939 / CAN "},
      {7, "J1939 / Modbus TCP Slave - Converter", "SW40808", "HD40808", "MN40808", "3.122",
       "Tarvex - Configurator SW40808 - J1939 / Modbus TCP Slave "},
      {8, "J1939 / PROFIBUS Slave - Converter", "SW40809", "HD40809", "MN40809", "1.000",
       "Tarvex - Configurator SW40809 - J1939 / PROFIBUS Slave "},
      {9, "J1939 / Ethernet - Converter", "SW40810", "HD40810", "MN40810", "2.001",
       "Tarvex - Configurator SW40810 - J1939 / Ethernet "},
      {10, "J1939 / CAN - Converter", "SW40811", "HD40811", "MN40811", "1.002",
       "Tarvex - Configurator SW40811 - J1939 / CAN "},
      {1006, "J1939 / CAN - Converter", "SWQRT001", "", "", "1.100", "Tarvex - Configurator QRT001 - J1939 / CAN "},
  };
  for (const auto& c : cases) {
    // Tags every failure below with the type, since the loop checks many fields per record.
    SCOPED_TRACE(c.type);
    const ProductInfo* p = productInfo(c.type);
    // Stops at the first missing record, before the dereferences below.
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->description, c.description);
    EXPECT_STREQ(p->swCode, c.sw);
    EXPECT_STREQ(p->hdCode, c.hd);
    EXPECT_STREQ(p->mnCode, c.mn);
    EXPECT_STREQ(p->version, c.version);
    EXPECT_EQ(windowCaption(c.type), c.caption);
    const VersionCheckIdentity v = versionCheckIdentity(c.type);
    // Type 1006 is the one type whose version-check identity differs from its record.
    EXPECT_EQ(v.swCode, c.type == 1006 ? "SW40801" : c.sw);
    EXPECT_EQ(v.version, c.type == 1006 ? "1.101" : c.version);
    // The maker anchor is the full software code, so type 1006 yields frompg=SWQRT001.
    EXPECT_EQ(makerPageUrl("h", c.type), std::string("h/HOME/default.asp?frompg=") + c.sw);
    EXPECT_EQ(downloadPageUrl("h", c.type, false),
              std::string("h/Home/download/download.asp#") + (c.type == 1006 ? "QRT001" : c.hd));
    EXPECT_EQ(downloadPageUrl("h", c.type, true),
              std::string("h/Home/download/download.asp#") + (c.type == 1006 ? "HD40801" : c.hd));
  }
}

// Rows of the wizard after "New Open" and "Prm_Gen", buttons of a row
// separated by blanks, rows by "|", without the "Btn_" prefix.
TEST(Catalogue, WizardRowsOfEveryType) {
  struct Case {
    ProductType type;
    const char* rows;
  } cases[] = {
      {0, "Receive_J1939 Define_Receive_J1939|Transmit_J1939 Define_Transmit_J1939|CreateBin CreateBin_USB"},
      {1, "Receive_J1939 Define_Receive_J1939|Transmit_J1939 Define_Transmit_J1939|CreateBin"},
      {7, "Receive_J1939 Define_Receive_J1939|Transmit_J1939 Define_Transmit_J1939|CreateBin"},
      {2,
       "Receive_J1939 Modbus_Write_Request|Transmit_J1939 Modbus_Read_Request|"
       "Define_Alarms_DM1 Modbus_Read_DM1|CreateBin"},
      {3, "Receive_J1939|CreateBin"},
      {9, "Receive_J1939|CreateBin"},
      {4,
       "Receive_J1939 Define_Receive_SDO Define_Receive_TPDO|Transmit_J1939 Define_Transmit_SDO "
       "Define_Transmit_RPDO|Set_SDO_Client|Set_NodeGuard|CANopen_EDSFile|CreateBin CreateBin_USB"},
      {5, "Receive_J1939 Modbus_Write_Request|Transmit_J1939 Modbus_Read_Request|CreateBin CreateBin_USB"},
      {6, "Receive_J1939|Transmit_J1939|Receive_CAN|Transmit_CAN|CreateBin CreateBin_USB"},
      {10, "Receive_J1939|Transmit_J1939|Receive_CAN|Transmit_CAN|CreateBin"},
      {8, "Receive_J1939|Transmit_J1939|GSD_File|CreateBin"},
      {1006, "CreateBin"},
  };
  for (const auto& c : cases) {
    // Dereferenced unchecked; IdentityOfEveryType asserts that each of these types has a record.
    const ProductInfo& p = *productInfo(c.type);
    std::string rows;
    // Steps 0 and 1 are checked, not joined; only steps from index 2 on form the row string.
    for (std::size_t s = 0; s < p.steps.size(); ++s) {
      if (s == 0) {
        EXPECT_THAT(p.steps[0], ElementsAre(StrEq("Btn_New"), StrEq("Btn_Open")));
        continue;
      }
      if (s == 1) {
        EXPECT_THAT(p.steps[1], ElementsAre(StrEq("Btn_Prm_Gen")));
        continue;
      }
      // A bar goes before each joined step except the first, which is index 2.
      if (s > 2) rows += "|";
      // Adding 4 to the char pointer skips the four characters of Btn_, and a nonzero b adds a
      // blank between buttons. For type 3 the steps after Prm_Gen are [Btn_Receive_J1939] and
      // [Btn_CreateBin], giving Receive_J1939|CreateBin.
      for (std::size_t b = 0; b < p.steps[s].size(); ++b) rows += (b ? " " : "") + std::string(p.steps[s][b] + 4);
    }
    EXPECT_EQ(rows, c.rows) << c.type;
  }
}

TEST(Catalogue, FrameDialogsOfTheJ1939Buttons) {
  struct Case {
    ProductType type;
    int variant;
    const char* receive;
    const char* transmit;  // "" where the type has no transmit button
  } cases[] = {
      {0, 0, "TFReceiveJ1939", "TFTransmitJ1939"},
      {1, 0, "TFReceive_J1939_Frame_805", "TFTransmit_J1939_Frame_805"},
      {2, 0, "TFReceive_J1939_803", "TFTransmit_J1939_803"},
      {3, 0, "TFReceive_J1939_Frame_805", ""},
      {4, 0, "TFReceive_J1939_Frame_805", "TFTransmit_J1939_Frame_805"},
      {5, 0, "TFReceive_J1939_803", "TFTransmit_J1939_803"},
      {6, 0, "TFReceive_J1939_Frame_805", "TFTransmit_J1939_Frame_805"},
      {7, 1, "TFReceive_J1939_Frame_805", "TFTransmit_J1939_Frame_805"},
      {7, 0, "TFReceiveJ1939", "TFTransmit_J1939_Frame_Atmel_808"},
      {8, 0, "TFReceive_J1939_Frame_805", "TFTransmit_J1939_Frame_805"},
      {9, 1, "TFReceive_J1939_Frame_805", ""},
      {9, 0, "TFReceiveJ1939", ""},
      {10, 0, "TFReceive_J1939_Frame_805", "TFTransmit_J1939_Frame_805"},
  };
  // Each type and variant is looked up for both J1939 buttons. Types 3 and 9 have no transmit
  // button and expect an empty name.
  for (const auto& c : cases) {
    EXPECT_EQ(dialogForButton(c.type, "Btn_Receive_J1939", c.variant), c.receive) << c.type << '/' << c.variant;
    EXPECT_EQ(dialogForButton(c.type, "Btn_Transmit_J1939", c.variant), c.transmit) << c.type << '/' << c.variant;
  }
  // These definition and frame dialogs are checked with variant 0 only.
  EXPECT_EQ(dialogForButton(0, "Btn_Define_Receive_J1939", 0), "TFDefineRecJ1939");
  EXPECT_EQ(dialogForButton(1, "Btn_Define_Transmit_J1939", 0), "TFDefineTransJ1939");
  EXPECT_EQ(dialogForButton(2, "Btn_Modbus_Write_Request", 0), "TFModbusWriteRequest");
  EXPECT_EQ(dialogForButton(2, "Btn_Modbus_Read_DM1", 0), "TFModbusReadRequest_DM1_J1939");
  EXPECT_EQ(dialogForButton(2, "Btn_Define_Alarms_DM1", 0), "TFDefineDM1_J1939");
  EXPECT_EQ(dialogForButton(4, "Btn_Define_Receive_TPDO", 0), "TFDefine_TPDO");
  EXPECT_EQ(dialogForButton(4, "Btn_Define_Transmit_RPDO", 0), "TFDefine_RPDO");
  EXPECT_EQ(dialogForButton(4, "Btn_Define_Receive_SDO", 0), "TFDefine_Server_SDO_Read");
  EXPECT_EQ(dialogForButton(4, "Btn_Define_Transmit_SDO", 0), "TFDefine_Server_SDO_Write");
  EXPECT_EQ(dialogForButton(4, "Btn_Set_SDO_Client", 0), "TFDefine_Client_SDO");
  EXPECT_EQ(dialogForButton(10, "Btn_Receive_CAN", 0), "TFReceive_CAN_Frames");
  // Btn_Prm_Gen opens TFParGen, checked here for type 8.
  EXPECT_EQ(dialogForButton(8, "Btn_Prm_Gen", 0), "TFParGen");
}

// The order of the bank files is part of each record, and vectors compare it exactly.
TEST(Catalogue, BankFilesOfEveryType) {
  using Files = std::vector<std::string>;
  auto files = [](ProductType t) {
    Files f;
    // bankFiles holds C strings, copied into std::string so vectors can be compared.
    for (const char* n : productInfo(t)->bankFiles) f.push_back(n);
    return f;
  };
  // Eight types, 1006 among them, use the single bank.bin.
  for (ProductType t : {0, 1, 3, 4, 6, 8, 10, 1006}) EXPECT_EQ(files(t), Files{"bank.bin"}) << t;
  for (ProductType t : {2, 5}) EXPECT_EQ(files(t), (Files{"bank1.bin", "bank2.bin"})) << t;
  EXPECT_EQ(files(7), (Files{"bank_pg.bin", "bank_data.bin", "bank.bin"}));
  EXPECT_EQ(files(9), (Files{"bank_k.bin", "bank.bin"}));
}

}  // namespace

namespace {

// The records, the button table and the window table agree: every button of
// a step has a caption, every window a button opens is created at start-up,
// and the compile-time list of types is the records'.
TEST(Catalogue, RecordsButtonsAndWindowsAgree) {
  // Other tests in the process may have appended types, so only the leading part is compared with
  // kProductTypes.
  const std::vector<ProductType> types = productTypes();  // built in first, then any a test registered
  const std::vector<ProductType> builtIn(std::begin(kProductTypes), std::end(kProductTypes));
  ASSERT_GE(types.size(), builtIn.size());
  // The compile-time list must equal the first records in the same order.
  EXPECT_EQ(std::vector<ProductType>(types.begin(), types.begin() + static_cast<std::ptrdiff_t>(builtIn.size())),
            builtIn);
  // Searches the button table by name, one entry at a time.
  auto hasButton = [](const char* name) {
    for (const StepButtonInfo& b : stepButtonTable())
      if (std::string(name) == b.name) return true;
    return false;
  };
  const std::vector<std::string> startUp = dialogStartUpOrder();
  // Only built-in types are checked here, so types registered by tests are left out.
  for (ProductType type : kProductTypes) {
    for (const auto& step : productInfo(type)->steps)
      for (const char* button : step) EXPECT_TRUE(hasButton(button)) << type << ' ' << button;
    // Each window of each type must appear somewhere in dialogStartUpOrder().
    for (const std::string& window : windowsOfType(type))
      EXPECT_NE(std::find(startUp.begin(), startUp.end(), window), startUp.end()) << type << ' ' << window;
  }
  // Each window follows a change of language at most once.
  std::vector<std::string> language = languageOrder();
  // The new-project window comes first in the language order.
  EXPECT_EQ(language.front(), "TFNew_Project");
  // Sorting puts any duplicate next to its twin, so adjacent_find returning end means no window is
  // listed twice.
  std::sort(language.begin(), language.end());
  EXPECT_EQ(std::adjacent_find(language.begin(), language.end()), language.end());
}

// Registering changes the catalogue for the rest of the process, which is why a copy of type 6
// goes under 60.
TEST(Catalogue, ATypeIsRegisteredOnceUnderAFreeNumber) {
  ProductInfo copy = *productInfo(6);
  // The copy still carries number 6, so registration refuses it.
  EXPECT_FALSE(registerProductType(copy));  // the number is taken
  copy.type = 60;
  // layoutsOf points the new type at type 6; layoutTypeOf maps 60 to 6 and 6 to itself.
  copy.layoutsOf = 6;
  ASSERT_TRUE(registerProductType(copy));
  EXPECT_EQ(layoutTypeOf(60), 6);
  EXPECT_EQ(layoutTypeOf(6), 6);
  // Type 60 then matches type 6's windows and, below, gets USB_40807_Update as its USB update
  // program.
  EXPECT_EQ(windowsOfType(60), windowsOfType(6));
  EXPECT_EQ(updateRoute(60, 1, 0).program, "USB_40807_Update");
  // productRules answers for the newly registered number.
  EXPECT_EQ(productRules(60).transmitNumByte, false);
  // An unknown number is not an error: productRules returns the common rules, with 250 frame rows.
  EXPECT_EQ(productRules(12345).frameRows, 250);  // an unknown type has the common rules
}

}  // namespace
