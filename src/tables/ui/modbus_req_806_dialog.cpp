/*
 * Builds the table windows for the four window names this module knows and, for the two Modbus
 * request tables, adds map editing. createTableDialog806 looks the name up in a fixed list. Each
 * entry pairs a window with its schema builder and its validator, and only the request tables also
 * carry the rules that attachMapEditing needs. An unknown name yields nullptr. The dialog reads
 * its file through a callback, so each call of `files` sees the project's current files;
 * showTableDialog806 wraps one fixed ProjectFiles value in such a callback and runs the dialog
 * modally.
 */
#include "tables/ui/modbus_req_806_dialog.hpp"

#include <QPushButton>
#include <QTimer>

#include "tables/j1939_803.hpp"
#include "tables/ui/conf_regs_806_dialog.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

void attachMapEditing(TableDialog& dialog, const RequestTableRules& rules, ProjectFilesSource files) {
  TableDialog* d = &dialog;
  const RequestTableRules* r = &rules;
  // Shared by the button and the double-click. It does nothing when canEditMap refuses the row,
  // and it writes the cell only when the map window returns a value, so a cancelled map window
  // leaves the cell as it was.
  auto Set_Map = [d, r, files](int row) {
    if (!canEditMap(*r, d->grid(), row)) return;
    const std::optional<std::string> map =
        editRequestMap(d, d->texts(), d->productType(), mapRequestOf(*r, d->grid(), row), files());
    if (map) d->setCell(row, r->map, qs(*map));
  };

  QPushButton* button = dialog.addButton(QStringLiteral("Btn_RegMap"), -1, QStringLiteral("Map"));
  QObject::connect(button, &QPushButton::clicked, d, [d, Set_Map] {
    // The open cell editor is committed first, so mapRequestOf reads what the user typed rather
    // than the value from before the edit.
    d->view()->commitOpenEditor();
    Set_Map(d->currentRow());
  });

  QObject::connect(d, &TableDialog::cellDoubleClicked, d, [d, r, Set_Map](int row, int column) {
    if (column != r->map) return;
    // The map window replaces the cell editor for this double-click; the
    // view's triggers come back once the click has been handled.
    TableGridView* view = d->view();
    const auto triggers = view->editTriggers();
    view->setEditTriggers(triggers & ~QAbstractItemView::DoubleClicked);
    Set_Map(row);
    // A zero-delay timer runs once the current event is finished; with `view` as the context
    // object, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, view, [view, triggers] { view->setEditTriggers(triggers); });
  });
}

bool isTableDialog806(const std::string& windowName) {
  return windowName == kReceiveJ1939_803 || windowName == kTransmitJ1939_803 ||
         windowName == kModbusReadReq_806 || windowName == kModbusWriteReq_806;
}

std::unique_ptr<TableDialog> createTableDialog806(const std::string& windowName, ProductType type,
                                                  const TextTable& texts, ProjectFilesSource files,
                                                  QWidget* parent) {
  struct Kind {
    const char* window;
    TableSchema (*schema)(ProductType);
    std::optional<ValidationError> (*validate)(const TableGrid&, const TextTable&, ProductType);
    const RequestTableRules* requests;
  };
  // The rules are taken by address and end up in attachMapEditing's lambdas as a pointer, so they
  // must outlive the dialog.
  const Kind kinds[] = {
      {kReceiveJ1939_803, receiveJ1939_803Schema, validateReceiveJ1939_803, nullptr},
      {kTransmitJ1939_803, transmitJ1939_803Schema, validateTransmitJ1939_803, nullptr},
      {kModbusReadReq_806, modbusReadReq806Schema, validateModbusReadReq806, &modbusReadReq806Rules()},
      {kModbusWriteReq_806, modbusWriteReq806Schema, validateModbusWriteReq806, &modbusWriteReq806Rules()},
  };
  for (const Kind& k : kinds) {
    if (windowName != k.window) continue;
    TableSchema schema = k.schema(type);
    // Copied out before `schema` is moved into the dialog, because the file callback still needs
    // it afterwards.
    const ProjectFile file = schema.file;
    auto dialog = std::make_unique<TableDialog>(
        std::move(schema), k.validate, texts, type, [files, file] { return fileOf(files(), file); }, parent);
    if (k.requests) attachMapEditing(*dialog, *k.requests, files);
    return dialog;
  }
  return nullptr;
}

bool showTableDialog806(QWidget* parent, const std::string& windowName, ProductType type, const TextTable& texts,
                        const ProjectFiles& files) {
  auto dialog = createTableDialog806(windowName, type, texts, [files] { return files; }, parent);
  // An unknown window name gives no dialog, so the result is false and nothing is shown.
  return dialog && dialog->showModal();
}

}  // namespace tessaro
