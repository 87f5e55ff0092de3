/*
 * Shows a server SDO window as a modal dialog over a ServerSdoModel that holds the frames, each
 * frame's objects and the current choice. Clicks in the two lists move the model's choice, then
 * run the Aggiorna refresh steps, which rebuild the lists and edit fields from the model. The edit
 * buttons pass the fields to the model and refresh the object list. The model is loaded from the
 * project on each program-driven show and saved by OK. FormHistory snapshots the frames for undo
 * and redo, and Cancel goes through it before closing.
 */
#include "tables/ui/canopen_server_sdo_form.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QVBoxLayout>

#include "tables/ui/form_history.hpp"
#include "tables/ui/form_parts.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

namespace {

QComboBox* comboBox(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  return c;
}

// An index of -1, when the drop-down has no current item, reads as 0.
int indexOr0(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentIndex(); }

}  // namespace

ServerSdoForm::ServerSdoForm(const ServerSdoWindow& window, const TextTable& texts, ProductType type,
                             ProjectFilesSource files, QWidget* parent)
    : QDialog(parent), model_(window), texts_(texts), type_(type), files_(std::move(files)) {
  setObjectName(QLatin1String(window.window));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  const TitlePanel title = makeTitlePanel(this, type_);
  swDesc_ = title.swDesc;

  // Entry 4 names the group box, not a label, so no label is made for it and labels_[4] stays
  // null. Set_Lang gives that text to the group box title instead.
  static const char* const kLabelNames[12] = {"L_J1939_Frames", "L_J1939_Frames_Columns",
                                              "L_SDOs",         "L_SDOs_PGN",
                                              "GB_SDO",         "L_Index_SDO",
                                              "L_Sub_SDO",      "L_Dim_SDO",
                                              "L_Byte1_SDO",    "L_Byte2_SDO",
                                              "L_Byte3_SDO",    "L_Byte4_SDO"};
  for (std::size_t i = 0; i < labels_.size(); ++i)
    if (i != 4) labels_[i] = formLabel(this, kLabelNames[i]);

  frameList_ = new QListWidget(this);
  frameList_->setObjectName(QStringLiteral("LB_J1939_Frames"));
  objectList_ = new QListWidget(this);
  objectList_->setObjectName(QStringLiteral("LB_SDOs"));
  connect(frameList_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The refresh steps block the list's signals. A row that is already chosen, or -1 when the
    // list is cleared, is ignored, so only a new choice reaches the model.
    if (row >= 0 && row != model_.chosenFrame()) LB_J1939_FramesClick(row);
  });
  connect(objectList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row != model_.chosenObject()) LB_SDOsClick(row);
  });

  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(labels_[0]);
  left->addWidget(labels_[1]);
  left->addWidget(frameList_, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(labels_[2]);
  right->addWidget(labels_[3]);
  right->addWidget(objectList_, 1);
  lists->addLayout(left, 1);
  lists->addSpacing(8);
  lists->addLayout(right, 1);

  editBox_ = new QGroupBox(this);
  editBox_->setObjectName(QStringLiteral("GB_SDO"));
  index_ = new QLineEdit(editBox_);
  index_->setObjectName(QStringLiteral("E_Index_SDO"));
  subIndex_ = new QLineEdit(editBox_);
  subIndex_->setObjectName(QStringLiteral("E_Sub_SDO"));
  size_ = comboBox(editBox_, "CB_Dim_SDO");
  // The item index is what TSDO::Dimension stores: 0 for "4 Bytes", 1 for "2 Bytes" and 2 for "1
  // Bytes".
  size_->addItems({QStringLiteral("4 Bytes"), QStringLiteral("2 Bytes"), QStringLiteral("1 Bytes")});
  // activated fires only for a user's choice, not for setCurrentIndex. So setFields does not
  // trigger this, and callers of setFields run Aggiorna_Byte_SDO themselves.
  connect(size_, &QComboBox::activated, this, [this] { CB_Dim_SDOChange(); });
  static const char* const kByteNames[4] = {"CB_Byte1_SDO", "CB_Byte2_SDO", "CB_Byte3_SDO", "CB_Byte4_SDO"};
  for (std::size_t b = 0; b < 4; ++b) bytes_[b] = comboBox(editBox_, kByteNames[b]);
  // The Send on Write drop-down exists only for a window that asks for it, and every later use
  // checks sendOnWrite_ for null.
  if (window.sendOnWrite) {
    sendLabel_ = formLabel(editBox_, "L_SDO_Send_on_Write");
    sendOnWrite_ = comboBox(editBox_, "CB_SDO_Send_on_Write");
    sendOnWrite_->addItems({QStringLiteral("False"), QStringLiteral("True")});
  }
  static const char* const kButtonNames[7] = {"Btn_Create", "Btn_Modify", "Btn_Delete", "Btn_Copy",
                                              "Btn_Paste",  "Btn_OK",     "Btn_Cancel"};
  for (std::size_t b = 0; b < buttons_.size(); ++b) buttons_[b] = formButton(this, kButtonNames[b]);
  connect(buttons_[0], &QPushButton::clicked, this, &ServerSdoForm::Add_SDO);
  connect(buttons_[1], &QPushButton::clicked, this, &ServerSdoForm::Modify_SDO);
  connect(buttons_[2], &QPushButton::clicked, this, &ServerSdoForm::Delete_SDO);
  connect(buttons_[3], &QPushButton::clicked, this, &ServerSdoForm::Copy_SDO);
  connect(buttons_[4], &QPushButton::clicked, this, &ServerSdoForm::Paste_SDO);
  connect(buttons_[5], &QPushButton::clicked, this, &ServerSdoForm::Btn_OKClick);
  // QDialog::reject is virtual, so Cancel runs this form's reject override.
  connect(buttons_[6], &QPushButton::clicked, this, &QDialog::reject);

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(10);
  // The field labels from index 5 on move into the group box with their fields.
  for (std::size_t i = 5; i < labels_.size(); ++i) labels_[i]->setParent(editBox_);
  fields->addWidget(labels_[5], 0, 0);
  fields->addWidget(index_, 0, 1);
  fields->addWidget(labels_[6], 0, 2);
  fields->addWidget(subIndex_, 0, 3);
  fields->addWidget(labels_[7], 1, 0);
  fields->addWidget(size_, 1, 1);
  if (sendOnWrite_) {
    fields->addWidget(sendLabel_, 1, 2);
    fields->addWidget(sendOnWrite_, 1, 3);
  }
  fields->addWidget(labels_[8], 2, 0);
  fields->addWidget(bytes_[0], 2, 1);
  fields->addWidget(labels_[9], 2, 2);
  fields->addWidget(bytes_[1], 2, 3);
  fields->addWidget(labels_[10], 3, 0);
  fields->addWidget(bytes_[2], 3, 1);
  fields->addWidget(labels_[11], 3, 2);
  fields->addWidget(bytes_[3], 3, 3);
  fields->setColumnStretch(1, 1);
  fields->setColumnStretch(3, 1);
  auto* editButtons = new QHBoxLayout;
  // The first five buttons edit objects and sit in the group box; OK and Cancel stay at the
  // dialog's foot.
  for (std::size_t b = 0; b < 5; ++b) {
    buttons_[b]->setParent(editBox_);
    editButtons->addWidget(buttons_[b]);
  }
  auto* box = new QVBoxLayout(editBox_);
  box->addLayout(fields);
  box->addLayout(editButtons);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(buttons_[5]);
  bottom->addWidget(buttons_[6]);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 8, 10, 8);
  body->addLayout(lists, 1);
  body->addWidget(editBox_);
  body->addLayout(bottom);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(title.panel);
  layout->addLayout(body, 1);

  // A step keeps the frames with their objects and the choice; only the
  // frames tell whether anything changed.
  struct State {
    std::vector<sdo::TJ1939_Frame> frames;
    int frame = -1, object = -1;
    // Because only the frames are compared, a change of the chosen frame or object alone is no
    // change.
    bool operator==(const State& other) const { return frames == other.frames; }
  };
  history_ = new FormHistory(this);
  history_->track<State>(
      [this] {
        return State{model_.frames(), model_.chosenFrame(), model_.chosenObject()};
      },
      [this](const State& s) {
        model_.restore(s.frames, s.frame, s.object);
        // Aggiorna_Lista_Byte refills the byte drop-downs for the restored frame before
        // Aggiorna_Green_Fields sets them from the restored object. Aggiorna_Byte_SDO then
        // disables the drop-downs beyond the object's size.
        Aggiorna_Lista_Frame();
        Aggiorna_Lista_SDOs();
        Aggiorna_Lista_Byte();
        Aggiorna_Green_Fields();
        Aggiorna_Byte_SDO();
      });
  for (QListWidget* list : {frameList_, objectList_}) {
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    list->addActions({history_->undoAction(), history_->redoAction()});
  }

  setFixedSize(629, 572);
  Set_Lang();
  // Fills the byte drop-downs before the first load so they are not empty.
  Aggiorna_Lista_Byte();
}

