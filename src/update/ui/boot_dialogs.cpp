/*
 * Builds the widgets and handlers of the four update dialogs. `TFBootCAN`, `TFBootSer` and
 * `TFBootTCP` add their device widgets to the wizard's `page1_` list, call `Set_Lang` and hide
 * `page2_`, so only page 1 shows until the wizard switches pages. Page 1 collects a COM port or an
 * IPv4 address, `acceptPage1` checks it before page 2, and `Btn_UpdateClick` turns the choices
 * into an `UpdaterStart` for `startUpdater`, with NetLoader XML on the Ethernet paths. `IpEdits`
 * spreads one address over four line edits. `TFBootTCP` ties `pingOk_` to the address last pinged,
 * and `TFBoot` keeps its option choices in one process-wide `BootOptionsMemory`.
 */
#include "update/ui/boot_dialogs.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

#include "uikit/messages.hpp"
#include "update/ip_address.hpp"
#include "update/netloader.hpp"

namespace tessaro {

namespace {

// Sets the Qt object name and returns the same pointer with its own type, so a widget can be
// created, named and assigned in one expression.
template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// The refresh button of a port list: 26 by 26 with the style's reload icon, and not auto-default,
// so getting focus never makes it the dialog's default button.
QPushButton* comListButton(QWidget* parent) {
  auto* b = named(new QPushButton(parent), "Btn_COM_List");
  b->setIcon(parent->style()->standardIcon(QStyle::SP_BrowserReload));
  b->setAutoDefault(false);
  b->setFixedSize(26, 26);
  return b;
}

// Passed as `between` to `runPing`, so the dialog repaints and handles input between echo
// attempts.
void processEvents() { QCoreApplication::processEvents(); }

// A port list that can be typed into too: a port it does not list (a
// pseudo-terminal, a link under /dev/serial/by-id) is taken as typed.
QComboBox* portList(QWidget* parent) {
  // NoInsert keeps typed text out of the list; `typedPort` reads it from `currentText` instead.
  auto* list = named(new QComboBox(parent), "CB_Com");
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  return list;
}

// The port chosen or typed, without blanks around it.
std::string typedPort(const QComboBox* list) { return list->currentText().trimmed().toStdString(); }

// No port is `noPort` (the dialog's own text); a port the updater's command
// line could not carry is refused with the reason.
bool acceptPort(QWidget* parent, const QComboBox* list, const QString& noPort) {
  // Checks in order: nothing typed gives the caller's `noPort` text, then any reason `portProblem`
  // reports is shown; either case keeps the dialog on page 1.
  const std::string port = typedPort(list);
  if (port.empty()) {
    messages().error(parent, noPort);
    return false;
  }
  if (auto problem = portProblem(port)) {
    messages().error(parent, qs(*problem));
    return false;
  }
  return true;
}

// The HD code in `TFBootTCP`'s address label.
QString addressLabelCode(ProductType type) {
  // A product without info (null) or without `tcpLabelShowsHdCode` falls back to the fixed code.
  const ProductInfo* p = productInfo(type);
  if (p && p->tcpLabelShowsHdCode) return QString::fromLatin1(p->hdCode);
  return QStringLiteral("HD40802");
}

}  // namespace

// Without a `listComPorts` collaborator the list stays empty and index -1 blanks the editable
// text, so `acceptPort` then reports no port.
void update_ComPort(QComboBox* list, const UpdateDialogContext& ctx) {
  list->clear();
  if (ctx.listComPorts) {
    for (const std::string& port : ctx.listComPorts()) list->addItem(qs(port));
  }
  list->setCurrentIndex(list->count() > 0 ? 0 : -1);
}

// ---- TFBootCAN -------------------------------------------------------------

TFBootCAN::TFBootCAN(UpdateDialogContext ctx, QWidget* parent) : BootWizardDialog(std::move(ctx), parent) {
  // Order matters: widgets are created and added to `page1_` first, `Set_Lang` fills every
  // caption, and only then is page 2 hidden.
  setObjectName("FBootCAN");
  L_COM_List = named(new QLabel(this), "L_COM_List");
  CB_Com = portList(this);
  Btn_COM_List = comListButton(this);
  L_Baud = named(new QLabel(this), "L_Baud");
  CB_CAN_Search = named(new QComboBox(this), "CB_CAN_Search");
  placeAt(L_COM_List, 16, 75, 318);
  placeAt(CB_Com, 36, 97, 150);
  placeAt(Btn_COM_List, 191, 94);
  placeAt(L_Baud, 16, 136, 318);
  placeAt(CB_CAN_Search, 36, 158, 150);
  page1_ += QList<QWidget*>{L_COM_List, CB_Com, Btn_COM_List, L_Baud, CB_CAN_Search};
  // The refresh button replaces the list, so a port the user typed is dropped in favour of the
  // first listed one.
  connect(Btn_COM_List, &QPushButton::clicked, this, [this] { update_ComPort(CB_Com, ctx_); });
  Set_Lang();
  for (QWidget* w : page2_) w->hide();
}

void TFBootCAN::Set_Lang() {
  // Texts 163 to 188 belong to this dialog; calling it again clears and refills the search list,
  // which resets the choice to its first entry.
  setWindowTitle(ctx_.qtext(163));
  L_SW_Desc->setText(ctx_.qtext(164));
  Btn_COM_List->setToolTip(ctx_.qtext(165));
  L_COM_List->setText(ctx_.qtext(166));
  L_Baud->setText(ctx_.qtext(167));
  CB_CAN_Search->clear();
  // Twelve entries (168 to 179); the chosen index goes to `bootCanStart` unchanged, so this order
  // must match what that function expects.
  for (int i = 168; i <= 179; ++i) CB_CAN_Search->addItem(ctx_.qtext(i));
  CB_CAN_Search->setCurrentIndex(0);
  // Label 180 and the four option captions 181 to 184 (`first` plus 0 to 3), then Cancel 185, Next
  // 186, Execute 187.
  setOptionTexts(180, 181, 185, 186, 187);
}

void TFBootCAN::preparePage1() { update_ComPort(CB_Com, ctx_); }

bool TFBootCAN::acceptPage1() { return acceptPort(this, CB_Com, ctx_.qtext(188)); }

void TFBootCAN::Btn_UpdateClick() {
  // No NetLoader XML on the CAN path; if `bootCanStart` gives no start, `startUpdater` returns
  // without doing anything.
  startUpdater(
      this, ctx_,
      bootCanStart(ctx_.type, ctx_.folders(), typedPort(CB_Com), CB_CAN_Search->currentIndex(), chosenOptions()),
      std::nullopt);
}

// ---- TFBootSer -------------------------------------------------------------

TFBootSer::TFBootSer(UpdateDialogContext ctx, QWidget* parent) : BootWizardDialog(std::move(ctx), parent) {
  setObjectName("FBootSer");
  // Step 1 sits at left 16 and steps 2 to 5 are indented to 36; width 334 minus left keeps every
  // right edge at 334 (16 gives 318, 36 gives 298).
  const char* names[] = {"L_Steps1", "L_Steps2", "L_Steps3", "L_Steps4", "L_Steps5"};
  const int lefts[] = {16, 36, 36, 36, 36};
  // The fifth step (top 176) sits below the port list at 151, so it reads as the step after
  // choosing the port.
  const int tops[] = {75, 93, 112, 131, 176};
  for (int i = 0; i < 5; ++i) {
    L_Steps[i] = named(new QLabel(this), names[i]);
    placeAt(L_Steps[i], lefts[i], tops[i], 334 - lefts[i]);
    page1_ += L_Steps[i];
  }
  CB_Com = portList(this);
  Btn_COM_List = comListButton(this);
  placeAt(CB_Com, 54, 151, 150);
  placeAt(Btn_COM_List, 209, 148);
  page1_ += QList<QWidget*>{CB_Com, Btn_COM_List};
  connect(Btn_COM_List, &QPushButton::clicked, this, [this] { update_ComPort(CB_Com, ctx_); });
  Set_Lang();
  for (QWidget* w : page2_) w->hide();
}

void TFBootSer::Set_Lang() {
  setWindowTitle(ctx_.qtext(686));
  L_SW_Desc->setText(ctx_.qtext(687));
  // Texts 688 to 692, one per step.
  for (int i = 0; i < 5; ++i) L_Steps[i]->setText(ctx_.qtext(688 + i));
  Btn_COM_List->setToolTip(ctx_.qtext(693));
  // Label 694, options 695 to 698, Cancel 699, Next 700, Execute 701; text 702 is the no-port
  // message.
  setOptionTexts(694, 695, 699, 700, 701);
}

void TFBootSer::preparePage1() { update_ComPort(CB_Com, ctx_); }

bool TFBootSer::acceptPage1() { return acceptPort(this, CB_Com, ctx_.qtext(702)); }

void TFBootSer::Btn_UpdateClick() {
  startUpdater(this, ctx_, bootSerStart(ctx_.type, ctx_.folders(), typedPort(CB_Com), chosenOptions()), std::nullopt);
}

// ---- IpEdits ---------------------------------------------------------------

IpEdits::IpEdits(QWidget* parent, int top, const std::array<int, 4>& lefts) : QObject(parent) {
  // The edits and dots are children of `parent`, which owns and lays them out; `IpEdits` is a
  // QObject child of the same parent, so it lives as long as they do.
  const char* names[] = {"E_IP1", "E_IP2", "E_IP3", "E_IP4"};
  for (int i = 0; i < 4; ++i) {
    edits[i] = named(new QLineEdit(parent), names[i]);
    edits[i]->setMaxLength(3);
    edits[i]->setAlignment(Qt::AlignCenter);
    // Each edit is 40 wide and the lefts are 56 apart, e.g. 35, 91: the first edit ends at 75, its
    // dot covers 79 to 87 and the next edit starts at 91.
    edits[i]->setGeometry(lefts[i], top, 40, 23);
    edits[i]->installEventFilter(this);
    if (i < 3) {
      auto* dot = new QLabel(QStringLiteral("."), parent);
      dot->setGeometry(lefts[i] + 44, top + 4, 8, 16);
    }
  }
}

// Joins the raw texts with no check, so empty fields give strings like "192..1.1"; consumers such
// as `runPing` and `addressFromFields` decide validity.
std::string IpEdits::address() const {
  return (edits[0]->text() + "." + edits[1]->text() + "." + edits[2]->text() + "." + edits[3]->text()).toStdString();
}

void IpEdits::setAddress(const std::string& ip) {
  // Only a value `Valid_IP` accepts is shown, each field rewritten as the number it parsed; a
  // stored address that does not parse leaves the edits untouched.
  auto f = Valid_IP(ip);
  if (!f) return;
  for (int i = 0; i < 4; ++i) edits[i]->setText(QString::number((*f)[i]));
}

bool IpEdits::eventFilter(QObject* watched, QEvent* event) {
  // A "." typed in one of the first three edits moves focus to the next one and selects its text,
  // so the next digits replace it.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
    for (int i = 0; i < 4; ++i) {
      if (watched != edits[i]) continue;
      if (i < 3) {
        edits[i + 1]->setFocus(Qt::TabFocusReason);
        edits[i + 1]->selectAll();
      } else {
        // In the fourth edit a synthetic Tab moves focus on out of the group; its text is empty,
        // not ".", so passing through this filter again does not loop.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(edits[i], &tab);
      }
      return true;  // the dot itself is never inserted
    }
  }
  return QObject::eventFilter(watched, event);
}

