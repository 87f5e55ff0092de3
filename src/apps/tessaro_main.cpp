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

constexpr bool knownProductType(int t) { return (t >= 0 && t <= 10) || t == 1006; }
static_assert(knownProductType(kProductType), "TESSARO_PRODUCT_TYPE must be 0..10 or 1006");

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
