// The configurator: the main window of the product type chosen by the build,
// its shell dialogs, and every project dialog registered by window name.
#include <QApplication>

#include "apps/dialog_wiring.hpp"
#include "common/data_folders.hpp"
#include "common/process_signals.hpp"
#include "shell/ui/main_window.hpp"

#ifndef TESSARO_PRODUCT_TYPE
#define TESSARO_PRODUCT_TYPE 5
#endif

namespace {

constexpr tessaro::ProductType kProductType = TESSARO_PRODUCT_TYPE;

constexpr bool builtInProductType(tessaro::ProductType t) {
  for (tessaro::ProductType known : tessaro::kProductTypes)
    if (known == t) return true;
  return false;
}
static_assert(builtInProductType(kProductType), "TESSARO_PRODUCT_TYPE must be a type of the product catalogue");

}  // namespace

int main(int argc, char** argv) {
  tessaro::ignoreOutputSignals();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessaro"));
  QApplication::setOrganizationName(QStringLiteral("Tarvex"));

  const std::filesystem::path programFolder = tessaro::toPath(QCoreApplication::applicationDirPath());
  tessaro::TFTessaroFirmWare main(kProductType, programFolder, tessaro::shellDataFolder(programFolder));
  main.createShellDialogs();
  tessaro::registerProjectDialogs(main);
  main.show();
  return app.exec();
}