// ---- TFBootTCP -------------------------------------------------------------

TFBootTCP::TFBootTCP(UpdateDialogContext ctx, QWidget* parent) : BootWizardDialog(std::move(ctx), parent) {
  setObjectName("FBootTCP");
  L_IP_Address = named(new QLabel(this), "L_IP_Address");
  placeAt(L_IP_Address, 16, 75, 318);
  // Same geometry rule as in `IpEdits`: lefts 56 apart at top 97.
  ip = new IpEdits(this, 97, {35, 91, 147, 203});
  L_Ping = named(new QLabel(this), "L_Ping");
  placeAt(L_Ping, 16, 136, 318);
  Btn_Ping = named(new QPushButton(this), "Btn_Ping");
  Btn_Ping->setAutoDefault(false);
  placeAt(Btn_Ping, 35, 155, 100);
  LPing = named(new QLabel(this), "LPing");
  placeAt(LPing, 151, 163, 183);
  page1_ += QList<QWidget*>{L_IP_Address, L_Ping, Btn_Ping, LPing};
  for (QLineEdit* e : ip->edits) {
    page1_ += e;
    // A successful ping is for the address it pinged.
    connect(e, &QLineEdit::textEdited, this, [this] {
      pingOk_ = false;
      LPing->clear();
    });
  }
  // The dot labels have no object name; they are found among the dialog's children by their "."
  // text so that they hide and show with page 1.
  for (QObject* o : children()) {
    auto* dot = qobject_cast<QLabel*>(o);
    if (dot && dot->text() == QStringLiteral(".")) page1_ += dot;
  }
  connect(Btn_Ping, &QPushButton::clicked, this, &TFBootTCP::LbButton1Click);
  Set_Lang();
  for (QWidget* w : page2_) w->hide();
}

