/*
 * Runs the modal window that edits one Modbus request's map. ConfRegs806Dialog owns a
 * ConfRegs806Model and shows it through ConfRegsGridModel, whose rows are one-based grid rows, and
 * ConfRegsDelegate edits cells with a drop-down. Every cell change, typed or imported, passes
 * through setCellText, and its before and after signals feed FormHistory for undo, redo and the
 * question asked on close. Each non-spontaneous show runs FormShow, which reloads the request, the
 * J1939 frames and the project's CAN databases. The side lists then import a frame byte's position
 * into the current cell, and a double-click on a cell selects the frame byte it points at.
 * editRequestMap ties these together and returns the rebuilt map string on OK.
 */
#include "tables/ui/modbus_master_registers_dialog.hpp"

#include "tables/dbc_import.hpp"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "tables/ui/form_history.hpp"
#include "tables/ui/form_parts.hpp"
#include "tables/ui/table_dialog.hpp"
#include "uikit/messages.hpp"
#include "uikit/screen_fit.hpp"

namespace tessaro {

QVariant ConfRegsGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Qt row 0 is grid row 1; columns are passed as they are, and column 0 is the label column.
  const int row = index.row() + 1, col = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return qs(model_.cell(row, col));
    case Qt::BackgroundRole:
      // Column 0 is painted in the button colour so it reads as a row header.
      if (col == 0) return QPalette().brush(QPalette::Button);
      return {};
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    default: return {};
  }
}

bool ConfRegsGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // Only EditRole writes are accepted; they go through setCellText so history hears about them.
  return setCellText(index.row() + 1, index.column(), value.toString());
}

bool ConfRegsGridModel::setCellText(int gridRow, int column, const QString& text) {
  // Only columns 1 and 2 hold positions; column 0 and rows outside 1..rowCount are refused and
  // emit nothing.
  if (gridRow < 1 || gridRow > model_.rowCount() || column < 1 || column > 2) return false;
  // Emitted before the write so history can capture the old cells, then cellChanged after it so
  // the new state is recorded.
  emit cellAboutToChange();
  model_.setCell(gridRow, column, text.toStdString());
  const QModelIndex i = index(gridRow - 1, column);
  emit dataChanged(i, i);
  emit cellChanged();
  return true;
}

Qt::ItemFlags ConfRegsGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Column 0 can be selected but never edited.
  return index.column() == 0 ? f : f | Qt::ItemIsEditable;
}

QVariant ConfRegsGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return qs(texts_[model_.headerText(section)]);
  // Vertical headers count from 1; the view hides them anyway.
  return section + 1;
}

QWidget* ConfRegsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QStringLiteral("CB_Cell"));
  const auto& items = model_.columnItems(index.column());
  QStringList list;
  list.reserve(static_cast<int>(items.size()));
  for (const auto& item : items) list << qs(item);
  combo->addItems(list);
  combo->setMaxVisibleItems(16);
  return combo;
}

void ConfRegsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = static_cast<QComboBox*>(editor);
  const QString current = index.data(Qt::EditRole).toString();
  // A text that is not in the list and not empty is added at the top. An empty text that is not
  // found leaves the index at -1, so nothing is shown as chosen.
  int i = combo->findText(current);
  if (i < 0 && !current.isEmpty()) {
    // A value typed elsewhere (e.g. an imported position above 2000) stays
    // until the user picks another.
    combo->insertItem(0, current);
    i = 0;
  }
  combo->setCurrentIndex(i);
}

void ConfRegsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* combo = static_cast<QComboBox*>(editor);
  // With no item chosen, for example in an empty list, the cell is left as it was.
  if (combo->currentIndex() >= 0) model->setData(index, combo->currentText(), Qt::EditRole);
}

namespace {

QPushButton* button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  b->setMinimumWidth(80);
  return b;
}

QLabel* label(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

}  // namespace