// A negative text index gives an empty string.
QString ServerSdoForm::text(int index) const { return index >= 0 ? qs(texts_[index]) : QString(); }

bool ServerSdoForm::showModal() { return exec() == QDialog::Accepted; }

void ServerSdoForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous shows come from the window system, such as restoring a minimised window. Only
  // shows the program asks for reload the project.
  if (!event->spontaneous()) FormShow();
}

void ServerSdoForm::Set_Lang() {
  const ServerSdoWindow& w = model_.window();
  history_->setTitle(text(w.caption));
  swDesc_->setText(text(w.description));
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    if (i == 4)
      editBox_->setTitle(text(w.labels[i]));
    else
      labels_[i]->setText(text(w.labels[i]));
  }
  if (sendLabel_) sendLabel_->setText(text(w.sendOnWriteLabel));
  for (std::size_t b = 0; b < buttons_.size(); ++b) buttons_[b]->setText(text(w.buttons[b]));
}

void ServerSdoForm::FormShow() {
  // Without a files source, an empty ProjectFiles is loaded.
  const ServerSdoModel::LoadResult r = model_.load(files_ ? files_() : ProjectFiles{});
  Aggiorna_Lista_Frame();
  Aggiorna_Lista_SDOs();
  Aggiorna_Green_Fields();
  Aggiorna_Lista_Byte();
  // Resetting after the refresh makes the loaded state the start of the history.
  history_->reset();
  // An empty message shows nothing. Otherwise the message shows as information when the load
  // succeeded and as an error when it did not.
  if (!r.message.empty()) {
    if (r.ok)
      messages().information(this, qs(r.message));
    else
      messages().error(this, qs(r.message));
  }
}