void TFBootTCP::Set_Lang() {
  setWindowTitle(ctx_.qtext(302));
  L_Ping->setText(ctx_.qtext(304));
  Btn_Ping->setText(ctx_.qtext(305));
  // Label 308, options 309 to 312, Cancel 306, Next 307, Execute 313.
  setOptionTexts(308, 309, 306, 307, 313);
  L_IP_Address->setText(ctx_.qtext(303) + addressLabelCode(ctx_.type));
}

void TFBootTCP::preparePage1() {
  // The address label, the last address and a cleared ping result are renewed every time page 1 is
  // opened through `FormShow`.
  L_IP_Address->setText(ctx_.qtext(303) + addressLabelCode(ctx_.type));
  if (ctx_.lastIpAddress) ip->setAddress(ctx_.lastIpAddress());
  pingOk_ = false;
  LPing->clear();
}

void TFBootTCP::LbButton1Click() {
  // `runPing` processes events while it runs; the disabled button plus this guard keep a second
  // ping from nesting inside the first.
  if (!Btn_Ping->isEnabled()) return;
  pingOk_ = false;
  LPing->clear();
  Btn_Ping->setEnabled(false);
  PingOutcome out;
  // With no echo collaborator nothing can be pinged, which is reported as an error rather than as
  // not found.
  if (ctx_.echo) {
    out = runPing(ip->address(), ctx_.echo, ctx_.clock, kPingCheckRules, processEvents);
  } else {
    out.verdict = PingVerdict::Error;
  }
  Btn_Ping->setEnabled(true);
  pingOk_ = out.verdict == PingVerdict::Found;
  // Found shows text 314 in green; NotFound 315 and Error 316 in red, with the error reason as
  // tooltip.
  const int text = pingOk_ ? 314 : out.verdict == PingVerdict::NotFound ? 315 : 316;
  LPing->setStyleSheet(pingOk_ ? QStringLiteral("color: #008000;") : QStringLiteral("color: #ff0000;"));
  LPing->setText(ctx_.qtext(text));
  LPing->setToolTip(qs(out.error));
}