ConfRegs806Dialog::ConfRegs806Dialog(const TextTable& texts, ProductType type, QWidget* parent)
    : QDialog(parent), texts_(texts), type_(type) {
  setObjectName(QLatin1String(kConfRegs_806));
  // Resizable: the grid takes the extra room, the frame panel keeps its width.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  setModal(true);

  // The description label is kept so Set_Lang can fill it, because it depends on the map kind.
  const TitlePanel titlePanel = makeTitlePanel(this, type_, /*sideBySide=*/true);
  QFrame* title = titlePanel.panel;
  swDesc_ = titlePanel.swDesc;

  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("P_Header"));
  auto* headerLayout = new QGridLayout(header);
  headerLayout->setContentsMargins(12, 4, 12, 4);
  // These four labels are filled in FormShow from the shown request.
  slaveId_ = label(header, "L_Slave_ID");
  address_ = label(header, "L_Address");
  typeLabel_ = label(header, "L_Type");
  nPoint_ = label(header, "L_NPoint");
  headerLayout->addWidget(slaveId_, 0, 0);
  headerLayout->addWidget(address_, 0, 1);
  headerLayout->addWidget(typeLabel_, 1, 0);
  headerLayout->addWidget(nPoint_, 1, 1);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setChildrenCollapsible(false);
  // The grid model and the delegate both refer to the model_ member rather than to a copy.
  gridModel_ = new ConfRegsGridModel(model_, texts_, this);
  view_ = new TableGridView(splitter);
  view_->setObjectName(QStringLiteral("ACG_Modbus_Regs"));
  view_->setModel(gridModel_);
  view_->setItemDelegate(new ConfRegsDelegate(model_, view_));
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(22);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  // A double-click shows where a position lies; editing starts with a
  // click on the current cell or a key.
  view_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  view_->setColumnWidth(0, 80);
  view_->setColumnWidth(1, 90);
  view_->setColumnWidth(2, 90);
  connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    if (i.isValid()) ACG_Modbus_RegsDblClickCell(i.row() + 1, i.column());
  });

  auto* side = new QFrame(splitter);
  side->setObjectName(QStringLiteral("P_Frames"));
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(8, 4, 8, 4);
  frameLabel_ = label(side, "L_J1939Frame");
  frameList_ = new QComboBox(side);
  frameList_->setObjectName(QStringLiteral("CB_Sel_FrameJ1939"));
  frameList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  byteLabel_ = label(side, "L_SelByte");
  byteList_ = new QComboBox(side);
  byteList_->setObjectName(QStringLiteral("CB_Available_Byte"));
  import_ = button(side, "Btn_Import");
  sideLayout->addWidget(frameLabel_);
  sideLayout->addWidget(frameList_);
  sideLayout->addWidget(byteLabel_);
  sideLayout->addWidget(byteList_);
  sideLayout->addWidget(import_);
  sideLayout->addStretch(1);
  splitter->addWidget(view_);
  splitter->addWidget(side);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  // 300 plus 268 matches the starting width of 568 asked of resizeWithinScreen below. The stretch
  // factors give any extra width to the grid.
  splitter->setSizes({300, 268});
  // activated fires only on a choice by the user, not on setCurrentIndex. Code that changes the
  // frame calls CB_Sel_FrameJ1939Change itself.
  connect(frameList_, &QComboBox::activated, this, &ConfRegs806Dialog::CB_Sel_FrameJ1939Change);
  connect(import_, &QPushButton::clicked, this, &ConfRegs806Dialog::Btn_ImportClick);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 4, 8, 6);
  buttons->setSpacing(8);  // the window's own layout has none; OK and Cancel must not touch
  buttons->addStretch(1);
  ok_ = button(this, "Btn_OK");
  cancel_ = button(this, "Btn_Cancel");
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  // OK takes the grid as it is; there is nothing to validate here.
  connect(ok_, &QPushButton::clicked, this, [this] {
    // A value still in the editor is committed so it is part of the accepted map.
    commitOpenEditor();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(title);
  layout->addWidget(header);
  layout->addWidget(splitter, 1);
  layout->addLayout(buttons);

  // A step keeps the position cells and the current cell; only the cells
  // tell whether anything changed.
  struct State {
    std::vector<std::array<std::string, 2>> cells;
    int row = 0, column = 0;
    bool operator==(const State& other) const { return cells == other.cells; }
  };
  history_ = new FormHistory(this);
  // The first function captures the two position columns and the current cell; the second writes a
  // captured state back.
  history_->track<State>(
      [this] {
        return State{model_.positionCells(), currentRow(), currentColumn()};
      },
      [this](const State& s) {
        // The restore writes model_ directly instead of going through setCellText. That way it
        // emits no cellAboutToChange or cellChanged and is not recorded as a new edit. Rows beyond
        // either the model or the saved state are skipped.
        for (int r = 1; r <= model_.rowCount() && r <= static_cast<int>(s.cells.size()); ++r)
          for (int c = 1; c <= 2; ++c)
            model_.setCell(r, c, s.cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]);
        // The reset makes the view read every restored cell again.
        gridModel_->reset();
        setCurrentCell(s.row, s.column);
      });
  connect(gridModel_, &ConfRegsGridModel::cellAboutToChange, history_, &FormHistory::begin);
  connect(gridModel_, &ConfRegsGridModel::cellChanged, this, [this] { history_->record(QStringLiteral("Edit")); });
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Undo and redo are offered in the grid's context menu only.
  view_->addActions({history_->undoAction(), history_->redoAction()});

  setMinimumSize(360, 220);
  // Called once here so the labels have text before the first show; FormShow calls it again once
  // the map kind is known.
  Set_Lang();
  resizeWithinScreen(this, QSize(568, 337));
}

