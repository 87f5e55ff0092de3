/*
 * Dialog for assigning Modbus registers to the J1939 frames of one direction, receive or transmit.
 * A RegisterMapping holds the frames and their registers, and the dialog shows them and forwards
 * edits to it. Frames fill the left list and the selected frame's registers fill the right one.
 * The group box below holds one register's fields along with the Create, Modify, Delete, Copy and
 * Paste buttons. Each showing loads the mapping from the project files and resets the undo
 * history, and OK saves to the direction's mapping file. Selection changes go through
 * LB_J1939_FramesClick and LB_Modbus_RegsClick, which rebuild the dependent lists and fields in a
 * fixed order.
 */
#include "tables/ui/register_mapping_dialog.hpp"

#include "tables/dbc_import.hpp"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "tables/ui/form_history.hpp"
#include "tables/ui/form_parts.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

namespace {

// Items of a frame that is no longer in the J1939 table carry this role.
constexpr int kMissingFrameRole = Qt::UserRole + 1;

QLabel* label(QWidget* parent, const QString& name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

QPushButton* button(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  // Neither auto-default nor default, so pressing Enter in the index field does not trigger a
  // button that lacks focus.
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setMinimumWidth(76);
  return b;
}

void fill(QComboBox* combo, const std::vector<std::string>& items) {
  // Signals are blocked while refilling, so clearing and reselecting run no handlers. The list
  // ends on item 0, or on no item when `items` is empty.
  const QSignalBlocker block(combo);
  combo->clear();
  for (const std::string& item : items) combo->addItem(qs(item));
  combo->setCurrentIndex(0);
}

// Selects item `i`, or the first item when the list has no such item.
void choose(QComboBox* combo, int i) { combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : 0); }

}  // namespace

// The style draws the background and selection without text, and then each tab-separated field is
// drawn from its tab stop. A field is clipped 4 pixels before the next stop and elided at the
// right; the last field, or any field past the stops, runs to the right edge of the text rect.
void FrameLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QString line = opt.text;
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
  painter->save();
  painter->setFont(opt.font);
  const bool selected = opt.state & QStyle::State_Selected;
  QColor color = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  // Frames missing from the J1939 table are drawn dark red, except while selected, where the
  // highlighted text colour is kept.
  if (index.data(kMissingFrameRole).toBool() && !selected) color = QColor(160, 0, 0);
  painter->setPen(color);
  const QStringList fields = line.split(QLatin1Char('\t'));
  for (int i = 0; i < fields.size(); ++i) {
    const int x = i < static_cast<int>(stops_.size()) ? stops_[static_cast<std::size_t>(i)] : 0;
    // Example: stops {0, 80, 150} with fields A, B and C give A 0 to 76, B 80 to 146, and C 150 to
    // the right edge.
    const int right = i + 1 < static_cast<int>(stops_.size()) && i + 1 < fields.size()
                          ? stops_[static_cast<std::size_t>(i) + 1] - 4
                          : r.width();
    const QRect cell(r.left() + x, r.top(), std::max(0, right - x), r.height());
    painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(fields[i], Qt::ElideRight, cell.width()));
  }
  painter->restore();
}