bool TFBootTCP::acceptPage1() {
  // Both a successful ping and a parsable address are needed; either failure shows the same text
  // 317. The accepted address is stored for the next time.
  auto address = addressFromFields({ip->edits[0]->text().toStdString(), ip->edits[1]->text().toStdString(),
                                    ip->edits[2]->text().toStdString(), ip->edits[3]->text().toStdString()});
  if (!pingOk_ || !address) {
    messages().error(this, ctx_.qtext(317));
    return false;
  }
  if (ctx_.setLastIpAddress) ctx_.setLastIpAddress(*address);
  return true;
}

void TFBootTCP::Btn_UpdateClick() {
  // Re-parsed from the fields because the address is not kept once page 1 was accepted; an
  // unparsable one ends the click silently.
  auto address = addressFromFields({ip->edits[0]->text().toStdString(), ip->edits[1]->text().toStdString(),
                                    ip->edits[2]->text().toStdString(), ip->edits[3]->text().toStdString()});
  if (!address) return;
  const UpdateFolders folders = ctx_.folders();
  const UpdateOptions options = chosenOptions();
  auto start = bootTcpStart(ctx_.type, folders, *address, options);
  std::optional<std::string> xml;
  // XML is built only when `bootTcpStart` chose NetLoader; otherwise `startUpdater` runs the TCP
  // updater directly with no XML.
  if (start && start->netLoader) xml = netLoaderXml(ctx_.type, folders, *address, options, NetLoaderWriter::BootTCP);
  startUpdater(this, ctx_, start, xml);
}