// The map is a member and goes before the window's children: a window
// deleted while shown must not have its view read the map on the way out.
ConfRegs806Dialog::~ConfRegs806Dialog() { view_->setModel(nullptr); }

void ConfRegs806Dialog::setRequest(const MapRequest& request, const std::filesystem::path& j1939File) {
  request_ = request;
  j1939File_ = j1939File;
}

// exec runs a local event loop, and showEvent below fills the window once it is shown.
bool ConfRegs806Dialog::showModal() { return exec() == QDialog::Accepted; }

void ConfRegs806Dialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows, such as a restore from minimized, skip this, so edits are not lost. Each
  // show by exec reloads everything.
  if (!event->spontaneous()) {
    keepOnScreen(this);
    FormShow();
  }
}

void ConfRegs806Dialog::reject() {
  commitOpenEditor();
  // Only when the history allows closing is the dialog rejected; otherwise it stays open.
  if (history_->mayClose()) QDialog::reject();
}

void ConfRegs806Dialog::Set_Lang() {
  history_->setTitle(qs(texts_[model_.captionText()]));
  swDesc_->setText(qs(texts_[model_.descriptionText()]));
  frameLabel_->setText(qs(texts_[586]));
  byteLabel_->setText(qs(texts_[587]));
  import_->setText(qs(texts_[588]));
  ok_->setText(qs(texts_[589]));
  cancel_->setText(qs(texts_[590]));
  // Asks the view to read the header texts again, then sizes the columns to them.
  if (gridModel_) emit gridModel_->headerDataChanged(Qt::Horizontal, 0, 2);
  if (view_) view_->fitColumnsToHeaders();
}

void ConfRegs806Dialog::FormShow() {
  model_.show(request_);
  gridModel_->reset();
  slaveId_->setText(qs(model_.slaveLabel(texts_)));
  address_->setText(qs(model_.addressLabel(texts_)));
  typeLabel_->setText(qs(model_.typeLabel(texts_)));
  nPoint_->setText(qs(model_.nPointLabel(texts_)));
  Set_Lang();  // caption and headers follow the map kind

  frames_ = loadJ1939Frames(request_.orientation, j1939File_);
  frameList_->clear();
  // Tool tips come from the CAN databases found in the folder of the J1939 file.
  databases_ = projectDatabases(j1939File_.parent_path());
  for (const auto& f : frames_.Def_J1939) {
    frameList_->addItem(qs(f.Description));
    // A frame's tip is built with a byte count of 0, so only its message note is used here.
    const FrameNotes notes = frameNotes(databases_, f.dataPage, f.pgn, f.sourceAddress, 0);
    if (!notes.message.empty()) frameList_->setItemData(frameList_->count() - 1, qs(notes.message), Qt::ToolTipRole);
  }
  // An empty frame list leaves no current frame. The call below clears the byte list, because
  // setCurrentIndex does not emit activated.
  frameList_->setCurrentIndex(frames_.Def_J1939.empty() ? -1 : 0);
  CB_Sel_FrameJ1939Change(frameList_->currentIndex());
  setCurrentCell(1, 1);
  // The history reset follows the loading of the grid and the choice of cell 1,1.
  history_->reset();
  // A load error is reported after the window is filled, so the grid is still shown behind the
  // message.
  if (!frames_.error.empty()) messages().error(this, qs(frames_.error));
}

