/*
 * Shows either the node guard window or the client SDO window. Both edit a fixed set of J1939
 * service frames through a grid of drop-downs and text fields, and the node guard window adds an
 * editable node table above them. frames and setFrames move the frames between the fields and a
 * ServiceFrames value, which the history, the change check, validation and saving all use. Each
 * program-driven show loads the node table and the frames from the project. OK validates the node
 * table and then the frames before saving, and Cancel asks before changes are dropped.
 */
#include "tables/ui/canopen_services_form.hpp"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "tables/ui/form_history.hpp"
#include "tables/ui/form_parts.hpp"
#include "tables/ui/grid_editing.hpp"
#include "tables/ui/table_dialog.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

namespace {

// Builds an object name from the kind, "_", the set's prefix, the field, the set's separator and
// the row's name, as in "CB_" + prefix + "Pri" + separator + row name.
QString controlName(const ServiceFrameSet& set, const char* kind, const char* field, std::size_t row) {
  return QString::fromLatin1(kind) + "_" + QString::fromLatin1(set.controlPrefix) + QString::fromLatin1(field) +
         QString::fromLatin1(set.controlSeparator) + QString::fromLatin1(set.rowNames[row]);
}

QStringList itemsOf(const std::vector<std::string>& items) {
  QStringList l;
  for (const std::string& i : items) l << qs(i);
  return l;
}

// A missing drop-down, as on a row that asks no priority, reads as 0. So does one with no item
// chosen.
int indexOr0(const QComboBox* c) { return c && c->currentIndex() > 0 ? c->currentIndex() : 0; }

}  // namespace

