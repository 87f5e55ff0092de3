// The configurator: the main window of the product type chosen by the build,
// its shell dialogs, and every project dialog registered by window name.
#include <QApplication>

#include "platform/desktop_folders.hpp"
#include "shell/ui/main_window.hpp"
#include "tables/ui/table_dialog.hpp"

#ifndef TESSARO_PRODUCT_TYPE
#define TESSARO_PRODUCT_TYPE 5
#endif

namespace {

constexpr tessaro::ProductType kProductType = TESSARO_PRODUCT_TYPE;

constexpr bool knownProductType(int t) { return (t >= 0 && t <= 10) || t == 1006; }
static_assert(knownProductType(kProductType), "TESSARO_PRODUCT_TYPE must be 0..10 or 1006");

// A table dialog created once and opened by its window name; it reads and
// writes the file of the active project that its schema names.
[[maybe_unused]] void addTableDialog(tessaro::TFTessaroFirmWare& main, tessaro::TableSchema schema,
                                     tessaro::TableValidator validator) {
  tessaro::ShellContext& ctx = main.context();
  const tessaro::ProjectFile file = schema.file;
  auto* dialog = new tessaro::TableDialog(std::move(schema), std::move(validator), ctx.texts, ctx.type,
                                          [&ctx, file] { return ctx.file(file); }, &main);
  main.dialogs().add(dialog->objectName().toStdString(), [dialog] { return dialog->showModal(); },
                     [dialog] { dialog->Set_Lang(); });
}

// The project dialogs and the update flow, in the start-up order of the
// windows. Each part registers what it provides here.
void registerProjectDialogs(tessaro::TFTessaroFirmWare& main) { (void)main; }

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessaro"));
  QApplication::setOrganizationName(QStringLiteral("Tarvex"));

  const std::filesystem::path programFolder = tessaro::toPath(QCoreApplication::applicationDirPath());
  tessaro::TFTessaroFirmWare main(kProductType, programFolder, tessaro::shellDataFolder(programFolder));
  main.createShellDialogs();
  registerProjectDialogs(main);
  main.show();
  return app.exec();
}