RegisterMappingDialog::RegisterMappingDialog(MappingDirection direction, const TextTable& texts, ProductType type,
                                             std::function<ProjectFiles()> files, QWidget* parent)
    : QDialog(parent),
      mapping_(direction, type),
      texts_(texts),
      type_(type),
      files_(std::move(files)),
      transmit_(direction == MappingDirection::Transmit) {
  // The object name tells the two directions apart.
  setObjectName(QLatin1String(transmit_ ? kDefineTransJ1939 : kDefineRecJ1939));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  const TitlePanel titlePanel = makeTitlePanel(this, type_);
  QFrame* title = titlePanel.panel;
  swDesc_ = titlePanel.swDesc;

  // Labels in the order of their texts: frame list, its column captions,
  // register list (two lines), group box caption, index, high part (two
  // lines), low part (two lines).
  groupBox_ = new QGroupBox(this);
  groupBox_->setObjectName(QStringLiteral("GB_Modbus_Reg"));
  // labels_ keeps the order of this array, and Set_Lang relies on it: entry i gets text firstLabel
  // + i. The empty name marks the group box caption, which is stored as a null slot in labels_.
  const struct {
    const char* name;  // empty: the group box's own caption
    bool inGroup;
  } labelsToMake[] = {{"L_List_Frames", false},
                      {"L_Frame_Columns", false},
                      {"L_List_Regs", false},
                      {"L_List_Regs_PGN", false},
                      {"", true},
                      {"L_Index_Modbus", true},
                      {"L_High_Part", true},
                      {"L_High_Part2", true},
                      {"L_Low_Part", true},
                      {"L_Low_Part2", true}};
  for (const auto& l : labelsToMake)
    labels_.push_back(*l.name ? label(l.inGroup ? static_cast<QWidget*>(groupBox_) : this, QLatin1String(l.name))
                              : nullptr);

  frames_ = new QListWidget(this);
  frames_->setObjectName(QStringLiteral("LB_J1939_Frames"));
  frameDelegate_ = new FrameLineDelegate(frames_);
  frames_->setItemDelegate(frameDelegate_);
  registers_ = new QListWidget(this);
  registers_->setObjectName(QStringLiteral("LB_Modbus_Regs"));
  // Both lists report row changes to the handlers. Code that refills a list blocks these signals
  // and calls the handlers itself where needed.
  connect(frames_, &QListWidget::currentRowChanged, this, [this] { LB_J1939_FramesClick(); });
  connect(registers_, &QListWidget::currentRowChanged, this, [this] { LB_Modbus_RegsClick(); });

  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(labels_[0]);
  left->addWidget(labels_[1]);
  left->addWidget(frames_, 1);
  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  right->addWidget(labels_[2]);
  right->addWidget(labels_[3]);
  right->addWidget(registers_, 1);
  auto* lists = new QHBoxLayout;
  lists->setContentsMargins(10, 6, 10, 0);
  lists->setSpacing(14);
  lists->addLayout(left, 1);
  lists->addLayout(right, 1);

  index_ = new QLineEdit(groupBox_);
  index_->setObjectName(QStringLiteral("E_Index_Modbus"));
  high_ = new QComboBox(groupBox_);
  high_->setObjectName(QStringLiteral("CB_Byte_High_Part"));
  low_ = new QComboBox(groupBox_);
  low_->setObjectName(QStringLiteral("CB_Byte_Low_Part"));
  for (QComboBox* c : {high_, low_}) {
    c->setMaxVisibleItems(16);
    c->setMinimumContentsLength(9);
  }
  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(12);
  fields->setVerticalSpacing(1);
  fields->addWidget(labels_[5], 0, 0);
  fields->addWidget(index_, 2, 0);
  fields->addWidget(labels_[6], 0, 1);
  fields->addWidget(labels_[7], 1, 1);
  fields->addWidget(high_, 2, 1);
  fields->addWidget(labels_[8], 0, 2);
  fields->addWidget(labels_[9], 1, 2);
  fields->addWidget(low_, 2, 2);
  for (int c = 0; c < 3; ++c) fields->setColumnStretch(c, 1);
  QHBoxLayout* sendOnWriteRow = nullptr;
  // The send-on-write label and list exist only in the transmit window, and each later use of them
  // checks transmit_ first.
  if (transmit_) {
    sendOnWriteLabel_ = label(groupBox_, QStringLiteral("L_Send_on_Write"));
    sendOnWrite_ = new QComboBox(groupBox_);
    sendOnWrite_->setObjectName(QStringLiteral("CB_SendJ1939_OnModWrite"));
    sendOnWrite_->setMinimumContentsLength(6);
    sendOnWriteRow = new QHBoxLayout;
    sendOnWriteRow->setSpacing(8);
    sendOnWriteRow->addWidget(sendOnWriteLabel_);
    sendOnWriteRow->addWidget(sendOnWrite_);
    sendOnWriteRow->addStretch(1);
  }

  // Order matters. Indices 0 to 4 are the edit buttons, which are moved into the group box and
  // dispatched by Btn_Click, and indices 5 and 6 are OK and Cancel. Set_Lang names them in this
  // order from firstButton onward.
  const char* const buttonNames[] = {"Btn_Create", "Btn_Modify", "Btn_Delete", "Btn_Copy",
                                     "Btn_Paste",  "Btn_OK",     "Btn_Cancel"};
  for (const char* name : buttonNames) buttons_.push_back(button(this, name));
  auto* editButtons = new QHBoxLayout;
  editButtons->setSpacing(6);
  for (int i = 0; i < 5; ++i) {
    buttons_[static_cast<std::size_t>(i)]->setParent(groupBox_);
    editButtons->addWidget(buttons_[static_cast<std::size_t>(i)]);
    connect(buttons_[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this, b = buttons_[static_cast<std::size_t>(i)]] { Btn_Click(b); });
  }
  editButtons->addStretch(1);
  auto* groupLayout = new QVBoxLayout(groupBox_);
  groupLayout->setContentsMargins(10, 8, 10, 8);
  groupLayout->setSpacing(8);
  groupLayout->addLayout(fields);
  if (sendOnWriteRow) groupLayout->addLayout(sendOnWriteRow);
  groupLayout->addLayout(editButtons);

  auto* okCancel = new QHBoxLayout;
  okCancel->setContentsMargins(10, 0, 10, 8);
  okCancel->addStretch(1);
  okCancel->addWidget(buttons_[5]);
  okCancel->addWidget(buttons_[6]);
  connect(buttons_[5], &QPushButton::clicked, this, &RegisterMappingDialog::Btn_OKClick);
  // Cancel goes through reject, which closes only when the history allows it.
  connect(buttons_[6], &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(title);
  layout->addLayout(lists, 1);
  auto* groupRow = new QHBoxLayout;
  groupRow->setContentsMargins(10, 0, 10, 0);
  groupRow->addWidget(groupBox_);
  layout->addLayout(groupRow);
  layout->addLayout(okCancel);

  // A step keeps the frames with their registers and the selection; only
  // the frames tell whether anything changed.
  struct State {
    std::vector<TJ1939_Frame> frames;
    int frame = -1, reg = -1;
    bool operator==(const State& other) const { return frames == other.frames; }
  };
  history_ = new FormHistory(this);
  // The first function snapshots the frames and the selection, and the second puts a snapshot
  // back. It restores the frames, rebuilds the list and reselects within bounds. Example: a
  // snapshot with frame 3, applied when two frames remain, selects frame 1.
  history_->track<State>(
      [this] {
        return State{mapping_.frames(), selectedFrame(), selectedRegister()};
      },
      [this](const State& s) {
        mapping_.restoreFrames(s.frames);
        Aggiorna_Lista_Frame();
        selectFrame(std::min(s.frame, mapping_.frameCount() - 1));
        // selectFrame has already rebuilt the register list for the chosen frame; a register row
        // beyond it falls back to no selection.
        selectRegister(s.reg < registers_->count() ? s.reg : -1);
      });
  for (QListWidget* list : {frames_, registers_}) {
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    list->addActions({history_->undoAction(), history_->redoAction()});
  }

  setFixedSize(629, 496);
  // Set_Lang needs every label, every button and the history in place, so it runs last.
  Set_Lang();
}

// A negative index stands for no text and gives an empty string.
QString RegisterMappingDialog::text(int index) const { return index >= 0 ? qs(texts_[index]) : QString(); }

bool RegisterMappingDialog::showModal() { return exec() == QDialog::Accepted; }

void RegisterMappingDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing starts from the files: edits left by a Cancel are gone.
  if (!event->spontaneous()) FormShow();
}