ServiceFramesForm::ServiceFramesForm(const ServiceFrameSet& set, bool withNodes, const TextTable& texts,
                                     ProductType type, ProjectFilesSource files, QWidget* parent)
    : QDialog(parent), set_(set), texts_(texts), type_(type), files_(std::move(files)) {
  // The node guard and client SDO windows differ in window name and in the texts of caption,
  // description, OK and Cancel.
  window_ = withNodes ? kNodeGuard : kClientSdo;
  caption_ = withNodes ? 403 : 379;
  description_ = withNodes ? 404 : 380;
  okText_ = withNodes ? 417 : 391;
  cancelText_ = withNodes ? 418 : 392;
  setObjectName(qs(window_));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  const TitlePanel title = makeTitlePanel(this, type_);
  swDesc_ = title.swDesc;
  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 8, 10, 8);

  if (withNodes) {
    nodeSchema_ = nodeTableSchema(type_);
    nodeGrid_ = std::make_unique<TableGrid>(nodeSchema_);
    nodeTitle_ = formLabel(this, "L_NG_J1939_Title1");
    // The model and the cell delegate both work from nodeSchema_, and the model edits nodeGrid_ in
    // place.
    nodeModel_ = new TableModel(nodeSchema_, *nodeGrid_, this);
    nodeView_ = new TableGridView(this);
    nodeView_->setObjectName(QStringLiteral("sga"));
    nodeView_->setModel(nodeModel_);
    nodeView_->setItemDelegate(new TableCellDelegate(nodeSchema_, nodeView_));
    nodeView_->verticalHeader()->hide();
    nodeView_->verticalHeader()->setDefaultSectionSize(22);
    nodeView_->horizontalHeader()->setHighlightSections(false);
    nodeView_->setSelectionMode(QAbstractItemView::SingleSelection);
    nodeView_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    for (std::size_t c = 0; c < nodeSchema_.columns.size(); ++c)
      nodeView_->setColumnWidth(static_cast<int>(c), nodeSchema_.columns[c].width);
    frameTitle_ = formLabel(this, "L_NG_J1939_Title2");
    auto* editing = new GridEditing(this, nodeView_, nodeModel_, texts_);
    // The grid's Undo and Redo also take back the frame fields below it
    // (one history), so their keys work anywhere in the window.
    for (QAction* a : {editing->undoAction(), editing->redoAction()}) a->setShortcutContext(Qt::WindowShortcut);
    body->addWidget(nodeTitle_);
    body->addWidget(nodeView_, 1);
    body->addWidget(editing->findBar()->widget());
    body->addSpacing(6);
    body->addWidget(frameTitle_);
  }

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  static const char* const kColumnNames[5] = {"L_Priority", "L_DataPage", "L_PGN", "L_SA", "L_Mnemonic"};
  // Column labels sit in the first grid line over columns 1 to 5; column 0 holds each frame's
  // name.
  for (std::size_t c = 0; c < 5; ++c) {
    columnLabels_[c] = formLabel(this, kColumnNames[c]);
    grid->addWidget(columnLabels_[c], 0, static_cast<int>(c) + 1);
  }
  for (std::size_t k = 0; k < kServiceFrames; ++k) {
    Row& r = rows_[k];
    const int line = static_cast<int>(k) + 1;
    r.label = formLabel(this, ("L_Frame_" + std::string(set_.rowNames[k])).c_str());
    grid->addWidget(r.label, line, 0);
    // Only rows the set marks as asking a priority get a priority drop-down. Otherwise r.priority
    // stays null, and every later use checks it.
    if (set_.priorityAsked[k]) {
      r.priority = new QComboBox(this);
      r.priority->setObjectName(controlName(set_, "CB", "Pri", k));
      r.priority->addItems(itemsOf(priorityItems()));
      grid->addWidget(r.priority, line, 1);
    }
    r.dataPage = new QComboBox(this);
    r.dataPage->setObjectName(controlName(set_, "CB", "DP", k));
    r.dataPage->addItems(itemsOf(set_.dataPageItems));
    grid->addWidget(r.dataPage, line, 2);
    r.pgn = new QLineEdit(this);
    r.pgn->setObjectName(controlName(set_, "E", "PGN", k));
    grid->addWidget(r.pgn, line, 3);
    r.sa = new QLineEdit(this);
    r.sa->setObjectName(controlName(set_, "E", "SA", k));
    grid->addWidget(r.sa, line, 4);
    r.mnemonic = new QLineEdit(this);
    r.mnemonic->setObjectName(controlName(set_, "E", "Mnemonic", k));
    grid->addWidget(r.mnemonic, line, 5);
  }
  grid->setColumnStretch(3, 1);
  grid->setColumnStretch(4, 1);
  grid->setColumnStretch(5, 2);
  body->addLayout(grid);

  ok_ = formButton(this, "Btn_OK");
  cancel_ = formButton(this, "Btn_Cancel");
  connect(ok_, &QPushButton::clicked, this, &ServiceFramesForm::Btn_OKClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  // Without the node table, the free space goes above the buttons; with it, the table takes that
  // space.
  body->addStretch(withNodes ? 0 : 1);
  body->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(title.panel);
  layout->addLayout(body, 1);

  // The frame fields: a step when a field was left changed or a drop-down
  // chosen; the node table's edits are steps of its own model.
  history_ = new FormHistory(this, nodeModel_ ? nodeModel_->undoStack() : nullptr);
  history_->track<ServiceFrames>([this] { return frames(); }, [this](const ServiceFrames& f) { setFrames(f); });
  const auto record = [this] { history_->record(QStringLiteral("Edit")); };
  for (Row& r : rows_) {
    for (QComboBox* c : {r.priority, r.dataPage})
      if (c) connect(c, &QComboBox::activated, this, record);
    for (QLineEdit* e : {r.pgn, r.sa, r.mnemonic}) connect(e, &QLineEdit::editingFinished, this, record);
  }

  if (withNodes)
    setFixedSize(635, 495);
  else
    setFixedSize(784, 278);
  Set_Lang();
  // Default frames fill the fields until the first show loads the project's frames.
  setFrames(defaultServiceFrames());
}

ServiceFramesForm::~ServiceFramesForm() {
  // A window deleted while shown hides on the way out, which takes the focus
  // out of a frame field: nothing of this window may answer that any more.
  for (Row& r : rows_)
    for (QWidget* w : std::initializer_list<QWidget*>{r.priority, r.dataPage, r.pgn, r.sa, r.mnemonic})
      if (w) w->disconnect(this);
  // The node grid goes before the window's children: the node view must not
  // read it on the way out.
  if (nodeView_) nodeView_->setModel(nullptr);
}

QString ServiceFramesForm::text(int index) const { return index >= 0 ? qs(texts_[index]) : QString(); }

bool ServiceFramesForm::showModal() { return exec() == QDialog::Accepted; }

void ServiceFramesForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void ServiceFramesForm::Set_Lang() {
  history_->setTitle(text(caption_));
  swDesc_->setText(text(description_));
  const int captions[5] = {set_.priorityCaption, set_.dataPageCaption, set_.pgnCaption, set_.saCaption,
                           set_.mnemonicCaption};
  for (std::size_t c = 0; c < 5; ++c) columnLabels_[c]->setText(text(captions[c]));
  for (std::size_t k = 0; k < kServiceFrames; ++k)
    rows_[k].label->setText(set_.rowLabels[k] >= 0 ? text(set_.rowLabels[k]) : QString::number(k + 1));
  ok_->setText(text(okText_));
  cancel_->setText(text(cancelText_));
  // Only the node guard window has node headers and titles.
  if (nodeModel_) {
    QStringList headers;
    for (const ColumnSchema& c : nodeSchema_.columns) headers << text(c.headerText);
    nodeModel_->setHeaders(headers);
    nodeTitle_->setText(text(405));
    frameTitle_->setText(text(411));
  }
}