// ---- TFBoot ----------------------------------------------------------------

BootOptionsMemory& bootOptionsMemory() {
  // A function-local static: created on first use and shared by every `TFBoot` for the rest of the
  // process.
  static BootOptionsMemory memory;
  return memory;
}

TFBoot::TFBoot(UpdateDialogContext ctx, QWidget* parent) : QDialog(parent), ctx_(std::move(ctx)) {
  setObjectName("FBoot");
  // Each group lives in its own 449-wide frame of fixed height; `FormShow` stacks the frames it
  // needs one under another.
  auto panel = [this](const char* name, int height) {
    auto* p = named(new QFrame(this), name);
    p->resize(449, height);
    return p;
  };
  P_Title = panel("P_Title", 64);
  P_Serial = panel("P_Serial", 72);
  P_IP_Address = panel("P_IP_Address", 72);
  P_Eth_Search = panel("P_Eth_Search", 150);
  P_Options = panel("P_Options", 88);
  P_Button = panel("P_Button", 44);

  L_SW_Code = named(new QLabel(ctx_.swCode, P_Title), "L_SW_Code");
  QFont bold = L_SW_Code->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 4);
  L_SW_Code->setFont(bold);
  placeAt(L_SW_Code, 16, 10, 417);
  L_SW_Desc = named(new QLabel(P_Title), "L_SW_Desc");
  placeAt(L_SW_Desc, 16, 42, 417);

  L_COM_Port = named(new QLabel(P_Serial), "L_COM_Port");
  placeAt(L_COM_Port, 16, 8, 417);
  CB_COM_Port = named(new QComboBox(P_Serial), "CB_COM_Port");
  placeAt(CB_COM_Port, 16, 32, 250);
  Btn_COM_List = comListButton(P_Serial);
  placeAt(Btn_COM_List, 272, 30);
  connect(Btn_COM_List, &QPushButton::clicked, this, [this] { update_ComPort(CB_COM_Port, ctx_); });

  L_IP_Address = named(new QLabel(P_IP_Address), "L_IP_Address");
  placeAt(L_IP_Address, 16, 8, 417);
  ip = new IpEdits(P_IP_Address, 32, {16, 72, 128, 184});

  L_Update_Option = named(new QLabel(P_Options), "L_Update_Option");
  placeAt(L_Update_Option, 16, 8, 417);
  CB_Update_Options = named(new QComboBox(P_Options), "CB_Update_Options");
  placeAt(CB_Update_Options, 16, 32, 250);
  CB_Update_Option_Read_Back = named(new QCheckBox(P_Options), "CB_Update_Option_Read_Back");
  placeAt(CB_Update_Option_Read_Back, 16, 62, 417);

  Btn_Cancel = named(new QPushButton(P_Button), "Btn_Cancel");
  Btn_Update = named(new QPushButton(P_Button), "Btn_Update");
  for (QPushButton* b : {Btn_Cancel, Btn_Update}) b->setAutoDefault(false);
  placeAt(Btn_Cancel, 16, 10, 110);
  placeAt(Btn_Update, 183, 10, 250);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
  // Runs with the default form type Usb; `FormShow` runs it again once `setFormType` has chosen
  // the form.
  Set_Lang();
}

void TFBoot::Set_Lang() {
  const bool usb = formType_ == Usb;
  // USB uses title and description 784/785, Ethernet 782/783.
  setWindowTitle(ctx_.qtext(usb ? 784 : 782));
  L_SW_Desc->setText(ctx_.qtext(usb ? 785 : 783));
  L_COM_Port->setText(ctx_.qtext(806));
  Btn_COM_List->setToolTip(ctx_.qtext(808));
  L_IP_Address->setText(ctx_.qtext(786));
  for (int i = 0; i < 4; ++i) ip->edits[i]->setToolTip(ctx_.qtext(801 + i));
  L_Update_Option->setText(ctx_.qtext(794));
  CB_Update_Options->clear();
  for (int i = 795; i <= 797; ++i) CB_Update_Options->addItem(ctx_.qtext(i));
  // Resets the option to the first entry; `FormShow` then restores the remembered one.
  CB_Update_Options->setCurrentIndex(0);
  CB_Update_Option_Read_Back->setText(ctx_.qtext(798));
  Btn_Cancel->setText(ctx_.qtext(799));
  Btn_Update->setText(ctx_.qtext(800));
  CB_Update_Options->setToolTip(ctx_.qtext(812));
  CB_Update_Option_Read_Back->setToolTip(ctx_.qtext(813));
  Btn_Cancel->setToolTip(ctx_.qtext(814));
  Btn_Update->setToolTip(ctx_.qtext(815));
}

