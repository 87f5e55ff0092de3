#pragma once
// Everything the shell and the update dialogs choose by product type, held as
// one record per type.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

// The product type is a value chosen by the build; only main() knows the
// constant, everything else receives it.
using ProductType = int;

inline bool isOneOf(ProductType type, std::initializer_list<ProductType> types) {
  for (ProductType t : types)
    if (t == type) return true;
  return false;
}

inline constexpr ProductType kProductTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1006};
bool isKnownProductType(ProductType type);

// One button of a wizard step.
struct StepButton {
  const char* name;  // object name, e.g. "Btn_Receive_J1939"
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

  // Behaviour the shell and the update dialogs choose by model.
  bool dm1Buttons = false;           // the DM1 buttons follow the settings' J1939_Send_DM1
  bool moduleCheck = false;          // the PROFIBUS module check runs before the GSD file and an update
  bool tcpLabelShowsHdCode = false;  // the Ethernet update dialog's address label ends with this HD code
};

// nullptr for a type outside the catalogue.
const ProductInfo* productInfo(ProductType type);
// The record of `type`; type 5's record for an unknown type, so a bad build
// constant still starts.
const ProductInfo& productInfoOrDefault(ProductType type);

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
// types 7 and 9 (Select_Type_808). Empty for buttons that run an action
// (update, EDS, GSD) or that the type does not show.
std::string dialogForButton(ProductType type, const std::string& button, int variant);

// The windows a step button of the type opens, whatever the hardware
// variant, each once, in step order.
std::vector<std::string> windowsOfType(ProductType type);

// Every dialog of the program, in the order the program creates them at
// start-up; a build creates those its product type has.
const std::vector<std::string>& dialogStartUpOrder();

// The update dialog and updater of a type.
enum class UpdateDialog { None, BootCAN, BootUSB, BootEthernet, BootTCP, BootSer };
struct UpdateRoute {
  UpdateDialog dialog = UpdateDialog::None;
  std::string program;       // updater file name without ".exe"
  std::string firmwareFile;  // in MASTER
  bool bankFolder = false;   // true: the bin folder with a trailing separator
  std::string bankFile;      // the bank file named on the command line or in NetLoader.xml
  bool netLoaderXml = false;
};
// `board` is 1 for the USB button, 0 otherwise.
UpdateRoute updateRoute(ProductType type, int board, int variant);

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
