/*
 * Gives a request table window two ways to edit a request's map: a "Map" button for the current
 * row and a double-click on the map column. Both run one Set_Map routine. It checks canEditMap,
 * opens the map window through editRequestMap with the project's files, and writes the returned
 * string into the map column. On Cancel it writes nothing.
 */
#include "tables/ui/map_editing.hpp"

#include <QPushButton>
#include <QTimer>

#include "tables/modbus_master_j1939.hpp"
#include "tables/ui/modbus_master_registers_dialog.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

void attachMapEditing(TableDialog& dialog, const RequestTableRules& rules, const ProjectFilesSource& files) {
  TableDialog* d = &dialog;
  // The connections below use the dialog as their context, so they end with it; the rules are held
  // by pointer and have to outlive the dialog.
  const RequestTableRules* r = &rules;
  auto Set_Map = [d, r, files](int row) {
    if (!canEditMap(*r, d->grid(), row)) return;
    const std::optional<std::string> map =
        editRequestMap(d, d->texts(), d->productType(), mapRequestOf(*r, d->grid(), row), files());
    if (map) d->setCell(row, r->map, qs(*map));
  };

  QPushButton* button = dialog.addButton(QStringLiteral("Btn_RegMap"), -1, QStringLiteral("Map"));
  QObject::connect(button, &QPushButton::clicked, d, [d, Set_Map] {
    // The open editor is committed first, so the row's current text is what mapRequestOf reads.
    d->view()->commitOpenEditor();
    Set_Map(d->currentRow());
  });

  QObject::connect(d, &TableDialog::cellDoubleClicked, d, [d, r, Set_Map](int row, int column) {
    if (column != r->map) return;
    // The map window replaces the cell editor for this double-click; the
    // view's triggers come back once the click has been handled.
    TableGridView* view = d->view();
    const auto triggers = view->editTriggers();
    // Without this, the same double-click would also open the cell's own editor once the modal map
    // window returns.
    view->setEditTriggers(triggers & ~QAbstractItemView::DoubleClicked);
    Set_Map(row);
    // A zero timer runs after the current event has been handled. Because the view is the context,
    // the restore is dropped if the view is gone.
    QTimer::singleShot(0, view, [view, triggers] { view->setEditTriggers(triggers); });
  });
}

}  // namespace tessaro