void RegisterMappingDialog::Set_Lang() {
  const RegisterMapping::Texts& t = mapping_.texts();
  history_->setTitle(text(t.caption));
  swDesc_->setText(text(t.description));
  // The transmit window's title comes from the text table, which names it
  // "Define Receive J1939"; the title panel says which window this is.
  if (transmit_)
    swDesc_->parentWidget()->setToolTip(
        QStringLiteral("The Modbus registers of the transmitted J1939 frames (the window's title reads \"%1\" as "
                       "the text table names it)")
            .arg(text(t.caption)));
  // Texts firstLabel to lastLabel fill labels_ slot by slot, and the null slot takes the group box
  // caption. The range must not be longer than the ten entries of labels_.
  for (int i = 0; i <= t.lastLabel - t.firstLabel; ++i) {
    const QString s = text(t.firstLabel + i);
    if (QLabel* l = labels_[static_cast<std::size_t>(i)])
      l->setText(s);
    else
      groupBox_->setTitle(s);
  }
  if (transmit_) {
    sendOnWriteLabel_->setText(text(t.sendOnWrite));
    // Refilling would lose the choice, so the index is kept and set again; if the new list has no
    // such item, item 0 is chosen.
    const int chosen = sendOnWrite_->currentIndex();
    fill(sendOnWrite_, mapping_.writeItems(texts_));
    choose(sendOnWrite_, chosen);
  }
  for (int i = 0; i < 7; ++i) buttons_[static_cast<std::size_t>(i)]->setText(text(t.firstButton + i));
  // The stops are measured from the column caption just set, so each language change recomputes
  // them.
  updateTabStops();
}

