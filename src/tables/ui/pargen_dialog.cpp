/*
 * Builds the communication settings dialog from the product type's settings schema and moves
 * values between its controls and a ParGenSettings object. FormCreate makes one collapsible group
 * box per schema group and fills each one with buildGroup. It records every control in controls_
 * together with its setting and label, and that list drives Set_Lang, FormShow,
 * settingsFromControls and RePosition_Objects. Each showing loads the file into the controls. OK
 * checks and saves, while Cancel, Escape or the close button ask before dropping changes.
 * Move_GroupBoxs fixes the window's size, so it must run after anything that changes what the
 * boxes show.
 */
#include "tables/ui/pargen_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

#include "uikit/messages.hpp"
#include "uikit/screen_fit.hpp"

namespace tessaro {

namespace {

// Group boxes folded by the user stay folded for later showings in this run.
std::set<std::string>& collapsedGroups() {
  // A function-local static, so one set serves every TFParGen instance for the whole process; its
  // keys are the schema's group names.
  static std::set<std::string> groups;
  return groups;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---------------------------------------------------------------------------

CollapsibleGroupBox::CollapsibleGroupBox(const QString& name, QWidget* parent) : QGroupBox(parent) {
  setObjectName(name);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  content_ = new QWidget(this);
  // name.mid(3) drops the first three characters, which suits names of the form "GB_..."; for
  // example, "GB_J1939" gives a content widget named "P_J1939".
  content_->setObjectName(QStringLiteral("P_") + name.mid(3));
  outer->addWidget(content_);

  const QString suffix = name.mid(3);  // "GB_J1939" -> "J1939"
  collapse_ = new QToolButton(this);
  collapse_->setObjectName(QStringLiteral("Btn_GB_Collapse_") + suffix);
  // Only one of the two buttons is visible at a time: the collapse button while the box is
  // expanded, the expand button while it is folded.
  collapse_->setText(QStringLiteral("\u25B2"));
  expand_ = new QToolButton(this);
  expand_->setObjectName(QStringLiteral("Btn_GB_Expande_") + suffix);
  expand_->setText(QStringLiteral("\u25BC"));
  for (QToolButton* b : {collapse_, expand_}) {
    b->setAutoRaise(true);
    b->setFixedSize(18, 16);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setPointSizeF(f.pointSizeF() * 0.7);
    b->setFont(f);
  }
  expand_->hide();
  connect(collapse_, &QToolButton::clicked, this, [this] { setExpanded(false); });
  connect(expand_, &QToolButton::clicked, this, [this] { setExpanded(true); });
}

void CollapsibleGroupBox::setExpanded(bool expanded) {
  // Returning early on no change means expandedChanged fires only on a real change; FormCreate's
  // setExpanded(true) on a fresh box therefore emits nothing.
  if (expanded == expanded_) return;
  expanded_ = expanded;
  content_->setVisible(expanded);
  collapse_->setVisible(expanded);
  expand_->setVisible(!expanded);
  if (expanded) {
    // Unfolding clears the fixed height set by folding, so the layout sizes the box again.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
  } else {
    // While folded, the box is held at kCollapsedHeight pixels, which leaves room for the caption
    // line with the buttons.
    setFixedHeight(kCollapsedHeight);
  }
  emit expandedChanged(expanded);
}

void CollapsibleGroupBox::resizeEvent(QResizeEvent* e) {
  QGroupBox::resizeEvent(e);
  // The buttons belong to no layout, so each resize places them by hand at the top right, 4 pixels
  // in from the edge. raise keeps them drawn above the content widget.
  const int x = width() - collapse_->width() - 4;
  collapse_->move(x, 0);
  expand_->move(x, 0);
  collapse_->raise();
  expand_->raise();
}

// ---------------------------------------------------------------------------

TFParGen::TFParGen(ProductType type, const TextTable& texts, QWidget* parent)
    : QDialog(parent), type_(type), texts_(texts), settings_(type) {
  FormCreate();
}

void TFParGen::FormCreate() {
  setObjectName(QStringLiteral("FParGen"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 8);
  layout->setSpacing(6);

  auto* title = new QWidget(this);
  title->setObjectName(QStringLiteral("P_Title"));
  title->setAutoFillBackground(true);
  QPalette pal = title->palette();
  pal.setColor(QPalette::Window, Qt::white);
  title->setPalette(pal);
  auto* titleLayout = new QVBoxLayout(title);
  titleLayout->setContentsMargins(10, 6, 10, 6);
  titleLayout->setSpacing(2);
  L_SW_Code = new QLabel(title);
  L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
  QFont bold = L_SW_Code->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  L_SW_Code->setFont(bold);
  // With no product info for the type, the code label stays empty.
  const ProductInfo* info = productInfo(type_);
  L_SW_Code->setText(info ? QString::fromUtf8(info->swCode) : QString());
  L_SW_Desc = new QLabel(title);
  L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
  titleLayout->addWidget(L_SW_Code);
  titleLayout->addWidget(L_SW_Desc);
  layout->addWidget(title);

  // The group boxes scroll only when the screen is too small for them all.
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("SB_Groups"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFocusPolicy(Qt::NoFocus);  // Tab goes from field to field, never to the scroll area
  boxesWidget_ = new QWidget(scroll_);
  boxesWidget_->setObjectName(QStringLiteral("P_Groups"));
  scroll_->setWidget(boxesWidget_);
  scroll_->viewport()->setAutoFillBackground(false);
  boxesWidget_->setAutoFillBackground(false);
  auto* boxes = new QVBoxLayout(boxesWidget_);
  boxes->setContentsMargins(4, 0, 4, 0);
  boxes->setSpacing(6);
  // Boxes are made one per schema group, in schema order. Each box's objectName is the group name,
  // and its title is the schema caption until Set_Lang replaces it.
  for (const ParGenGroup& g : settings_.schema().groups()) {
    auto* box = new CollapsibleGroupBox(q(g.name), boxesWidget_);
    box->setTitle(q(g.caption));
    buildGroup(box, g.name);
    groups_.push_back({g, box});
    boxes->addWidget(box);
    // The group name is captured by value, so the handler keeps its key after the loop. Each fold
    // or unfold updates the shared set and then resizes the window.
    connect(box, &CollapsibleGroupBox::expandedChanged, this, [this, name = g.name](bool expanded) {
      if (expanded)
        collapsedGroups().erase(name);
      else
        collapsedGroups().insert(name);
      Move_GroupBoxs();
    });
  }
  layout->addWidget(scroll_);

  // Only names found among the built widgets join the chain, so a missing one is skipped and its
  // neighbours become adjacent. Each member gets this dialog as event filter for the dot key.
  for (const auto& name : settings_.schema().addressChain())
    if (QWidget* w = findChild<QWidget*>(q(name))) addressChain_.push_back(w);
  for (QWidget* w : addressChain_) w->installEventFilter(this);

  auto* buttons = new QWidget(this);
  buttonPanel_ = buttons;
  titlePanel_ = title;
  buttons->setObjectName(QStringLiteral("P_Button"));
  auto* buttonLayout = new QHBoxLayout(buttons);
  buttonLayout->setContentsMargins(8, 0, 8, 0);
  Btn_OK = new QPushButton(buttons);
  Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
  // Because OK is the default button, Enter in a field presses it.
  Btn_OK->setDefault(true);
  Btn_Cancel = new QPushButton(buttons);
  Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  buttonLayout->addStretch(1);
  buttonLayout->addWidget(Btn_OK);
  buttonLayout->addWidget(Btn_Cancel);
  buttonLayout->addStretch(1);
  layout->addWidget(buttons);
  connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);

  // Every group box starts expanded, except those folded earlier in this run.
  for (auto& [g, box] : groups_) box->setExpanded(!collapsedGroups().count(g.name));

  // Captions are set before RePosition_Objects hides controls and Move_GroupBoxs sizes the window
  // from what is then shown.
  Set_Lang();
  RePosition_Objects();
  Move_GroupBoxs();
}

// One line per setting; a setting marked as continuing the line sits to the
// right of the one before it (address bytes, the second PGN box, the time of
// a ticked option).
void TFParGen::buildGroup(CollapsibleGroupBox* box, const std::string& groupName) {
  // A five-column grid: column 0 holds the label and keeps its natural width, while columns 1 to 4
  // share the free width equally.
  auto* grid = new QGridLayout(box->content());
  grid->setContentsMargins(0, 4, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(4);
  for (int c = 1; c <= 4; ++c) grid->setColumnStretch(c, 1);

  // A line holds one setting plus any later settings marked continuesLine; for a flag, the lead is
  // the check box itself.
  struct Line {
    QWidget* lead = nullptr;
    bool leadIsCheckBox = false;
    std::vector<QWidget*> controls;
  };
  std::vector<Line> lines;

  for (const ParGenSetting& s : settings_.schema().settings) {
    // Settings of other groups, and settings with no control name, get no widget.
    if (s.group != groupName || s.control.empty()) continue;
    QWidget* widget = nullptr;
    QWidget* lead = nullptr;
    switch (s.kind) {
      case SettingKind::Flag: {
        auto* cb = new QCheckBox(q(s.caption), box->content());
        connect(cb, &QCheckBox::toggled, this, [this] { On_Change(); });
        widget = cb;
        break;
      }
      case SettingKind::Index:
      case SettingKind::Constant: {
        auto* combo = new QComboBox(box->content());
        for (const auto& item : s.items) combo->addItem(q(item));
        // Only the Device_Type list re-lays out the dialog, and only on a user change. While
        // FormShow fills the controls, loading_ blocks it here, and FormShow lays the dialog out
        // once at its end.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, isKind = s.element == "Device_Type"] {
          On_Change();
          if (isKind && !loading_) {
            RePosition_Objects();
            Move_GroupBoxs();
          }
        });
        widget = combo;
        break;
      }
      case SettingKind::Number: {
        auto* edit = new QLineEdit(box->content());
        connect(edit, &QLineEdit::textChanged, this, [this] { On_Change(); });
        widget = edit;
        break;
      }
    }
    widget->setObjectName(q(s.control));
    widget->setEnabled(!s.disabled);
    // A flag carries its caption in the check box. Other kinds get a label only when a caption is
    // set, and the buddy link lets the label's shortcut focus the control.
    if (s.kind != SettingKind::Flag && !s.caption.empty()) {
      auto* label = new QLabel(q(s.caption), box->content());
      label->setObjectName(q(s.labelName));
      label->setBuddy(widget);
      lead = label;
    }
    // A continuing setting with no earlier line in this group starts a line of its own.
    if (!s.continuesLine || lines.empty()) {
      Line line;
      // A check box starts its line with no controls, so a following continuing setting becomes
      // its single control, taking the last two columns.
      if (s.kind == SettingKind::Flag) {
        line.lead = widget;
        line.leadIsCheckBox = true;
      } else {
        line.lead = lead;
        line.controls.push_back(widget);
      }
      lines.push_back(line);
    } else {
      lines.back().controls.push_back(widget);
    }
    // A flag is stored without a lead, so Set_Lang renames the check box itself and
    // RePosition_Objects hides only the widget.
    controls_.push_back({&s, widget, s.kind == SettingKind::Flag ? nullptr : lead});
  }

  int row = 0;
  for (const Line& line : lines) {
    const int n = static_cast<int>(line.controls.size());
    // A check box alone on its line spans all five columns.
    if (line.leadIsCheckBox && n == 0) {
      grid->addWidget(line.lead, row, 0, 1, 5);
    } else if (line.leadIsCheckBox && n == 1) {
      // A long option caption keeps its room; its value takes the last two columns.
      grid->addWidget(line.lead, row, 0, 1, 3);
      grid->addWidget(line.controls[0], row, 3, 1, 2);
    } else {
      int col = 1;
      if (line.lead)
        grid->addWidget(line.lead, row, 0);
      else
        col = 0;
      // The columns after the lead are shared evenly, and the last control takes whatever remains.
      // Example: a label plus three controls gives col 1 and span (5-1)/3 = 1, so they sit in
      // columns 1 and 2, and the last spans 5-3 = 2 columns from column 3. With no label and two
      // controls, span is 5/2 = 2: the first takes columns 0 to 1 and the second takes 2 to 4.
      const int span = (5 - col) / std::max(1, n);
      for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        grid->addWidget(line.controls[i], row, col, 1, last ? 5 - col : span);
        col += span;
      }
    }
    ++row;
  }
}

// A linear search by element name: the first match wins, and nullptr means no control was built
// for that element.
QWidget* TFParGen::controlOf(const std::string& element) const {
  for (const Control& c : controls_)
    if (c.setting->element == element) return c.widget;
  return nullptr;
}

void TFParGen::Set_Lang() {
  // Fixed text indices cover the title, the description and the two buttons. Groups and settings
  // with a negative caption index keep their schema caption.
  setWindowTitle(q(texts_[37]));
  L_SW_Desc->setText(q(texts_[38]));
  for (auto& [g, box] : groups_) {
    if (g.captionText >= 0) box->setTitle(q(texts_[g.captionText]));
    box->collapseButton()->setToolTip(q(texts_[703]));
    box->expandButton()->setToolTip(q(texts_[704]));
  }
  for (const Control& c : controls_) {
    const ParGenSetting& s = *c.setting;
    if (s.captionText >= 0) {
      if (auto* cb = qobject_cast<QCheckBox*>(c.widget))
        cb->setText(q(texts_[s.captionText]));
      else if (auto* label = qobject_cast<QLabel*>(c.lead))
        label->setText(q(texts_[s.captionText]));
    }
    // Items are renamed only up to the shorter of the text list and the combo's item count; any
    // extra items keep their schema text.
    if (auto* combo = qobject_cast<QComboBox*>(c.widget))
      for (std::size_t i = 0; i < s.itemTexts.size() && static_cast<int>(i) < combo->count(); ++i)
        combo->setItemText(static_cast<int>(i), q(texts_[s.itemTexts[i]]));
  }
  Btn_OK->setText(q(texts_[55]));
  Btn_Cancel->setText(q(texts_[56]));
}

void TFParGen::FormShow() {
  // While set, the change handlers neither mark the dialog changed nor re-lay it out once per
  // control.
  loading_ = true;
  // A file that is not XML opens with the defaults; say so before OK replaces it.
  if (auto r = settings_.load(file_); !r.ok)
    messages().error(this, q(r.message));
  else if (!r.message.empty())
    messages().information(this, q(r.message));
  for (const Control& c : controls_) {
    const std::string& v = settings_.value(c.setting->element);
    if (auto* edit = qobject_cast<QLineEdit*>(c.widget)) {
      edit->setText(q(v));
      edit->setCursorPosition(0);
    } else if (auto* combo = qobject_cast<QComboBox*>(c.widget)) {
      // Lists take their position from settings_.index, not from the stored text.
      combo->setCurrentIndex(settings_.index(c.setting->element));
    } else if (auto* cb = qobject_cast<QCheckBox*>(c.widget)) {
      // A flag is ticked only for the value "1"; any other value, including an empty one, leaves
      // it unticked.
      cb->setChecked(v == "1");
    }
  }
  RePosition_Objects();
  Move_GroupBoxs();
  loading_ = false;
  Is_Change = false;  // last: filling the controls fired their change events
}

ParGenSettings TFParGen::settingsFromControls() const {
  // A fresh object of the same type that holds only what the controls show. Lists are stored as
  // their index in decimal and flags as "1" or "0".
  ParGenSettings s(type_);
  for (const Control& c : controls_) {
    const std::string& element = c.setting->element;
    if (auto* edit = qobject_cast<QLineEdit*>(c.widget))
      s.setValue(element, edit->text().toStdString());
    else if (auto* combo = qobject_cast<QComboBox*>(c.widget))
      s.setValue(element, std::to_string(combo->currentIndex()));
    else if (auto* cb = qobject_cast<QCheckBox*>(c.widget))
      s.setValue(element, cb->isChecked() ? "1" : "0");
  }
  return s;
}

// Types 7 and 9: the device kind decides which controls are shown.
void TFParGen::RePosition_Objects() {
  // Without a device kind in the schema, every control keeps the visibility it was built with.
  if (!settings_.schema().hasDeviceKind) return;
  // The list's current choice is written into settings_ first, so isShown judges by the kind now
  // chosen rather than the one loaded.
  if (auto* kind = qobject_cast<QComboBox*>(controlOf("Device_Type")))
    settings_.setValue("Device_Type", std::to_string(kind->currentIndex()));
  for (const Control& c : controls_) {
    const bool shown = settings_.isShown(*c.setting);
    c.widget->setVisible(shown);
    // A label follows the visibility of its control.
    if (c.lead) c.lead->setVisible(shown);
  }
}

void TFParGen::Move_GroupBoxs() {
  // Inner layouts first, so every box reports the height of what it shows now.
  for (auto& [g, box] : groups_) {
    // The grid inside each box and the box's own layout are both rebuilt, with the content first.
    for (QLayout* l : {box->content()->layout(), box->layout()}) {
      l->invalidate();
      l->activate();
    }
  }
  QLayout* boxes = boxesWidget_->layout();
  boxes->invalidate();
  boxes->activate();
  // This is the height of all boxes as they are now, folded or unfolded.
  const int content = boxes->totalSizeHint().height();
  // Title, buttons, margins and spacing around the group boxes.
  const QMargins m = layout()->contentsMargins();
  const int chrome = m.top() + m.bottom() + 2 * layout()->spacing() + titlePanel_->sizeHint().height() +
                     buttonPanel_->sizeHint().height();
  // As high as the content, unless the screen is smaller: then the boxes scroll.
  const int room = screenRoom(this).height() - chrome;
  // Never lower than one folded box. Example: content of 900 with room for 700 gives a 700-pixel
  // area and a vertical bar; content of 400 gives 400 and no bar.
  const int shown = std::max(CollapsibleGroupBox::kCollapsedHeight, std::min(content, room));
  scroll_->setFixedHeight(shown);
  scroll_->setVerticalScrollBarPolicy(shown < content ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  layout()->invalidate();
  layout()->activate();
  // The width is constant, and the height is the chrome plus the scroll area, so the user cannot
  // resize the window.
  setFixedSize(kWidth, chrome + shown);
}

void TFParGen::On_Change() {
  // loading_ keeps FormShow's own filling of the controls from counting as a user change.
  if (!loading_) Is_Change = true;
}

bool TFParGen::Controllo_Dati() {
  // settings_ is replaced by the control values before the check, so a following save writes
  // exactly what passed.
  settings_ = settingsFromControls();
  auto err = settings_.Controllo_Dati(texts_);
  if (!err) return true;
  // The field at fault is in view and focused when the box appears: a folded
  // group box unfolds first.
  if (const ParGenSetting* s = settings_.schema().setting(err->element)) {
    // Unfolding emits expandedChanged, which also drops the group from the folded set and resizes
    // the window.
    for (auto& [g, box] : groups_)
      if (g.name == s->group && !box->isExpanded()) box->setExpanded(true);
  }
  // isVisibleTo skips a control hidden for the current device kind; the message still appears, but
  // no field takes focus.
  if (QWidget* w = controlOf(err->element); w && w->isVisibleTo(this)) {
    scroll_->ensureWidgetVisible(w);
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  }
  messages().error(this, q(err->message));
  return false;
}

void TFParGen::Btn_OKClick() {
  // When a check fails, the dialog stays open with its message shown.
  if (!Controllo_Dati()) return;
  // When the save fails, the dialog stays open, so the user can try again or cancel.
  IoResult r = settings_.save(file_);
  if (!r) {
    messages().error(this, q(r.message));
    return;
  }
  accept();
}

void TFParGen::Btn_CancelClick() {
  // With nothing changed, Cancel closes at once. Otherwise the question defaults to No, and
  // answering No keeps the dialog open.
  if (Is_Change && !messages().question(this, q(texts_[57]), Answer::No)) return;
  // The base reject is called directly, because this class's reject override calls back into this
  // method.
  QDialog::reject();
}

// Escape and the window's close button ask like Cancel, so typed settings
// are never dropped without the question.
void TFParGen::reject() { Btn_CancelClick(); }

void TFParGen::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) {
    // Spontaneous shows from the window system do not reload; showings by the program, such as
    // exec, load the file afresh.
    FormShow();
    // A window whose top edge is above the screen comes down to it.
    if (frameGeometry().top() < 0) move(x(), 0);
  }
  QDialog::showEvent(e);
}

bool TFParGen::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == QStringLiteral(".")) {
    moveAlongAddresses(qobject_cast<QWidget*>(watched));
    return true;  // the dot is never typed into an address byte
  }
  return QDialog::eventFilter(watched, e);
}

void TFParGen::moveAlongAddresses(QWidget* from) {
  // The last field of the chain has no next field, so a dot typed there is swallowed and moves
  // nothing.
  for (std::size_t i = 0; i + 1 < addressChain_.size(); ++i) {
    if (addressChain_[i] != from) continue;
    QWidget* next = addressChain_[i + 1];
    // Focus stays where it is when the next field is hidden or disabled.
    if (next->isVisible() && next->isEnabled()) next->setFocus(Qt::TabFocusReason);
    return;
  }
}

bool showParGenDialog(QWidget* parent, ProductType type, const TextTable& texts,
                      const std::filesystem::path& parGenFile) {
  // Each call builds a fresh dialog; only the set of folded groups carries over between calls.
  TFParGen dialog(type, texts, parent);
  dialog.setParGenFile(parGenFile);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tessaro