void ServerSdoForm::Aggiorna_Lista_Frame() {
  // The blocker keeps clear and setCurrentRow from reaching the click handlers. A chosen frame of
  // -1 leaves no row selected.
  const QSignalBlocker block(frameList_);
  frameList_->clear();
  for (const sdo::TJ1939_Frame& f : model_.frames()) frameList_->addItem(qs(frameListLine(f)));
  frameList_->setCurrentRow(model_.chosenFrame());
}

void ServerSdoForm::Aggiorna_Lista_SDOs() {
  const QSignalBlocker block(objectList_);
  objectList_->clear();
  // With no current frame, the object list stays empty.
  if (const sdo::TJ1939_Frame* f = model_.currentFrame())
    for (const TSDO& o : f->Lista_SDOs) objectList_->addItem(qs(objectListLine(o)));
  objectList_->setCurrentRow(model_.chosenObject());
}

void ServerSdoForm::Aggiorna_Green_Fields() {
  if (const TSDO* o = model_.currentObject()) {
    setFields(*o);
    return;
  }
  // With no current object, the fields return to blank text and the first item of each drop-down.
  index_->clear();
  subIndex_->clear();
  size_->setCurrentIndex(0);
  for (QComboBox* b : bytes_) b->setCurrentIndex(0);
  if (sendOnWrite_) sendOnWrite_->setCurrentIndex(0);
}

void ServerSdoForm::Aggiorna_Lista_Byte() {
  const sdo::TJ1939_Frame* f = model_.currentFrame();
  for (QComboBox* b : bytes_) {
    b->clear();
    b->addItem(QStringLiteral("None"));
    // Item k stands for byte k of the frame and item 0 for none. A frame with Num_Byte 8 gives
    // "None" and "Byte 1" to "Byte 8"; no frame gives "None" alone.
    for (int k = 1; f && k <= f->Num_Byte; ++k) b->addItem(QStringLiteral("Byte ") + QString::number(k));
    b->setCurrentIndex(0);
  }
}

void ServerSdoForm::Aggiorna_Byte_SDO() {
  // With used = 2, for example, Byte 1 and Byte 2 stay enabled, while Byte 3 and Byte 4 are
  // disabled and set to None.
  const int used = bytesOfSize(size_->currentIndex());
  for (int b = 0; b < 4; ++b) {
    bytes_[static_cast<std::size_t>(b)]->setEnabled(b < used);
    if (b >= used) bytes_[static_cast<std::size_t>(b)]->setCurrentIndex(0);
  }
}