// There is one stop per word of the column caption. At each non-space character that starts the
// text or follows a space, the stop is the caption's width up to there, measured in the list's
// font. Example: "PGN  SA  Regs" gives stops at 0 and at the widths of "PGN  " and "PGN  SA  ".
void RegisterMappingDialog::updateTabStops() {
  // The fields of a frame line start where the words of the caption do.
  const QString caption = labels_[1]->text();
  const QFontMetrics fm(frames_->font());
  std::vector<int> stops;
  for (int i = 0; i < caption.size(); ++i)
    if (!caption[i].isSpace() && (i == 0 || caption[i - 1].isSpace()))
      stops.push_back(fm.horizontalAdvance(caption.left(i)));
  frameDelegate_->setTabStops(std::move(stops));
  // The list repaints so that its rows use the new stops.
  frames_->viewport()->update();
}

void RegisterMappingDialog::FormShow() {
  // The files are fetched at each showing, so a change of project is picked up.
  const ProjectFiles files = files_();
  const MappingLoadResult r = mapping_.load(files);
  // The databases are looked up in the ParGen file's folder and supply the tooltips for frames and
  // bytes.
  databases_ = projectDatabases(fileOf(files, ProjectFile::ParGen).parent_path());
  // Order matters here. The frame list selects row 0 with signals blocked, so the register list,
  // the fields and the byte lists are then refreshed explicitly for that frame.
  Aggiorna_Lista_Frame();
  Aggiorna_Lista_ModReg();
  Aggiorna_Green_Fields();
  Aggiorna_Lista_Byte();
  // The history is reset after the lists are filled, so its first state is the loaded one. A load
  // error is shown only afterwards, over whatever was loaded.
  history_->reset();
  if (!r.ok) messages().error(this, qs(r.message));
}

void RegisterMappingDialog::Aggiorna_Lista_Frame() {
  // Because signals are blocked, setting the current row below does not run LB_J1939_FramesClick.
  const QSignalBlocker block(frames_);
  frames_->clear();
  for (int f = 0; f < mapping_.frameCount(); ++f) {
    auto* item = new QListWidgetItem(qs(mapping_.frameLine(f, texts_)), frames_);
    const TJ1939_Frame& frame = mapping_.frames()[static_cast<std::size_t>(f)];
    item->setData(kMissingFrameRole, !frame.inTable);
    // A byte count of 0 is passed, since only the frame-level message is used here, as a tooltip.
    const FrameNotes notes = frameNotes(databases_, frame.Data_Page, frame.PGN, frame.Source_Address, 0);
    if (!notes.message.empty()) item->setToolTip(qs(notes.message));
  }
  frames_->setCurrentRow(mapping_.frameCount() > 0 ? 0 : -1);
  updateButtons();
}

