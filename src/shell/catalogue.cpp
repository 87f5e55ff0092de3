#include "shell/catalogue.hpp"

#include <algorithm>

#include "common/text.hpp"
#include "common/xml_file.hpp"

namespace tessaro {

namespace {

// Step rows after the first two, which every type shares.
using Steps = std::vector<std::vector<const char*>>;

Steps withCommonSteps(Steps rest) {
  Steps s{{"Btn_New", "Btn_Open"}, {"Btn_Prm_Gen"}};
  s.insert(s.end(), rest.begin(), rest.end());
  return s;
}

const std::vector<ProductInfo>& catalogue() {
  static const std::vector<ProductInfo> records = [] {
    const Steps modbusSlaveSteps = {{"Btn_Receive_J1939", "Btn_Define_Receive_J1939"},
                                    {"Btn_Transmit_J1939", "Btn_Define_Transmit_J1939"}};
    const Steps canSteps = {{"Btn_Receive_J1939"}, {"Btn_Transmit_J1939"}, {"Btn_Receive_CAN"}, {"Btn_Transmit_CAN"}};
    auto plus = [](Steps s, std::vector<const char*> row) {
      s.push_back(std::move(row));
      return s;
    };
    std::vector<ProductInfo> r;
    r.push_back({0,
                 "J1939 / Modbus Slave - Converter",
                 "J1939 / Modbus Slave",
                 "SW40801",
                 "HD40801",
                 "MN40801",
                 "1.101",
                 "SW40801",
                 "SW40801",
                 withCommonSteps(plus(modbusSlaveSteps, {"Btn_CreateBin", "Btn_CreateBin_USB"})),
                 {"bank.bin"}});
    r.push_back({1,
                 "J1939 / Modbus TCP Slave - Converter",
                 "J1939 / Modbus TCP Slave",
                 "SW40802",
                 "HD40802",
                 "MN40802",
                 "1.001",
                 "SW40802",
                 "SW40802",
                 withCommonSteps(plus(modbusSlaveSteps, {"Btn_CreateBin"})),
                 {"bank.bin"}});
    r.push_back({2,
                 "J1939 / Modbus TCP Master - Converter",
                 "J1939 / Modbus TCP Master",
                 "SW40803",
                 "HD40803",
                 "MN40803",
                 "1.204",
                 "SW40803",
                 "SW40803",
                 withCommonSteps({{"Btn_Receive_J1939", "Btn_Modbus_Write_Request"},
                                  {"Btn_Transmit_J1939", "Btn_Modbus_Read_Request"},
                                  {"Btn_Define_Alarms_DM1", "Btn_Modbus_Read_DM1"},
                                  {"Btn_CreateBin"}}),
                 {"bank1.bin", "bank2.bin"}});
    r.push_back({3,
                 "J1939 / Ethernet - Converter",
                 "J1939 / Ethernet",
                 "SW40804",
                 "HD40804",
                 "MN40804",
                 "1.100",
                 "SW40804",
                 "SW40804",
                 withCommonSteps({{"Btn_Receive_J1939"}, {"Btn_CreateBin"}}),
                 {"bank.bin"}});
    r.push_back({4,
                 "J1939 / CANopen - Converter",
                 "J1939 / CANopen",
                 "SW40805",
                 "HD40805",
                 "MN40805",
                 "1.100",
                 "SW40805",
                 "SW40805",
                 withCommonSteps({{"Btn_Receive_J1939", "Btn_Define_Receive_SDO", "Btn_Define_Receive_TPDO"},
                                  {"Btn_Transmit_J1939", "Btn_Define_Transmit_SDO", "Btn_Define_Transmit_RPDO"},
                                  {"Btn_Set_SDO_Client"},
                                  {"Btn_Set_NodeGuard"},
                                  {"Btn_CANopen_EDSFile"},
                                  {"Btn_CreateBin", "Btn_CreateBin_USB"}}),
                 {"bank.bin"}});
    r.push_back({5,
                 "J1939 / Modbus Master - Converter",
                 "J1939 / Modbus Master",
                 "SW40806",
                 "HD40806",
                 "MN40806",
                 "1.402",
                 "SW40806",
                 "SW40806",
                 withCommonSteps({{"Btn_Receive_J1939", "Btn_Modbus_Write_Request"},
                                  {"Btn_Transmit_J1939", "Btn_Modbus_Read_Request"},
                                  {"Btn_CreateBin", "Btn_CreateBin_USB"}}),
                 {"bank1.bin", "bank2.bin"}});
    r.push_back({6,
                 "J1939 / CAN - Converter",
                 "J1939 / CAN",
                 "SW40807",
                 "HD40807",
                 "MN40807",
                 "1.102",
                 "SW40807",
                 "SW40807",
                 withCommonSteps(plus(canSteps, {"Btn_CreateBin", "Btn_CreateBin_USB"})),
                 {"bank.bin"}});
    r.push_back({7,
                 "J1939 / Modbus TCP Slave - Converter",
                 "J1939 / Modbus TCP Slave",
                 "SW40808",
                 "HD40808",
                 "MN40808",
                 "3.122",
                 "SW40808",
                 "SW40808",
                 withCommonSteps(plus(modbusSlaveSteps, {"Btn_CreateBin"})),
                 {"bank_pg.bin", "bank_data.bin", "bank.bin"}});
    r.push_back({8,
                 "J1939 / PROFIBUS Slave - Converter",
                 "J1939 / PROFIBUS Slave",
                 "SW40809",
                 "HD40809",
                 "MN40809",
                 "1.000",
                 "SW40809",
                 "SW40809",
                 withCommonSteps({{"Btn_Receive_J1939"}, {"Btn_Transmit_J1939"}, {"Btn_GSD_File"}, {"Btn_CreateBin"}}),
                 {"bank.bin"}});
    r.push_back({9,
                 "J1939 / Ethernet - Converter",
                 "J1939 / Ethernet",
                 "SW40810",
                 "HD40810",
                 "MN40810",
                 "2.001",
                 "SW40810",
                 "SW40810",
                 withCommonSteps({{"Btn_Receive_J1939"}, {"Btn_CreateBin"}}),
                 {"bank_k.bin", "bank.bin"}});
    r.push_back({10,
                 "J1939 / CAN - Converter",
                 "J1939 / CAN",
                 "SW40811",
                 "HD40811",
                 "MN40811",
                 "1.002",
                 "SW40811",
                 "SW40811",
                 withCommonSteps(plus(canSteps, {"Btn_CreateBin"})),
                 {"bank.bin"}});
    r.push_back({1006,
                 "J1939 / CAN - Converter",
                 "J1939 / CAN",
                 "SWQRT001",
                 "",
                 "",
                 "1.100",
                 "QRT001",
                 "SWQRT001",
                 withCommonSteps({{"Btn_CreateBin"}}),
                 {"bank.bin"}});
    for (ProductInfo& p : r) {
      p.dm1Buttons = p.type == 2;
      p.moduleCheck = p.type == 8;
      p.tcpLabelShowsHdCode = p.type == 1 || p.type == 2 || p.type == 3 || p.type == 7 || p.type == 9;
    }
    return r;
  }();
  return records;
}

}  // namespace

bool isKnownProductType(ProductType type) { return productInfo(type) != nullptr; }

const ProductInfo* productInfo(ProductType type) {
  for (const auto& p : catalogue())
    if (p.type == type) return &p;
  return nullptr;
}

const ProductInfo& productInfoOrDefault(ProductType type) {
  const ProductInfo* p = productInfo(type);
  return p ? *p : *productInfo(5);
}

std::string windowCaption(ProductType type) {
  const ProductInfo& p = productInfoOrDefault(type);
  return std::string("Tarvex - Configurator ") + p.captionCode + " - " + p.shortDescription + " ";
}

std::string versionComment(ProductType type) {
  return std::string("SW_VERSION = ") + productInfoOrDefault(type).version;
}

int stepOfButton(ProductType type, const std::string& button) {
  const ProductInfo* p = productInfo(type);
  if (!p) return 0;
  for (std::size_t s = 0; s < p->steps.size(); ++s)
    for (const char* b : p->steps[s])
      if (button == b) return static_cast<int>(s) + 1;
  return 0;
}

int stepCount(ProductType type) {
  const ProductInfo* p = productInfo(type);
  return p ? static_cast<int>(p->steps.size()) : 0;
}

std::string dialogForButton(ProductType type, const std::string& b, int variant) {
  if (stepOfButton(type, b) == 0) return {};
  const bool v1 = variant == 1;
  if (b == "Btn_Prm_Gen") return "TFParGen";
  if (b == "Btn_Receive_J1939") {
    switch (type) {
      case 2:
      case 5: return "TFReceive_J1939_803";
      case 7:
      case 9: return v1 ? "TFReceive_J1939_Frame_805" : "TFReceiveJ1939";
      case 0:
      case 1006: return "TFReceiveJ1939";
      default: return "TFReceive_J1939_Frame_805";
    }
  }
  if (b == "Btn_Transmit_J1939") {
    switch (type) {
      case 2:
      case 5: return "TFTransmit_J1939_803";
      case 1:
      case 4:
      case 6:
      case 8:
      case 10: return "TFTransmit_J1939_Frame_805";
      case 7: return v1 ? "TFTransmit_J1939_Frame_805" : "TFTransmit_J1939_Frame_Atmel_808";
      default: return "TFTransmitJ1939";
    }
  }
  if (b == "Btn_Modbus_Write_Request") return type == 5 ? "TFModbusWriteReq_806" : "TFModbusWriteRequest";
  if (b == "Btn_Modbus_Read_Request") return type == 5 ? "TFModbusReadReq_806" : "TFModbusReadRequest";
  static const std::pair<const char*, const char*> fixed[] = {
      {"Btn_Define_Receive_J1939", "TFDefineRecJ1939"},
      {"Btn_Define_Transmit_J1939", "TFDefineTransJ1939"},
      {"Btn_Modbus_Read_DM1", "TFModbusReadRequest_DM1_J1939"},
      {"Btn_Define_Alarms_DM1", "TFDefineDM1_J1939"},
      {"Btn_Define_Receive_TPDO", "TFDefine_TPDO"},
      {"Btn_Define_Transmit_RPDO", "TFDefine_RPDO"},
      {"Btn_Define_Receive_SDO", "TFDefine_Server_SDO_Read"},
      {"Btn_Define_Transmit_SDO", "TFDefine_Server_SDO_Write"},
      {"Btn_Set_SDO_Client", "TFDefine_Client_SDO"},
      {"Btn_Set_NodeGuard", "TFDefine_NodeGuard"},
      {"Btn_Receive_CAN", "TFReceive_CAN_Frames"},
      {"Btn_Transmit_CAN", "TFTransmit_CAN_Frames"},
  };
  for (const auto& [button, dialog] : fixed)
    if (b == button) return dialog;
  return {};
}

std::vector<std::string> windowsOfType(ProductType type) {
  std::vector<std::string> windows;
  const ProductInfo* p = productInfo(type);
  if (!p) return windows;
  for (const auto& step : p->steps)
    for (const char* button : step)
      for (int variant : {0, 1})
        if (std::string w = dialogForButton(type, button, variant);
            !w.empty() && std::find(windows.begin(), windows.end(), w) == windows.end())
          windows.push_back(std::move(w));
  return windows;
}

const std::vector<std::string>& dialogStartUpOrder() {
  static const std::vector<std::string> order = {"TFNew_Project",
                                                 "TFOpenConf",
                                                 "TFAbout",
                                                 "TFSoftOptions",
                                                 "TFParGen",
                                                 "TFReceiveJ1939",
                                                 "TFTransmitJ1939",
                                                 "TFDefineRecJ1939",
                                                 "TFDefineTransJ1939",
                                                 "TFBootCAN",
                                                 "TFModbusWriteRequest",
                                                 "TFModbusReadRequest",
                                                 "TFBootTCP",
                                                 "TFReceive_J1939_803",
                                                 "TFTransmit_J1939_803",
                                                 "TFDefine_TPDO",
                                                 "TFDefine_RPDO",
                                                 "TFModbusReadReq_806",
                                                 "TFModbusWriteReq_806",
                                                 "TFDefine_Server_SDO_Read",
                                                 "TFDefine_Server_SDO_Write",
                                                 "TFDefine_Client_SDO",
                                                 "TFDefine_NodeGuard",
                                                 "TFReceive_J1939_Frame_805",
                                                 "TFTransmit_J1939_Frame_805",
                                                 "TFConf_Regs_806",
                                                 "TFReceive_CAN_Frames",
                                                 "TFTransmit_J1939_Frame_Atmel_808",
                                                 "TFBootSer",
                                                 "TFTransmit_CAN_Frames",
                                                 "TFDefineDM1_J1939",
                                                 "TFModbusReadRequest_DM1_J1939",
                                                 "TFBoot"};
  return order;
}

UpdateRoute updateRoute(ProductType type, int board, int variant) {
  auto can = [&](const char* digits, const char* firmware, bool folder, bool hasUsb) {
    UpdateRoute r;
    const bool usb = hasUsb && board == 1;
    r.dialog = usb ? UpdateDialog::BootUSB : UpdateDialog::BootCAN;
    r.program = std::string(usb ? "USB_" : "CAN_") + digits + "_Update";
    r.firmwareFile = firmware;
    r.bankFolder = folder;
    if (!folder) r.bankFile = "bank.bin";
    return r;
  };
  auto route = [](UpdateDialog d, const char* program, const char* firmware, bool folder, const char* bankFile,
                  bool netLoader) {
    UpdateRoute r;
    r.dialog = d;
    r.program = program;
    r.firmwareFile = firmware;
    r.bankFolder = folder;
    r.bankFile = bankFile;
    r.netLoaderXml = netLoader;
    return r;
  };
  switch (type) {
    case 0: return can("40801", "sim40801.sim", false, true);
    case 1: return route(UpdateDialog::BootTCP, "TCP_40802_Update", "sim40802.sim", false, "bank.bin", false);
    case 2: return route(UpdateDialog::BootTCP, "NetLoader", "sim40803.sim", false, "", true);
    case 3: return route(UpdateDialog::BootTCP, "TCP_40804_Update", "sim40804.sim", false, "bank.bin", false);
    case 4: return can("40805", "sim40805.sim", false, true);
    case 5: return can("40806", "sim40806.sim", true, true);
    case 6: return can("40807", "sim40807.sim", false, true);
    case 7:
      return variant == 1 ? route(UpdateDialog::BootTCP, "NetLoader", "sim40808K.sim", false, "bank.bin", true)
                          : route(UpdateDialog::BootSer, "Ser_40808_Update", "sim40808.sim", true, "", false);
    case 8: return can("40809", "sim40809.sim", false, false);
    case 9:
      return variant == 1
                 ? route(UpdateDialog::BootTCP, "TCP_40810K_Update", "Sim40804.sim", false, "bank_k.bin", false)
                 : route(UpdateDialog::BootSer, "Ser_40810_Update", "sim40810.sim", true, "", false);
    case 10: return route(UpdateDialog::BootEthernet, "NetLoader", "Sim40811.sim", false, "bank.bin", true);
    case 1006: return can("QRT001", "simQRT001.sim", false, false);
    default: return {};
  }
}

std::string makerPageUrl(const std::string& host, ProductType type) {
  const ProductInfo* p = productInfo(type);
  if (!p) return {};
  return host + "/HOME/default.asp?frompg=" + p->makerPageCode;
}

std::string downloadPageUrl(const std::string& host, ProductType type, bool fromOptionsDialog) {
  const ProductInfo* p = productInfo(type);
  std::string fragment = "HD40801";
  if (p && type != 1006) fragment = p->hdCode;
  if (type == 1006 && !fromOptionsDialog) fragment = "QRT001";
  return host + "/Home/download/download.asp#" + fragment;
}

VersionCheckIdentity versionCheckIdentity(ProductType type) {
  if (type >= 0 && type <= 10) {
    const ProductInfo& p = *productInfo(type);
    return {p.swCode, p.version};
  }
  return {"SW40801", "1.101"};
}

std::string versionServiceUrl(const std::string& host, ProductType type) {
  return host + "/home/download/GetversionSW.asp?nomesw=" + versionCheckIdentity(type).swCode;
}

int Select_Type_808(ProductType type, const std::filesystem::path& parGenPath) {
  if (type != 7 && type != 9) return 0;
  XmlFile f = loadXmlFile(parGenPath);
  if (!f.ok()) return 0;
  auto text = childText(f.root(), "Device_Type");
  return text ? Text_To_Int(*text, 0) : 0;
}

}  // namespace tessaro
