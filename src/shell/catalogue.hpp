#pragma once
// Everything the shell and the update dialogs choose by product type, held as
// one record per type.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

// The product type is a value chosen by the build; only main() knows the
// constant, everything else receives it.
using ProductType = int;

// The types built into the catalogue, for checks at compile time (the build
// constant); the catalogue test holds this list to the records.
inline constexpr ProductType kProductTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1006};
bool isKnownProductType(ProductType type);

// The update dialog and updater of a type.
enum class UpdateDialog { None, BootCAN, BootUSB, BootEthernet, BootTCP, BootSer };
// A bank file that the Ethernet updater's parameter file writes, and where.
struct NetLoaderBank {
  std::string file;
  std::string startAddress;
};
struct UpdateRoute {
  UpdateDialog dialog = UpdateDialog::None;
  std::string program;       // updater file name without ".exe"
  std::string firmwareFile;  // in MASTER
  bool bankFolder = false;   // true: the bin folder with a trailing separator
  std::string bankFile;      // the bank file named on the command line or in NetLoader.xml
  bool netLoaderXml = false;
  std::vector<NetLoaderBank> netLoaderBanks;  // in writing order; the last one starts the application
  std::string extraTokens;                    // appended to the serial updater's option tokens
};

// A step button whose window differs from the button table's, or differs
// by hardware variant (Select_Type_808).
struct ButtonWindow {
  const char* button;
  const char* window;
  const char* variantWindow = nullptr;  // variant 1; nullptr: `window`
};

struct ProductInfo {
  ProductType type;
  const char* description;                      // "J1939 / Modbus Master - Converter"
  const char* shortDescription;                 // without " - Converter"
  const char* swCode;                           // "SW40806"
  const char* hdCode;                           // "HD40806"; empty for 1006
  const char* mnCode;                           // "MN40806"; empty for 1006
  const char* version;                          // "1.402"
  const char* captionCode;                      // SW code, or "QRT001" for 1006
  const char* makerPageCode;                    // "frompg=" value
  std::vector<std::vector<const char*>> steps;  // buttons of step 1, 2, ... in columns
  std::vector<const char*> bankFiles;           // written into the project's bin folder
  std::vector<ButtonWindow> windows;            // where a step button opens another window than the button table's
  ProductType layoutsOf =
      -1;  // the type whose settings layout (ParGen.xml) and configuration image it uses; -1: its own

  // Web and version check.
  const char* downloadCode = nullptr;         // download page fragment; nullptr: hdCode
  const char* optionsDownloadCode = nullptr;  // the same from the options dialog; nullptr: downloadCode
  ProductType versionCheckAs = -1;            // the type whose code and version the check sends; -1: its own

  // Update routes: by hardware variant 0 and 1 (`variantUpdate` None: the
  // same as variant 0), and the USB button's.
  UpdateRoute update;
  UpdateRoute variantUpdate;
  UpdateRoute usbUpdate;

  // Behaviour the shell, the tables and the update dialogs choose by model.
  bool dm1Buttons = false;           // the DM1 buttons follow the settings' J1939_Send_DM1
  bool moduleCheck = false;          // the PROFIBUS module check runs before the GSD file and an update
  bool tcpLabelShowsHdCode = false;  // the Ethernet update dialog's address label ends with this HD code
  bool hardwareVariants = false;     // ParGen.xml's Device_Type selects windows and updater
  // The frame and map tables live in RCobDef.xml / RInfoCob.xml /
  // TCobDef.xml / TInfoCob.xml under the root COBID with attribute names of
  // their own, and the device stores a start byte less one.
  bool cobFiles = false;
  int frameRows = 250;                  // rows of the J1939 frame tables with byte budget
  int frameByteBudget = 0;              // data bytes those receive frames may use; 0: the common budget
  bool frameStartByteFromOne = false;   // the byte-budget receive table counts its start byte from 1
  bool slaveStartByteFromZero = false;  // the Modbus slave receive table accepts start byte 0
  bool transmitNumByte = false;         // the byte-budget transmit table has a Num Byte column
  bool transmitOnRequest = false;       // the Modbus slave transmit table offers "On Request"
  bool transmitDefaultValues = false;   // default values of transmitted frames and write requests on command
};