void TFBoot::showEvent(QShowEvent* e) {
  // Only a show requested by the program refills the form; a spontaneous one, such as restoring a
  // minimised window, leaves the user's input as it is.
  if (!e->spontaneous()) FormShow();
  QDialog::showEvent(e);
}

void TFBoot::FormShow() {
  Set_Lang();
  L_SW_Code->setText(ctx_.swCode);
  for (QFrame* p : {P_Serial, P_IP_Address, P_Eth_Search, P_Options}) p->hide();
  QFrame* device = formType_ == Usb ? P_Serial : P_IP_Address;
  int top = 0;
  // Frames are placed top to bottom by adding heights: title 64, device 72 (serial or IP), options
  // 88, buttons 44, so either form is 449 by 268.
  for (QFrame* p : {P_Title, device, P_Options, P_Button}) {
    p->move(0, top);
    p->show();
    top += p->height();
  }
  setFixedSize(449, top);
  const BootOptionsMemory& m = bootOptionsMemory();
  // The choices made at the last Execute come back, overriding the defaults `Set_Lang` just set.
  CB_Update_Options->setCurrentIndex(m.entry);
  CB_Update_Option_Read_Back->setChecked(m.readBack);
  if (formType_ == Usb) {
    update_ComPort(CB_COM_Port, ctx_);
    CB_COM_Port->setFocus();
  } else {
    if (ctx_.lastIpAddress) ip->setAddress(ctx_.lastIpAddress());
    ip->edits[0]->setFocus();
  }
}

void TFBoot::Btn_UpdateClick() {
  BootOptionsMemory& m = bootOptionsMemory();
  // Saved before anything is started, so the choices are kept even when the start then fails.
  m.entry = CB_Update_Options->currentIndex();
  m.readBack = CB_Update_Option_Read_Back->isChecked();
  const UpdateFolders folders = ctx_.folders();

  if (formType_ == Usb) {
    startUpdater(this, ctx_,
                 bootUsbStart(ctx_.type, folders, CB_COM_Port->currentText().toStdString(),
                              optionsFromEntry(m.entry, m.readBack)),
                 std::nullopt);
    return;
  }

  // `Send_Ping`, then NetLoader.
  PingOutcome out;
  if (ctx_.echo) {
    Btn_Update->setEnabled(false);  // events run while pinging; no second Execute meanwhile
    out = runPing(ip->address(), ctx_.echo, ctx_.clock, kSendPingRules, processEvents);
    Btn_Update->setEnabled(true);
  } else {
    out.verdict = PingVerdict::Error;
  }
  // NotFound warns with text 816; Error, including no echo collaborator or an address that is not
  // IPv4, shows text 817 as an error. Both keep the dialog open.
  if (out.verdict == PingVerdict::NotFound) {
    messages().warning(this, ctx_.qtext(816));
    return;
  }
  if (out.verdict == PingVerdict::Error) {
    messages().error(this, ctx_.qtext(817));
    return;
  }
  // Reached only after a Found verdict, which `runPing` gives only for an IPv4 address; `formatIp`
  // writes the parsed fields back as one address.
  const std::string address = formatIp(*Valid_IP(ip->address()));
  // No entry chosen writes both operations, like "Firmware + Configuration".
  const UpdateOptions options = optionsFromEntry(m.entry, m.readBack).value_or(*optionsFromEntry(0, m.readBack));
  auto start = bootEthernetStart(ctx_.type, folders);
  std::optional<std::string> xml;
  // Without a start no XML is built, and `startUpdater` then returns without showing anything.
  if (start) xml = netLoaderXml(ctx_.type, folders, address, options, NetLoaderWriter::BootEthernet);
  startUpdater(this, ctx_, start, xml);
}

}  // namespace tessaro