ServiceFrames ServiceFramesForm::frames() const {
  ServiceFrames f;
  for (std::size_t k = 0; k < kServiceFrames; ++k) {
    const Row& r = rows_[k];
    // A row without a priority drop-down stores 0.
    f[k].priority = indexOr0(r.priority);
    f[k].dataPage = indexOr0(r.dataPage);
    f[k].pgn = r.pgn->text().toStdString();
    f[k].sa = r.sa->text().toStdString();
    f[k].mnemonic = r.mnemonic->text().toStdString();
  }
  return f;
}

void ServiceFramesForm::setFrames(const ServiceFrames& frames) {
  for (std::size_t k = 0; k < kServiceFrames; ++k) {
    Row& r = rows_[k];
    if (r.priority) r.priority->setCurrentIndex(frames[k].priority);
    r.dataPage->setCurrentIndex(frames[k].dataPage);
    r.pgn->setText(qs(frames[k].pgn));
    r.sa->setText(qs(frames[k].sa));
    r.mnemonic->setText(qs(frames[k].mnemonic));
  }
}

void ServiceFramesForm::FormShow() {
  const ProjectFiles files = files_ ? files_() : ProjectFiles{};
  std::vector<std::pair<bool, std::string>> notes;  // error?, text
  if (nodeGrid_) {
    // The node table is loaded first and the model reset so the view reads the new grid. Its
    // message counts as an error only when the load failed.
    const TableLoadResult r = loadTable(nodeSchema_, fileOf(files, nodeSchema_.file), *nodeGrid_);
    nodeModel_->reset();
    if (!r.message.empty()) notes.push_back({!r.ok, r.message});
  }
  const ServiceFramesLoad loaded = loadServiceFrames(set_, fileOf(files, set_.file));
  setFrames(loaded.frames);
  // The frames just shown become the baseline that isModified compares against.
  shownFrames_ = frames();
  history_->reset();
  // Messages from the frame load always show as information. All messages wait until both loads
  // are done and then show in order.
  if (!loaded.message.empty()) notes.push_back({false, loaded.message});
  for (const auto& [error, message] : notes) {
    if (error)
      messages().error(this, qs(message));
    else
      messages().information(this, qs(message));
  }
}

bool ServiceFramesForm::isModified() const {
  // A field still being typed in counts before it is left.
  return history_->isModified() || frames() != shownFrames_;
}

void ServiceFramesForm::reject() {
  // An open cell editor is committed first so its text counts as a change.
  if (nodeView_) nodeView_->commitOpenEditor();
  if (!mayDiscardChanges(this, isModified())) return;
  QDialog::reject();
}

bool ServiceFramesForm::Controlla_Dati() {
  if (nodeView_) {
    nodeView_->commitOpenEditor();
    if (const auto e = validateNodeTable(*nodeGrid_, texts_, type_)) {
      messages().error(this, qs(e->message));
      // The cell of the error is selected. A column below 1, such as the row-number column 0,
      // becomes column 1.
      nodeView_->setCurrentIndex(nodeModel_->indexOf(e->row, std::max(1, e->column)));
      return false;
    }
  }
  // The frames are checked only after the node table passed, so one error shows at a time.
  if (const auto e = validateServiceFrames(set_, frames(), texts_)) {
    messages().error(this, qs(*e));
    return false;
  }
  return true;
}

void ServiceFramesForm::Btn_OKClick() {
  if (!Controlla_Dati()) return;
  const ProjectFiles files = files_ ? files_() : ProjectFiles{};
  // The node guard window saves the grid with the frames; the client SDO window saves the frames
  // alone.
  const IoResult saved =
      nodeGrid_ ? saveNodeGuard(*nodeGrid_, frames(), type_, files) : saveClientSdo(frames(), type_, files);
  if (!saved) {
    messages().error(this, qs(saved.message));
    return;
  }
  accept();
}

TableWindow createServiceFramesForm(const TableRecord& record, const TableWindowEnv& env) {
  // Any window other than the node guard one opens the client SDO window, without the node table.
  const bool nodes = std::string(record.window) == kNodeGuard;
  auto* form = new ServiceFramesForm(nodes ? nodeGuardFrames() : clientSdoFrames(), nodes, *env.texts, env.type,
                                     env.files, env.parent);
  return {form, [form] { return form->showModal(); }, [form] { form->Set_Lang(); }};
}

}  // namespace tessaro