void ConfRegs806Dialog::CB_Sel_FrameJ1939Change(int frame) {
  // The byte list is always rebuilt for the given frame, which may be -1 when no frame is chosen.
  byteList_->clear();
  for (const auto& item : frames_.byteItems(frame)) byteList_->addItem(qs(item));
  if (frame >= 0 && frame < static_cast<int>(frames_.Def_J1939.size())) {
    const TFrame_J1939& f = frames_.Def_J1939[static_cast<std::size_t>(frame)];
    const FrameNotes notes =
        frameNotes(databases_, f.dataPage, f.pgn, f.sourceAddress, byteList_->count(), f.firstByte);
    for (std::size_t k = 0; k < notes.bytes.size(); ++k)
      if (!notes.bytes[k].empty()) byteList_->setItemData(static_cast<int>(k), qs(notes.bytes[k]), Qt::ToolTipRole);
  }
  byteList_->setCurrentIndex(byteList_->count() > 0 ? 0 : -1);
}

void ConfRegs806Dialog::Btn_ImportClick() {
  commitOpenEditor();
  // A position below 1 means the frame or byte chosen gives no position.
  const int position = frames_.position(frameList_->currentIndex(), byteList_->currentIndex());
  const int row = currentRow(), col = currentColumn();
  // With no current cell, row and column are 0 and acceptsPosition decides.
  if (position < 1 || !model_.acceptsPosition(row, col)) return;
  // Going through setCellText makes the import one undo step like a typed value.
  gridModel_->setCellText(row, col, QString::number(position));
}

void ConfRegs806Dialog::ACG_Modbus_RegsDblClickCell(int gridRow, int column) {
  const std::optional<FrameByte> at = model_.locateCell(frames_, gridRow, column);
  if (!at) return;
  // The byte list is rebuilt for the located frame before its byte index is chosen; in the other
  // order, the index would refer to the old frame's list.
  frameList_->setCurrentIndex(at->frame);
  CB_Sel_FrameJ1939Change(at->frame);
  byteList_->setCurrentIndex(at->byteIndex);
}

int ConfRegs806Dialog::currentRow() const {
  const QModelIndex i = view_->currentIndex();
  // Returns a one-based grid row, or 0 when there is no current cell; currentColumn below returns
  // column 0 in that case too.
  return i.isValid() ? i.row() + 1 : 0;
}

int ConfRegs806Dialog::currentColumn() const {
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? i.column() : 0;
}

void ConfRegs806Dialog::setCurrentCell(int gridRow, int column) {
  const QModelIndex i = gridModel_->index(gridRow - 1, column);
  // Rows or columns outside the grid give an invalid index and change nothing.
  if (!i.isValid()) return;
  view_->setCurrentIndex(i);
  view_->scrollTo(i);
}

void ConfRegs806Dialog::commitOpenEditor() { view_->commitOpenEditor(); }

std::optional<std::string> editRequestMap(QWidget* parent, const TextTable& texts, ProductType type,
                                          const MapRequest& request, const ProjectFiles& files) {
  ConfRegs806Dialog dialog(texts, type, parent);
  // The J1939 file is chosen by the request's orientation.
  dialog.setRequest(request, j1939FileFor(request.orientation, files));
  if (!dialog.showModal()) return std::nullopt;
  // The map is read after exec returns, while the dialog still exists on the stack.
  return buildMapString(dialog.map().positionCells());
}

}  // namespace tessaro