void ServerSdoForm::LB_J1939_FramesClick(int frame) {
  model_.chooseFrame(frame);
  Aggiorna_Lista_SDOs();
  Aggiorna_Green_Fields();
  Aggiorna_Lista_Byte();
  Aggiorna_Byte_SDO();
}

void ServerSdoForm::LB_SDOsClick(int object) {
  model_.chooseObject(object);
  Aggiorna_Green_Fields();
  Aggiorna_Byte_SDO();
}

void ServerSdoForm::CB_Dim_SDOChange() { Aggiorna_Byte_SDO(); }

TSDO ServerSdoForm::fields() const {
  TSDO s;
  s.Index = index_->text().toStdString();
  s.SubIndex = subIndex_->text().toStdString();
  // Size and bytes are stored as drop-down indices, not byte counts. Without the Send on Write
  // drop-down, Send_on_Write is stored as 0.
  s.Dimension = indexOr0(size_);
  for (std::size_t b = 0; b < 4; ++b) s.Byte[b] = indexOr0(bytes_[b]);
  s.Send_on_Write = sendOnWrite_ ? indexOr0(sendOnWrite_) : 0;
  return s;
}

void ServerSdoForm::setFields(const TSDO& sdo) {
  index_->setText(qs(sdo.Index));
  subIndex_->setText(qs(sdo.SubIndex));
  size_->setCurrentIndex(sdo.Dimension);
  for (std::size_t b = 0; b < 4; ++b) bytes_[b]->setCurrentIndex(sdo.Byte[b]);
  if (sendOnWrite_) sendOnWrite_->setCurrentIndex(sdo.Send_on_Write);
}

void ServerSdoForm::refused(std::optional<int> messageText) {
  // The model gives a text index when it refuses an edit and nothing when it accepts it.
  if (messageText) messages().error(this, text(*messageText));
}

void ServerSdoForm::recordEdit(std::size_t button) {
  // The step is named after the button's caption without its & shortcut markers, so "&Modify"
  // becomes "Modify".
  history_->record(buttons_[button]->text().remove(QLatin1Char('&')));
}

void ServerSdoForm::reject() {
  if (history_->mayClose()) QDialog::reject();
}

void ServerSdoForm::Add_SDO() {
  // begin comes before the model changes and record only after the model accepted, so a refused
  // add returns without recording.
  if (!model_.currentFrame()) return;
  history_->begin();
  const std::optional<int> r = model_.Add_SDO(fields());
  refused(r);
  if (r) return;
  Aggiorna_Lista_SDOs();
  recordEdit(0);
}

void ServerSdoForm::Modify_SDO() {
  if (!model_.currentObject()) return;
  history_->begin();
  const std::optional<int> r = model_.Modify_SDO(fields());
  refused(r);
  if (r) return;
  Aggiorna_Lista_SDOs();
  recordEdit(1);
}

void ServerSdoForm::Delete_SDO() {
  history_->begin();
  // Runs with or without a chosen object and always records a step.
  model_.Delete_SDO();
  Aggiorna_Lista_SDOs();
  recordEdit(2);
}

void ServerSdoForm::Copy_SDO() { model_.Copy_SDO(); }

void ServerSdoForm::Paste_SDO() {
  // Pasting only fills the edit fields from the model's copy. The frames stay as they are until
  // Create or Modify is pressed.
  if (const auto& copy = model_.Paste_SDO()) {
    setFields(*copy);
    Aggiorna_Byte_SDO();
  }
}

void ServerSdoForm::Btn_OKClick() {
  const ProjectFiles files = files_ ? files_() : ProjectFiles{};
  // The model writes to the window's own file in the project. On failure the dialog stays open and
  // shows the error.
  const IoResult saved = model_.save(fileOf(files, model_.window().file), type_);
  if (!saved) {
    messages().error(this, qs(saved.message));
    return;
  }
  // accept closes without the change check that reject makes.
  accept();
}

TableWindow createServerSdoForm(const TableRecord& record, const TableWindowEnv& env) {
  const ServerSdoWindow& window =
      std::string(record.window) == kServerSdoWrite ? serverSdoWriteWindow() : serverSdoReadWindow();
  auto* form = new ServerSdoForm(window, *env.texts, env.type, env.files, env.parent);
  // The TableWindow holds the form, a call that shows it modally and reports OK, and a call that
  // relabels it after a language change.
  return {form, [form] { return form->showModal(); }, [form] { form->Set_Lang(); }};
}

}  // namespace tessaro
