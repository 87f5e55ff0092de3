#include "shell/catalogue.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.hpp"

using namespace tessaro;
using ::testing::ElementsAre;
using ::testing::StrEq;

namespace {

TEST(Catalogue, CaptionsAndIdentity) {
  EXPECT_EQ(windowCaption(5), "Tarvex - Configurator SW40806 - J1939 / Modbus Master ");
  EXPECT_EQ(windowCaption(1006), "Tarvex - Configurator QRT001 - J1939 / CAN ");
  EXPECT_EQ(windowCaption(8), "Tarvex - Configurator SW40809 - J1939 / PROFIBUS Slave ");
  EXPECT_STREQ(productInfo(7)->version, "3.122");
  EXPECT_STREQ(productInfo(1006)->mnCode, "");
  EXPECT_EQ(productInfo(11), nullptr);
  EXPECT_EQ(versionComment(4), "SW_VERSION = 1.100");
  EXPECT_EQ(versionComment(5), "SW_VERSION = 1.402");
  EXPECT_EQ(versionComment(1006), "SW_VERSION = 1.100");
}

TEST(Catalogue, StepsPerType) {
  struct Case {
    ProductType type;
    int steps;
    int createBinStep;
    bool usb;
  } cases[] = {{0, 5, 5, true},  {1, 5, 5, false}, {2, 6, 6, false}, {3, 4, 4, false},
               {4, 8, 8, true},  {5, 5, 5, true},  {6, 7, 7, true},  {7, 5, 5, false},
               {8, 6, 6, false}, {9, 4, 4, false}, {10, 7, 7, false}, {1006, 3, 3, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(stepCount(c.type), c.steps) << c.type;
    EXPECT_EQ(stepOfButton(c.type, "Btn_CreateBin"), c.createBinStep) << c.type;
    EXPECT_EQ(stepOfButton(c.type, "Btn_CreateBin_USB") != 0, c.usb) << c.type;
    EXPECT_EQ(stepOfButton(c.type, "Btn_Prm_Gen"), 2);
  }
  // Type 5: Update Device and Update Device USB side by side in step 5.
  EXPECT_THAT(productInfo(5)->steps[4], ElementsAre(StrEq("Btn_CreateBin"), StrEq("Btn_CreateBin_USB")));
  EXPECT_EQ(stepOfButton(5, "Btn_Modbus_Read_Request"), 4);
  // Type 1006 has no J1939 step.
  EXPECT_EQ(stepOfButton(1006, "Btn_Receive_J1939"), 0);
  EXPECT_EQ(StepLayout::buttonTop(8), 420);
  EXPECT_EQ(StepLayout::labelTop(5), 304);
}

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
  for (const auto& c : cases)
    EXPECT_EQ(dialogForButton(c.type, c.button, c.variant), c.dialog) << c.type << ' ' << c.button;
}

TEST(Catalogue, UpdateRoutes) {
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
  EXPECT_EQ(updateRoute(9, 0, 1).firmwareFile, "Sim40804.sim");
  EXPECT_EQ(updateRoute(9, 0, 1).bankFile, "bank_k.bin");
  EXPECT_EQ(updateRoute(9, 0, 0).dialog, UpdateDialog::BootSer);
  EXPECT_EQ(updateRoute(7, 0, 1).program, "NetLoader");
  EXPECT_EQ(updateRoute(7, 0, 0).program, "Ser_40808_Update");
  EXPECT_EQ(updateRoute(10, 1, 0).dialog, UpdateDialog::BootEthernet);
  EXPECT_EQ(updateRoute(10, 0, 0).firmwareFile, "Sim40811.sim");
  EXPECT_EQ(updateRoute(2, 0, 0).dialog, UpdateDialog::BootTCP);
  EXPECT_EQ(updateRoute(42, 0, 0).dialog, UpdateDialog::None);
}

TEST(Catalogue, WebLinks) {
  const std::string h = "http://h";
  EXPECT_EQ(makerPageUrl(h, 5), "http://h/HOME/default.asp?frompg=SW40806");
  EXPECT_EQ(makerPageUrl(h, 1006), "http://h/HOME/default.asp?frompg=SWQRT001");
  EXPECT_EQ(makerPageUrl(h, 42), "");
  EXPECT_EQ(downloadPageUrl(h, 5, false), "http://h/Home/download/download.asp#HD40806");
  EXPECT_EQ(downloadPageUrl(h, 1006, false), "http://h/Home/download/download.asp#QRT001");
  EXPECT_EQ(downloadPageUrl(h, 1006, true), "http://h/Home/download/download.asp#HD40801");
  EXPECT_EQ(downloadPageUrl(h, 42, false), "http://h/Home/download/download.asp#HD40801");
  EXPECT_EQ(versionServiceUrl(h, 5), "http://h/home/download/GetversionSW.asp?nomesw=SW40806");
  EXPECT_EQ(versionCheckIdentity(1006).swCode, "SW40801");
  EXPECT_EQ(versionCheckIdentity(1006).version, "1.101");
}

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
    std::ofstream(parGen, std::ios::trunc) << c.xml;
    EXPECT_EQ(Select_Type_808(9, parGen), c.variant) << c.xml;
    EXPECT_EQ(Select_Type_808(5, parGen), 0) << "only types 7 and 9 have variants";
  }
}

}  // namespace