void RegisterMappingDialog::Aggiorna_Lista_ModReg() {
  const QSignalBlocker block(registers_);
  registers_->clear();
  const int f = selectedFrame();
  if (f < 0) return;
  const auto& regs = mapping_.frames()[static_cast<std::size_t>(f)].Lista_Mod_Reg;
  for (int k = 0; k < static_cast<int>(regs.size()); ++k) registers_->addItem(qs(mapping_.registerLine(f, k, texts_)));
  // No register is selected after a rebuild, so Aggiorna_Green_Fields then clears the fields.
  registers_->setCurrentRow(-1);
}

void RegisterMappingDialog::Aggiorna_Green_Fields() {
  const int f = selectedFrame(), k = selectedRegister();
  // With no frame or no register selected, the index is emptied and both byte lists go to item 0.
  if (f < 0 || k < 0) {
    index_->clear();
    choose(high_, 0);
    choose(low_, 0);
    return;
  }
  const TMod_Reg& m = mapping_.frames()[static_cast<std::size_t>(f)].Lista_Mod_Reg[static_cast<std::size_t>(k)];
  index_->setText(qs(m.Ind_Mod));
  choose(high_, m.HiPart);
  choose(low_, m.LoPart);
  if (transmit_) choose(sendOnWrite_, m.Write);
}

void RegisterMappingDialog::Aggiorna_Lista_Byte() {
  // With no frame selected, byteItems receives -1.
  const std::vector<std::string> items = mapping_.byteItems(selectedFrame(), texts_);
  fill(high_, items);
  fill(low_, items);
  // Item k >= 1 is byte k of the frame: the signals covering it.
  if (const int f = selectedFrame(); f >= 0) {
    const TJ1939_Frame& frame = mapping_.frames()[static_cast<std::size_t>(f)];
    // Item 0 is not a byte, so the byte count is the item count less one, and notes.bytes[k] goes
    // on item k + 1.
    const FrameNotes notes =
        frameNotes(databases_, frame.Data_Page, frame.PGN, frame.Source_Address, static_cast<int>(items.size()) - 1);
    for (std::size_t k = 0; k < notes.bytes.size(); ++k)
      if (!notes.bytes[k].empty())
        for (QComboBox* c : {high_, low_}) c->setItemData(static_cast<int>(k) + 1, qs(notes.bytes[k]), Qt::ToolTipRole);
  }
  // The send-on-write choice goes back to its first item with each newly selected frame.
  if (transmit_) choose(sendOnWrite_, 0);
}

// Order matters. The register list is rebuilt with no selection, so the fields are cleared, and
// the byte lists are then refilled for the frame at item 0.
void RegisterMappingDialog::LB_J1939_FramesClick() {
  Aggiorna_Lista_ModReg();
  Aggiorna_Green_Fields();
  Aggiorna_Lista_Byte();
  updateButtons();
}

void RegisterMappingDialog::LB_Modbus_RegsClick() { Aggiorna_Green_Fields(); }

void RegisterMappingDialog::updateButtons() {
  // A frame that is no longer in the J1939 table takes no new or changed
  // register; its registers can still be copied and deleted.
  const int f = selectedFrame();
  // With no frame selected, Create and Modify stay enabled; any refusal then comes back from the
  // mapping as a MappingEdit.
  const bool inTable = f >= 0 && mapping_.frames()[static_cast<std::size_t>(f)].inTable;
  buttons_[0]->setEnabled(f < 0 || inTable);
  buttons_[1]->setEnabled(f < 0 || inTable);
}

void RegisterMappingDialog::Btn_Click(QPushButton* b) {
  if (b == buttons_[0])
    Add_Mod_Reg();
  else if (b == buttons_[1])
    Modify_Mod_Reg();
  else if (b == buttons_[2])
    Delete_Mod_Reg();
  else if (b == buttons_[3])
    Copy_Mod_Reg();
  else if (b == buttons_[4])
    Paste_Mod_Reg();
}

void RegisterMappingDialog::recordEdit(int button) {
  // The step is named after the button's caption, with the shortcut ampersand removed.
  history_->record(buttons_[static_cast<std::size_t>(button)]->text().remove(QLatin1Char('&')));
}

