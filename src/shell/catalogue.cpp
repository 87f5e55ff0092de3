/*
 * Builds a catalogue of product records once, on first use, and answers every per-type question of
 * the shell and the update dialogs from it. `builtInProducts` assembles the fixed records with
 * small helpers for step rows and update routes; `catalogue` keeps them in a function-local static
 * deque, so the pointers and references that lookups hand out stay valid while
 * `registerProductType` appends more. Nearly every query goes through `productInfo`, a linear
 * search by type. Unknown types fall back to type 5, type 0 or an all-off record, depending on the
 * query. Two fixed tables describe the dialogs and the step buttons, and `dialogForButton` merges
 * a record's window overrides with the button table.
 */
#include "shell/catalogue.hpp"

#include <algorithm>
#include <deque>

#include "common/text.hpp"
#include "common/xml_file.hpp"

namespace tessaro {

namespace {

// Step rows after the first two, which every type shares.
using Steps = std::vector<std::vector<const char*>>;

// Steps 1 and 2 come first, so the first row of `rest` becomes step 3. Example: `canSteps` plus a
// CreateBin row gives 2 + 5 = 7 steps.
Steps withCommonSteps(Steps rest) {
  Steps s{{"Btn_New", "Btn_Open"}, {"Btn_Prm_Gen"}};
  s.insert(s.end(), rest.begin(), rest.end());
  return s;
}

// The CAN updater of a board and its USB twin.
UpdateRoute canRoute(const char* digits, const char* firmware, bool folder) {
  // For digits "40801" the program is "CAN_40801_Update". A route that uses the bin folder leaves
  // `bankFile` empty, and a single-file route names "bank.bin".
  UpdateRoute r;
  r.dialog = UpdateDialog::BootCAN;
  r.program = std::string("CAN_") + digits + "_Update";
  r.firmwareFile = firmware;
  r.bankFolder = folder;
  if (!folder) r.bankFile = "bank.bin";
  return r;
}
UpdateRoute usbRoute(const char* digits, const char* firmware, bool folder) {
  // Only the dialog and the program name change, so the USB route's firmware and bank settings
  // match the CAN route's.
  UpdateRoute r = canRoute(digits, firmware, folder);
  r.dialog = UpdateDialog::BootUSB;
  r.program = std::string("USB_") + digits + "_Update";
  return r;
}
UpdateRoute route(UpdateDialog d, const char* program, const char* firmware, bool folder, const char* bankFile) {
  // Every field comes from the caller; an empty `bankFile` is passed where a route names no bank
  // file.
  UpdateRoute r;
  r.dialog = d;
  r.program = program;
  r.firmwareFile = firmware;
  r.bankFolder = folder;
  r.bankFile = bankFile;
  return r;
}
UpdateRoute netLoader(UpdateDialog d, const char* firmware, const char* bankFile, std::vector<NetLoaderBank> banks) {
  // Every parameter-file route runs "NetLoader" without a bank folder; the banks are written in
  // the order given.
  UpdateRoute r = route(d, "NetLoader", firmware, false, bankFile);
  r.netLoaderXml = true;
  r.netLoaderBanks = std::move(banks);
  return r;
}

std::vector<ProductInfo> builtInProducts() {
  // Rows shared by types 0, 1 and 7, each of which then adds its own CreateBin row.
  const Steps modbusSlaveSteps = {{"Btn_Receive_J1939", "Btn_Define_Receive_J1939"},
                                  {"Btn_Transmit_J1939", "Btn_Define_Transmit_J1939"}};
  const Steps canSteps = {{"Btn_Receive_J1939"}, {"Btn_Transmit_J1939"}, {"Btn_Receive_CAN"}, {"Btn_Transmit_CAN"}};
  // `s` is taken by value, so each call extends a copy and the shared row lists stay unchanged for
  // the next record.
  auto plus = [](Steps s, std::vector<const char*> row) {
    s.push_back(std::move(row));
    return s;
  };
  // Window overrides reused by more than one record.
  const ButtonWindow receive803{"Btn_Receive_J1939", "TFReceive_J1939_803"};
  const ButtonWindow transmit803{"Btn_Transmit_J1939", "TFTransmit_J1939_803"};
  const ButtonWindow receiveSlave{"Btn_Receive_J1939", "TFReceiveJ1939"};
  const ButtonWindow transmitSlave{"Btn_Transmit_J1939", "TFTransmitJ1939"};
  // Identity, steps and bank files; the rest is set per record below.
  auto product = [](ProductType type, const char* description, const char* shortDescription, const char* digits,
                    const char* version, Steps steps, std::vector<const char*> banks) {
    ProductInfo p{};
    p.type = type;
    p.description = description;
    p.shortDescription = shortDescription;
    // A deque never moves its existing strings on emplace_back, and this one is static inside the
    // lambda, so the `c_str()` pointers stored in the records stay valid; each call adds three
    // strings.
    static std::deque<std::string> codes;  // the records point into it for the program's life
    auto code = [](const std::string& c) { return codes.emplace_back(c).c_str(); };
    p.swCode = code(std::string("SW") + digits);
    p.hdCode = code(std::string("HD") + digits);
    p.mnCode = code(std::string("MN") + digits);
    p.version = version;
    // The caption and maker-page codes default to the SW code; type 1006 replaces the caption code
    // below.
    p.captionCode = p.swCode;
    p.makerPageCode = p.swCode;
    p.steps = std::move(steps);
    p.bankFiles = std::move(banks);
    return p;
  };

  // Records go in by ascending type, and `productTypes` reports them in this order.
  std::vector<ProductInfo> r;
  {
    ProductInfo p =
        product(0, "J1939 / Modbus Slave - Converter", "J1939 / Modbus Slave", "40801", "1.101",
                withCommonSteps(plus(modbusSlaveSteps, {"Btn_CreateBin", "Btn_CreateBin_USB"})), {"bank.bin"});
    p.windows = {receiveSlave, transmitSlave};
    // Type 0 has both a CAN route and a USB route, so `updateRoute` with board 1 picks the USB
    // one.
    p.update = canRoute("40801", "sim40801.sim", false);
    p.usbUpdate = usbRoute("40801", "sim40801.sim", false);
    r.push_back(std::move(p));
  }
  {
    ProductInfo p = product(1, "J1939 / Modbus TCP Slave - Converter", "J1939 / Modbus TCP Slave", "40802", "1.001",
                            withCommonSteps(plus(modbusSlaveSteps, {"Btn_CreateBin"})), {"bank.bin"});
    // A TCP-only type sets no `usbUpdate`, so the USB button's lookup falls back to this route.
    p.update = route(UpdateDialog::BootTCP, "TCP_40802_Update", "sim40802.sim", false, "bank.bin");
    p.tcpLabelShowsHdCode = true;
    r.push_back(std::move(p));
  }
  {
    ProductInfo p = product(2, "J1939 / Modbus TCP Master - Converter", "J1939 / Modbus TCP Master", "40803", "1.204",
                            withCommonSteps({{"Btn_Receive_J1939", "Btn_Modbus_Write_Request"},
                                             {"Btn_Transmit_J1939", "Btn_Modbus_Read_Request"},
                                             {"Btn_Define_Alarms_DM1", "Btn_Modbus_Read_DM1"},
                                             {"Btn_CreateBin"}}),
                            {"bank1.bin", "bank2.bin"});
    p.windows = {receive803, transmit803};
    // Two banks with their start addresses in NetLoader.xml, and no bank file on the command line;
    // bank2.bin is written last.
    p.update =
        netLoader(UpdateDialog::BootTCP, "sim40803.sim", "", {{"bank1.bin", "0x68000"}, {"bank2.bin", "0x58000"}});
    p.dm1Buttons = true;
    p.tcpLabelShowsHdCode = true;
    p.transmitOnRequest = true;
    r.push_back(std::move(p));
  }
  {
    ProductInfo p = product(3, "J1939 / Ethernet - Converter", "J1939 / Ethernet", "40804", "1.100",
                            withCommonSteps({{"Btn_Receive_J1939"}, {"Btn_CreateBin"}}), {"bank.bin"});
    p.update = route(UpdateDialog::BootTCP, "TCP_40804_Update", "sim40804.sim", false, "bank.bin");
    p.tcpLabelShowsHdCode = true;
    r.push_back(std::move(p));
  }
  {
    ProductInfo p =
        product(4, "J1939 / CANopen - Converter", "J1939 / CANopen", "40805", "1.100",
                withCommonSteps({{"Btn_Receive_J1939", "Btn_Define_Receive_SDO", "Btn_Define_Receive_TPDO"},
                                 {"Btn_Transmit_J1939", "Btn_Define_Transmit_SDO", "Btn_Define_Transmit_RPDO"},
                                 {"Btn_Set_SDO_Client"},
                                 {"Btn_Set_NodeGuard"},
                                 {"Btn_CANopen_EDSFile"},
                                 {"Btn_CreateBin", "Btn_CreateBin_USB"}}),
                {"bank.bin"});
    p.update = canRoute("40805", "sim40805.sim", false);
    p.usbUpdate = usbRoute("40805", "sim40805.sim", false);
    r.push_back(std::move(p));
  }
  {
    ProductInfo p = product(5, "J1939 / Modbus Master - Converter", "J1939 / Modbus Master", "40806", "1.402",
                            withCommonSteps({{"Btn_Receive_J1939", "Btn_Modbus_Write_Request"},
                                             {"Btn_Transmit_J1939", "Btn_Modbus_Read_Request"},
                                             {"Btn_CreateBin", "Btn_CreateBin_USB"}}),
                            {"bank1.bin", "bank2.bin"});
    p.windows = {receive803,
                 transmit803,
                 {"Btn_Modbus_Write_Request", "TFModbusWriteReq_806"},
                 {"Btn_Modbus_Read_Request", "TFModbusReadReq_806"}};
    p.update = canRoute("40806", "sim40806.sim", true);
    p.usbUpdate = usbRoute("40806", "sim40806.sim", true);
    p.transmitDefaultValues = true;
    r.push_back(std::move(p));
  }
  {
    ProductInfo p = product(6, "J1939 / CAN - Converter", "J1939 / CAN", "40807", "1.102",
                            withCommonSteps(plus(canSteps, {"Btn_CreateBin", "Btn_CreateBin_USB"})), {"bank.bin"});
    p.update = canRoute("40807", "sim40807.sim", false);
    p.usbUpdate = usbRoute("40807", "sim40807.sim", false);
    r.push_back(std::move(p));
  }
  {
    ProductInfo p = product(7, "J1939 / Modbus TCP Slave - Converter", "J1939 / Modbus TCP Slave", "40808", "3.122",
                            withCommonSteps(plus(modbusSlaveSteps, {"Btn_CreateBin"})),
                            {"bank_pg.bin", "bank_data.bin", "bank.bin"});
    p.windows = {{"Btn_Receive_J1939", "TFReceiveJ1939", "TFReceive_J1939_Frame_805"},
                 {"Btn_Transmit_J1939", "TFTransmit_J1939_Frame_Atmel_808", "TFTransmit_J1939_Frame_805"}};
    p.update = route(UpdateDialog::BootSer, "Ser_40808_Update", "sim40808.sim", true, "");
    // Added to the serial updater's option tokens for this type only.
    p.update.extraTokens = "PG LP ";
    // Used when `Select_Type_808` reports hardware variant 1 for the project.
    p.variantUpdate = netLoader(UpdateDialog::BootTCP, "sim40808K.sim", "bank.bin", {{"bank.bin", "0x54000"}});
    p.tcpLabelShowsHdCode = true;
    p.hardwareVariants = true;
    p.cobFiles = true;
    p.slaveStartByteFromZero = true;
    p.transmitNumByte = true;
    r.push_back(std::move(p));
  }
  {
    ProductInfo p =
        product(8, "J1939 / PROFIBUS Slave - Converter", "J1939 / PROFIBUS Slave", "40809", "1.000",
                withCommonSteps({{"Btn_Receive_J1939"}, {"Btn_Transmit_J1939"}, {"Btn_GSD_File"}, {"Btn_CreateBin"}}),
                {"bank.bin"});
    p.update = canRoute("40809", "sim40809.sim", false);
    p.moduleCheck = true;
    // Replaces the defaults of 250 rows and the common byte budget (0).
    p.frameRows = 30;
    p.frameByteBudget = 244;
    r.push_back(std::move(p));
  }
  {
    ProductInfo p = product(9, "J1939 / Ethernet - Converter", "J1939 / Ethernet", "40810", "2.001",
                            withCommonSteps({{"Btn_Receive_J1939"}, {"Btn_CreateBin"}}), {"bank_k.bin", "bank.bin"});
    p.windows = {{"Btn_Receive_J1939", "TFReceiveJ1939", "TFReceive_J1939_Frame_805"}};
    p.update = route(UpdateDialog::BootSer, "Ser_40810_Update", "sim40810.sim", true, "");
    // Variant 1 of type 9 updates over TCP with bank_k.bin, and variant 0 uses the serial route
    // above.
    p.variantUpdate = route(UpdateDialog::BootTCP, "TCP_40810K_Update", "Sim40804.sim", false, "bank_k.bin");
    p.tcpLabelShowsHdCode = true;
    p.hardwareVariants = true;
    p.cobFiles = true;
    p.frameStartByteFromOne = true;
    r.push_back(std::move(p));
  }
  {
    ProductInfo p = product(10, "J1939 / CAN - Converter", "J1939 / CAN", "40811", "1.002",
                            withCommonSteps(plus(canSteps, {"Btn_CreateBin"})), {"bank.bin"});
    p.update = netLoader(UpdateDialog::BootEthernet, "Sim40811.sim", "bank.bin", {{"bank.bin", "0x60000"}});
    p.transmitNumByte = true;
    r.push_back(std::move(p));
  }
  {
    // The digits give swCode "SWQRT001", which stays the SW code, while the HD and MN codes are
    // blanked below. `versionCheckAs` 0 makes the version check send type 0's "SW40801" and
    // "1.101".
    ProductInfo p = product(1006, "J1939 / CAN - Converter", "J1939 / CAN", "QRT001", "1.100",
                            withCommonSteps({{"Btn_CreateBin"}}), {"bank.bin"});
    p.hdCode = "";
    p.mnCode = "";
    p.captionCode = "QRT001";
    p.downloadCode = "QRT001";
    p.optionsDownloadCode = "HD40801";
    p.versionCheckAs = 0;
    p.update = canRoute("QRT001", "simQRT001.sim", false);
    r.push_back(std::move(p));
  }
  return r;
}

// A deque keeps the records where they are while tests register more.
std::deque<ProductInfo>& catalogue() {
  // The initializer runs once, on the first call, and its vector is moved element by element into
  // the deque.
  static std::deque<ProductInfo> records = [] {
    std::vector<ProductInfo> built = builtInProducts();
    return std::deque<ProductInfo>(std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
  }();
  return records;
}

// Table order is the start-up creation order; the number is the language-change position, and 0
// leaves a window out of `languageOrder`.
const std::vector<WindowInfo> kWindows = {
    {"TFNew_Project", 1},
    {"TFOpenConf", 2},
    {"TFAbout", 0},
    {"TFSoftOptions", 6},
    {"TFParGen", 3},
    {"TFReceiveJ1939", 7},
    {"TFTransmitJ1939", 8},
    {"TFDefineRecJ1939", 9},
    {"TFDefineTransJ1939", 10},
    {"TFBootCAN", 4},
    {"TFModbusWriteRequest", 11},
    {"TFModbusReadRequest", 12},
    {"TFBootTCP", 5},
    {"TFReceive_J1939_803", 13},
    {"TFTransmit_J1939_803", 14},
    {"TFDefine_TPDO", 22},
    {"TFDefine_RPDO", 19},
    {"TFModbusReadReq_806", 15},
    {"TFModbusWriteReq_806", 16},
    {"TFDefine_Server_SDO_Read", 20},
    {"TFDefine_Server_SDO_Write", 21},
    {"TFDefine_Client_SDO", 17},
    {"TFDefine_NodeGuard", 18},
    {"TFReceive_J1939_Frame_805", 23},
    {"TFTransmit_J1939_Frame_805", 24},
    {"TFConf_Regs_806", 0},
    {"TFReceive_CAN_Frames", 0},
    {"TFTransmit_J1939_Frame_Atmel_808", 25},
    {"TFBootSer", 0},
    {"TFTransmit_CAN_Frames", 0},
    {"TFDefineDM1_J1939", 26},
    {"TFModbusReadRequest_DM1_J1939", 27},
    {"TFBoot", 0},
};

// A text index of -1 means the `fixed` caption is shown. A null window marks an action button, for
// which `dialogForButton` yields an empty string.
const std::vector<StepButtonInfo> kStepButtons = {
    {"Btn_New", 11, nullptr, nullptr, nullptr},
    {"Btn_Open", 12, nullptr, nullptr, nullptr},
    {"Btn_Prm_Gen", 13, nullptr, nullptr, "TFParGen"},
    {"Btn_Receive_J1939", 14, nullptr, nullptr, "TFReceive_J1939_Frame_805"},
    {"Btn_Transmit_J1939", 15, nullptr, nullptr, "TFTransmit_J1939_Frame_805"},
    {"Btn_Define_Receive_J1939", 16, nullptr,
     "Modbus registers of the received J1939 frames: which frame bytes fill each register", "TFDefineRecJ1939"},
    {"Btn_Define_Transmit_J1939", 17, nullptr,
     "Modbus registers of the transmitted J1939 frames: which frame bytes each register fills", "TFDefineTransJ1939"},
    {"Btn_CreateBin", 18, nullptr, nullptr, nullptr},
    {"Btn_Modbus_Write_Request", 334, nullptr, nullptr, "TFModbusWriteRequest"},
    {"Btn_Modbus_Read_Request", 335, nullptr, nullptr, "TFModbusReadRequest"},
    {"Btn_Define_Receive_SDO", 337, nullptr,
     "SDO server, read: the objects a CANopen master reads, made of bytes of received J1939 frames",
     "TFDefine_Server_SDO_Read"},
    {"Btn_Define_Transmit_SDO", 338, nullptr,
     "SDO server, write: the objects a CANopen master writes, put into bytes of transmitted J1939 frames",
     "TFDefine_Server_SDO_Write"},
    {"Btn_Define_Receive_TPDO", 339, nullptr, nullptr, "TFDefine_TPDO"},
    {"Btn_Define_Transmit_RPDO", 340, nullptr, nullptr, "TFDefine_RPDO"},
    {"Btn_Set_SDO_Client", 341, nullptr,
     "SDO client: the J1939 frames with which a J1939 device has the gateway read or write an object of a "
     "CANopen node",
     "TFDefine_Client_SDO"},
    {"Btn_Set_NodeGuard", 342, nullptr, nullptr, "TFDefine_NodeGuard"},
    {"Btn_CANopen_EDSFile", 343, nullptr, nullptr, nullptr},
    {"Btn_Receive_CAN", 591, nullptr, nullptr, "TFReceive_CAN_Frames"},
    {"Btn_Transmit_CAN", 592, nullptr, nullptr, "TFTransmit_CAN_Frames"},
    {"Btn_CreateBin_USB", 818, nullptr, nullptr, nullptr},
    {"Btn_Define_Alarms_DM1", -1, "Define Alarms DM1", nullptr, "TFDefineDM1_J1939"},
    {"Btn_Modbus_Read_DM1", -1, "Modbus Read DM1", nullptr, "TFModbusReadRequest_DM1_J1939"},
    {"Btn_GSD_File", -1, "GSD File", nullptr, nullptr},
};

}  // namespace

// True exactly when the linear search in `productInfo` finds a record.
bool isKnownProductType(ProductType type) { return productInfo(type) != nullptr; }

const ProductInfo* productInfo(ProductType type) {
  for (const auto& p : catalogue())
    if (p.type == type) return &p;
  return nullptr;
}

const ProductInfo& productInfoOrDefault(ProductType type) {
  const ProductInfo* p = productInfo(type);
  // Type 5 is a built-in record, so the fallback dereference finds it.
  return p ? *p : *productInfo(5);
}

const ProductInfo& productRules(ProductType type) {
  // Value-initialized with the header's defaults: every flag false, `frameRows` 250, the routes
  // None.
  static const ProductInfo none{};
  const ProductInfo* p = productInfo(type);
  return p ? *p : none;
}

ProductType layoutTypeOf(ProductType type) {
  const ProductInfo* p = productInfo(type);
  // None of the built-in records sets `layoutsOf`, so they answer their own type; only a
  // registered record with `layoutsOf` >= 0 redirects.
  return p && p->layoutsOf >= 0 ? p->layoutsOf : type;
}

std::string windowCaption(ProductType type) {
  const ProductInfo& p = productInfoOrDefault(type);
  // Example: type 5 gives "Tarvex - Configurator SW40806 - J1939 / Modbus Master ", with a
  // trailing space.
  return std::string("Tarvex - Configurator ") + p.captionCode + " - " + p.shortDescription + " ";
}

std::string versionComment(ProductType type) {
  return std::string("SW_VERSION = ") + productInfoOrDefault(type).version;
}

int stepOfButton(ProductType type, const std::string& button) {
  const ProductInfo* p = productInfo(type);
  if (!p) return 0;
  // The row index is 0-based, hence +1. The first row holding the button wins, and a button on no
  // row gives 0.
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
  // A nonzero step also proves the type's record exists, so dereferencing `productInfo` below is
  // sound. Record overrides are checked before the button table. Example: type 7 with
  // Btn_Transmit_J1939 gives "TFTransmit_J1939_Frame_805" for variant 1 and
  // "TFTransmit_J1939_Frame_Atmel_808" otherwise.
  if (stepOfButton(type, b) == 0) return {};
  for (const ButtonWindow& w : productInfo(type)->windows)
    if (b == w.button) return variant == 1 && w.variantWindow ? w.variantWindow : w.window;
  for (const StepButtonInfo& button : kStepButtons)
    if (b == button.name) return button.window ? button.window : "";
  return {};
}

std::vector<std::string> windowsOfType(ProductType type) {
  std::vector<std::string> windows;
  const ProductInfo* p = productInfo(type);
  if (!p) return windows;
  // Both variants are asked for each button, and a window already in the list is skipped, so each
  // window keeps the position where it first appeared.
  for (const auto& step : p->steps)
    for (const char* button : step)
      for (int variant : {0, 1})
        if (std::string w = dialogForButton(type, button, variant);
            !w.empty() && std::find(windows.begin(), windows.end(), w) == windows.end())
          windows.push_back(std::move(w));
  return windows;
}

bool typeOpensWindow(ProductType type, const std::string& window) {
  // Builds the whole window list again on each call.
  const std::vector<std::string> windows = windowsOfType(type);
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

const std::vector<WindowInfo>& windowTable() { return kWindows; }

std::vector<std::string> dialogStartUpOrder() {
  std::vector<std::string> order;
  order.reserve(kWindows.size());
  for (const WindowInfo& w : kWindows) order.emplace_back(w.name);
  return order;
}

std::vector<std::string> languageOrder() {
  // Pointers into the namespace-scope table stay valid. The positive order numbers in `kWindows`
  // are all different, so the unstable sort still gives one order: TFNew_Project, TFOpenConf,
  // TFParGen, TFBootCAN, and so on.
  std::vector<const WindowInfo*> following;
  for (const WindowInfo& w : kWindows)
    if (w.languageOrder > 0) following.push_back(&w);
  std::sort(following.begin(), following.end(),
            [](const WindowInfo* a, const WindowInfo* b) { return a->languageOrder < b->languageOrder; });
  std::vector<std::string> order;
  order.reserve(following.size());
  for (const WindowInfo* w : following) order.emplace_back(w->name);
  return order;
}

const std::vector<StepButtonInfo>& stepButtonTable() { return kStepButtons; }

UpdateRoute updateRoute(ProductType type, int board, int variant) {
  const ProductInfo* p = productInfo(type);
  if (!p) return {};
  // The USB route takes precedence over the variant. Example: type 7 with board 0 and variant 1
  // gets its NetLoader route, and type 1 with board 1, having no USB route, gets its TCP route.
  if (board == 1 && p->usbUpdate.dialog != UpdateDialog::None) return p->usbUpdate;
  if (variant == 1 && p->variantUpdate.dialog != UpdateDialog::None) return p->variantUpdate;
  return p->update;
}

std::string netLoaderTitle(ProductType type) {
  const ProductInfo* p = productInfo(type);
  // Variant 1 is asked so that a variant-only parameter-file route counts. Types without a variant
  // route fall through to `update`, so type 2 gives "Tarvex - SW40803 Ethernet Update" and type 7
  // gives the SW40808 title.
  if (!p || !updateRoute(type, 0, 1).netLoaderXml) return "Tarvex - Ethernet Update";
  return std::string("Tarvex - ") + p->swCode + " Ethernet Update";
}

bool registerProductType(ProductInfo info) {
  // A duplicate type is refused. Appending to the deque keeps references to earlier records valid.
  if (productInfo(info.type)) return false;
  catalogue().push_back(std::move(info));
  return true;
}

std::vector<ProductType> productTypes() {
  std::vector<ProductType> types;
  types.reserve(catalogue().size());
  for (const ProductInfo& p : catalogue()) types.push_back(p.type);
  return types;
}

std::string makerPageUrl(const std::string& host, ProductType type) {
  const ProductInfo* p = productInfo(type);
  if (!p) return {};
  // Example: type 5 gives host + "/HOME/default.asp?frompg=SW40806".
  return host + "/HOME/default.asp?frompg=" + p->makerPageCode;
}

std::string downloadPageUrl(const std::string& host, ProductType type, bool fromOptionsDialog) {
  const ProductInfo* p = productInfo(type);
  // An unknown type gets "HD40801". Otherwise `downloadCode` takes precedence over `hdCode`, and
  // the options-dialog code replaces either only when `fromOptionsDialog` is set. Example: type
  // 1006 gives "QRT001", or "HD40801" from the options dialog.
  const char* fragment = "HD40801";
  if (p) {
    fragment = p->downloadCode ? p->downloadCode : p->hdCode;
    if (fromOptionsDialog && p->optionsDownloadCode) fragment = p->optionsDownloadCode;
  }
  return host + "/Home/download/download.asp#" + fragment;
}

VersionCheckIdentity versionCheckIdentity(ProductType type) {
  const ProductInfo* p = productInfo(type);
  // Only one redirection is followed. A `versionCheckAs` that names an unknown type also ends at
  // type 0, so type 1006 sends {"SW40801", "1.101"}.
  if (p && p->versionCheckAs >= 0) p = productInfo(p->versionCheckAs);
  if (!p) p = productInfo(0);  // an unknown type asks as the first model
  return {p->swCode, p->version};
}

std::string versionServiceUrl(const std::string& host, ProductType type) {
  return host + "/home/download/GetversionSW.asp?nomesw=" + versionCheckIdentity(type).swCode;
}

int Select_Type_808(ProductType type, const std::filesystem::path& parGenPath) {
  const ProductInfo* p = productInfo(type);
  // Only records with `hardwareVariants` (types 7 and 9) read ParGen.xml; any other type, a failed
  // load or a missing Device_Type element gives variant 0.
  if (!p || !p->hardwareVariants) return 0;
  XmlFile f = loadXmlFile(parGenPath);
  if (!f.ok()) return 0;
  auto text = childText(f.root(), "Device_Type");
  return text ? Text_To_Int(*text, 0) : 0;
}

}  // namespace tessaro