// nullptr for a type outside the catalogue.
const ProductInfo* productInfo(ProductType type);
// The record of `type`; type 5's record for an unknown type, so a bad build
// constant still starts.
const ProductInfo& productInfoOrDefault(ProductType type);

// The record of `type` for its behaviour flags; a record with every flag off
// for a type outside the catalogue.
const ProductInfo& productRules(ProductType type);

// The type whose settings layout and configuration image `type` uses.
ProductType layoutTypeOf(ProductType type);

// "Tarvex - Configurator SW40806 - J1939 / Modbus Master "
std::string windowCaption(ProductType type);
// "SW_VERSION = 1.402"
std::string versionComment(ProductType type);

// Position of the step buttons and labels in the main window.
struct StepLayout {
  static constexpr int kButtonColumns[3] = {80, 258, 436};
  static int buttonTop(int step) { return 112 + 44 * (step - 1); }
  static int labelTop(int step) { return 128 + 44 * (step - 1); }
};
// Step (1-based) that holds `button` in `type`, 0 when the type hides it.
int stepOfButton(ProductType type, const std::string& button);
int stepCount(ProductType type);

// The window a step button opens; `variant` is the hardware variant of
// Select_Type_808. Empty for buttons that run an action (update, EDS, GSD)
// or that the type does not show.
std::string dialogForButton(ProductType type, const std::string& button, int variant);

// The windows a step button of the type opens, whatever the hardware
// variant, each once, in step order.
std::vector<std::string> windowsOfType(ProductType type);
// Whether a step button of the type opens `window` (then its file carries
// the version comment).
bool typeOpensWindow(ProductType type, const std::string& window);

// Every dialog of the program, in the order the program creates them at
// start-up; a build creates those its product type has. `languageOrder`:
// its place when a change of language reaches the windows, 0 for a window
// that keeps the texts it took at start-up.
struct WindowInfo {
  const char* name;
  int languageOrder;
};
const std::vector<WindowInfo>& windowTable();
std::vector<std::string> dialogStartUpOrder();
std::vector<std::string> languageOrder();

// Every step button: its caption (text-table index, or `fixed` when
// text < 0), a tool tip where two buttons read alike, and the window it
// opens unless the product record says otherwise (nullptr: an action).
struct StepButtonInfo {
  const char* name;
  int text;
  const char* fixed;
  const char* tip;
  const char* window;
};
const std::vector<StepButtonInfo>& stepButtonTable();

// The update dialog and updater of a type; `board` is 1 for the USB button,
// 0 otherwise. A type without a USB route answers the CAN route.
UpdateRoute updateRoute(ProductType type, int board, int variant);
// "Tarvex - SW40803 Ethernet Update"; the generic title for a type without a
// parameter-file route.
std::string netLoaderTitle(ProductType type);

// Adds a product type to the catalogue (a variant build, or a test); false
// when the number is taken. Records live until the program ends.
bool registerProductType(ProductInfo info);
// Every type in the catalogue, in the order registered.
std::vector<ProductType> productTypes();

// Web links; `host` is ours to choose (e.g. "https://www.example.com").
std::string makerPageUrl(const std::string& host, ProductType type);  // empty for unknown types
std::string downloadPageUrl(const std::string& host, ProductType type, bool fromOptionsDialog);
struct VersionCheckIdentity {
  std::string swCode;
  std::string version;
};
VersionCheckIdentity versionCheckIdentity(ProductType type);
std::string versionServiceUrl(const std::string& host, ProductType type);

// `Select_Type_808`: the hardware variant of types 7 and 9 from the
// project's ParGen.xml (element Device_Type under the root); 0 otherwise.
int Select_Type_808(ProductType type, const std::filesystem::path& parGenPath);

}  // namespace tessaro