void RegisterMappingDialog::reject() {
  // When the history does not allow closing, the dialog stays open.
  if (history_->mayClose()) QDialog::reject();
}

void RegisterMappingDialog::report(MappingEdit edit) {
  const int message = mapping_.messageText(edit);
  // An edit whose message index is negative fails without showing anything.
  if (message >= 0) messages().error(this, text(message));
}

void RegisterMappingDialog::Add_Mod_Reg() {
  history_->begin();
  const int f = selectedFrame();
  const MappingEdit e = mapping_.Add_Mod_Reg(f, index_->text().toStdString(), high_->currentIndex(),
                                             low_->currentIndex(), transmit_ ? sendOnWrite_->currentIndex() : 0);
  // A refused edit returns before recordEdit, so no step is recorded for it.
  if (e != MappingEdit::Done) return report(e);
  Aggiorna_Lista_ModReg();
  // The new register is taken to be the last row of the rebuilt list.
  selectRegister(registers_->count() - 1);
  recordEdit(0);
}

void RegisterMappingDialog::Modify_Mod_Reg() {
  history_->begin();
  const int f = selectedFrame(), k = selectedRegister();
  const MappingEdit e = mapping_.Modify_Mod_Reg(f, k, index_->text().toStdString(), high_->currentIndex(),
                                                low_->currentIndex(), transmit_ ? sendOnWrite_->currentIndex() : 0);
  if (e != MappingEdit::Done) return report(e);
  Aggiorna_Lista_ModReg();
  // The same row is selected again, which refills the fields from the changed register.
  selectRegister(k);
  recordEdit(1);
}

void RegisterMappingDialog::Delete_Mod_Reg() {
  history_->begin();
  const int f = selectedFrame();
  const int frames = mapping_.frameCount();
  // A refused delete returns without a message and without a step.
  if (mapping_.Delete_Mod_Reg(f, selectedRegister()) != MappingEdit::Done) return;
  if (mapping_.frameCount() != frames) {
    // The last register of a missing frame went, and the frame with it.
    Aggiorna_Lista_Frame();
    // This keeps the same row, or moves to the new last row if the removed frame was the last one;
    // it gives -1 when no frame remains.
    selectFrame(std::min(f, mapping_.frameCount() - 1));
  } else {
    Aggiorna_Lista_ModReg();
    Aggiorna_Green_Fields();
  }
  recordEdit(2);
}

// Copy only fills the mapping's buffer; it changes no data and records no step.
void RegisterMappingDialog::Copy_Mod_Reg() { mapping_.Copy_Mod_Reg(selectedFrame(), selectedRegister()); }

// Paste only fills the index and byte fields from the buffer, and Create or Modify must then apply
// them. The send-on-write choice is left as it is.
void RegisterMappingDialog::Paste_Mod_Reg() {
  const RegisterMapping::CopyBuffer& c = mapping_.copyBuffer();
  index_->setText(qs(c.ACopy_Ind_Mod));
  choose(high_, c.ACopy_HiPort);
  choose(low_, c.ACopy_LoPort);
}

void RegisterMappingDialog::Btn_OKClick() {
  // The save goes to this direction's file in the project files that are current when OK is
  // pressed.
  const IoResult saved = mapping_.save(fileOf(files_(), mappingFileOf(mapping_.direction())));
  if (!saved) {
    messages().error(this, qs(saved.message));
    return;
  }
  accept();
}

int RegisterMappingDialog::selectedFrame() const { return frames_->currentRow(); }
int RegisterMappingDialog::selectedRegister() const { return registers_->currentRow(); }

// As a click on the list: the handler runs also when the row did not change.
void RegisterMappingDialog::selectFrame(int frame) {
  {
    const QSignalBlocker block(frames_);
    frames_->setCurrentRow(frame);
  }
  // Because the signal is blocked and the handler is called directly, the handler runs exactly
  // once, whether or not the row changed.
  LB_J1939_FramesClick();
}

void RegisterMappingDialog::selectRegister(int reg) {
  {
    const QSignalBlocker block(registers_);
    registers_->setCurrentRow(reg);
  }
  LB_Modbus_RegsClick();
}

}  // namespace tessaro
