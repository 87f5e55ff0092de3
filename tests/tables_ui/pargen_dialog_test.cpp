/*
 * Drives the settings dialog TFParGen through its named child controls as a user would, then
 * checks what reaches ParGen.xml in a per-test temporary directory, which messages were raised and
 * how the dialog lays itself out. Each test builds a dialog for a product type and a text table,
 * points it at the file and shows it, which loads the file; OK or Cancel then ends the round.
 * Messages land in a RecordingMessages sink whose queued answers reply to each question. The later
 * tests hold every type's controls, captions and group titles against the schema and against fixed
 * lists.
 */
#include "tables/ui/pargen_dialog.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <map>
#include <set>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;

namespace {

// Each test gets its own fixture, so the directory starts without ParGen.xml. SetUp routes every
// message to the recorder, and TearDown clears that route before the recorder is destroyed.
class ParGenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { setMessages(&recorder); }
  void TearDown() override { setMessages(nullptr); }

  std::filesystem::path file() const { return dir.path() / "ParGen.xml"; }

  // A dialog for `type` on the test's file, shown (which loads the file).
  std::unique_ptr<TFParGen> open(ProductType type) { return open(type, texts); }
  // The file must be set before show, because showing is what loads it. The exposure wait is an
  // EXPECT, so a window that never appears is reported while the dialog is still returned.
  std::unique_ptr<TFParGen> open(ProductType type, const TextTable& t) {
    auto d = std::make_unique<TFParGen>(type, t);
    d->setParGenFile(file());
    d->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    return d;
  }

  // Looks a child up by object name and reports a missing one as a failure that names it.
  template <class W>
  static W* child(QWidget* d, const char* name) {
    W* w = d->findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Selecting all and pressing Delete before typing replaces the whole text through key events, as
  // a user would. An empty text just leaves the edit cleared.
  static void type(QWidget* d, const char* edit, const QString& text) {
    QLineEdit* e = child<QLineEdit>(d, edit);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
  }
  // Sets the index directly; the combo box still emits its change signals, which the later tests
  // rely on to relayout the dialog and mark it changed.
  static void choose(QWidget* d, const char* list, int index) { child<QComboBox>(d, list)->setCurrentIndex(index); }
  static void click(QWidget* d, const char* button) {
    QAbstractButton* b = child<QAbstractButton>(d, button);
    // A check box answers on its box and caption, at its left.
    const QPoint at = qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
    QTest::mouseClick(b, Qt::LeftButton, {}, at);
  }
  // An absent file reads as "<missing>", which no file in these tests contains, so an unwritten
  // file never matches expected bytes.
  std::string fileBytes() const { return readFileBytes(file()).value_or("<missing>"); }
  // Keeps only Error entries, so questions and information boxes in the log do not count toward
  // the error totals.
  QStringList errors() const {
    QStringList out;
    for (const auto& e : recorder.log)
      if (e.kind == RecordingMessages::Entry::Error) out << e.text;
    return out;
  }

  TempDir dir;
  TextTable texts;
  RecordingMessages recorder;
};

TEST_F(ParGenDialogTest, Type5TypedValuesAreSavedByteForByte) {
  auto d = open(5);
  type(d.get(), "E_TO_J1939", "0x10");
  choose(d.get(), "CB_Baud_J1939", 3);
  click(d.get(), "CB_En_Peer_J1939");
  type(d.get(), "E_J1939_DevID", " 0x20");
  choose(d.get(), "CB_Baud_Modbus_Master", 4);
  choose(d.get(), "CB_StopBit_Modbus_Master", 1);
  type(d.get(), "E_TO_Modbus_Master", "500");
  type(d.get(), "E_CD_Modbus_Master", "");
  QTest::keyClicks(child<QLineEdit>(d.get(), "E_CD_Modbus_Master"), "25");
  click(d.get(), "Btn_OK");

  EXPECT_TRUE(errors().isEmpty()) << errors().join("|").toStdString();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_FALSE(d->isVisible());
  // Elements come out in the dialog's own order, not the order of the edits, with the untouched
  // parity written as 0. Values keep the exact typed text, such as "0x10" and " 0x20" with its
  // leading space, and a comment follows the root element.
  EXPECT_EQ(fileBytes(),
            "<Par_Gen><J1939_BAUDRATE>3</J1939_BAUDRATE><J1939_TIMEOUT>0x10</J1939_TIMEOUT>"
            "<J1939_PEER_TO_PEER>1</J1939_PEER_TO_PEER><J1939_Device_ID> 0x20</J1939_Device_ID>"
            "<MODBUS_MASTER_BAUDRATE>4</MODBUS_MASTER_BAUDRATE><MODBUS_MASTER_PARITY>0</MODBUS_MASTER_PARITY>"
            "<MODBUS_MASTER_STOPBITS>1</MODBUS_MASTER_STOPBITS><MODBUS_MASTER_TimeOut>500</MODBUS_MASTER_TimeOut>"
            "<MODBUS_MASTER_CyclicDelay>25</MODBUS_MASTER_CyclicDelay></Par_Gen><!--SW_VERSION = 1.402-->");
}

TEST_F(ParGenDialogTest, LoadingFillsTheControlsAndMissingElementsTakeDefaults) {
  ASSERT_TRUE(writeFileAtomic(file(), std::string("<Par_Gen><J1939_BAUDRATE>2</J1939_BAUDRATE>"
                                                  "<J1939_PEER_TO_PEER>1</J1939_PEER_TO_PEER>"
                                                  "<MODBUS_MASTER_TimeOut>abc</MODBUS_MASTER_TimeOut></Par_Gen>")));
  auto d = open(5);
  // Index 2 of the baud list shows "50K". The non-numeric "abc" still reaches its edit, and the
  // settings absent from the file show their defaults.
  EXPECT_EQ(child<QComboBox>(d.get(), "CB_Baud_J1939")->currentText(), "50K");
  EXPECT_TRUE(child<QCheckBox>(d.get(), "CB_En_Peer_J1939")->isChecked());
  EXPECT_EQ(child<QLineEdit>(d.get(), "E_TO_Modbus_Master")->text(), "abc");
  EXPECT_EQ(child<QLineEdit>(d.get(), "E_CD_Modbus_Master")->text(), "100");
  EXPECT_EQ(child<QComboBox>(d.get(), "CB_Baud_Modbus_Master")->currentText(), "115200");
  // Filling the controls from the file is not an edit, so Cancel would close without asking.
  EXPECT_FALSE(d->isChanged());
}

TEST_F(ParGenDialogTest, UnreadableFileIsReportedAndOpensWithDefaults) {
  // The file breaks off inside a closing tag, so it cannot be parsed. One error names the file,
  // and every control keeps its default, such as "0" for the time-out.
  ASSERT_TRUE(writeFileAtomic(file(), std::string("<Par_Gen><J1939_TIMEOUT>7</J1939")));
  auto d = open(5);
  ASSERT_EQ(errors().size(), 1);
  EXPECT_TRUE(errors()[0].contains("ParGen.xml")) << errors()[0].toStdString();
  EXPECT_EQ(child<QLineEdit>(d.get(), "E_TO_J1939")->text(), "0");
  EXPECT_EQ(fileBytes(), "<Par_Gen><J1939_TIMEOUT>7</J1939");  // only OK replaces it
}

TEST_F(ParGenDialogTest, SettingsBehindADeclarationAreShown) {
  // An XML declaration and a comment before the root are read past without any message, and merely
  // showing the dialog leaves the file's bytes alone.
  const std::string before = "<?xml version=\"1.0\"?>\n<!-- c --><Par_Gen><J1939_TIMEOUT>7</J1939_TIMEOUT></Par_Gen>";
  ASSERT_TRUE(writeFileAtomic(file(), before));
  auto d = open(5);
  EXPECT_TRUE(recorder.log.isEmpty()) << recorder.lastText().toStdString();
  EXPECT_EQ(child<QLineEdit>(d.get(), "E_TO_J1939")->text(), "7");
  EXPECT_EQ(fileBytes(), before);
}

TEST_F(ParGenDialogTest, SettingHoldingAnElementIsReportedAndOnlyOkReplacesIt) {
  const std::string before = "<Par_Gen>\n<J1939_TIMEOUT>4<b>5</b></J1939_TIMEOUT></Par_Gen>";
  ASSERT_TRUE(writeFileAtomic(file(), before));
  auto d = open(5);
  ASSERT_EQ(recorder.log.size(), 1);
  EXPECT_TRUE(recorder.log[0].text.contains("line 2: the setting \"J1939_TIMEOUT\" holds the element \"b\""))
      << recorder.log[0].text.toStdString();
  EXPECT_EQ(fileBytes(), before);
}

TEST_F(ParGenDialogTest, FailedCheckShowsTheMessageAndLeavesTheFileUntouched) {
  const std::string before = "<Par_Gen><J1939_TIMEOUT>5</J1939_TIMEOUT></Par_Gen><!--old-->";
  ASSERT_TRUE(writeFileAtomic(file(), before));
  auto d = open(5);
  // Two stop bits with a parity chosen and a time-out of 100001 are both wrong, yet each OK
  // reports only the first failing check.
  choose(d.get(), "CB_StopBit_Modbus_Master", 1);
  choose(d.get(), "CB_Par_Modbus_Master", 1);
  type(d.get(), "E_TO_J1939", "100001");
  click(d.get(), "Btn_OK");
  ASSERT_EQ(errors().size(), 1);
  EXPECT_EQ(errors()[0], "Error J1939!! TimeOut must be between 0 and 100000s");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(fileBytes(), before);

  // 100000 is the upper bound and passes, so the next OK reaches the stop-bit rule.
  type(d.get(), "E_TO_J1939", "100000");
  click(d.get(), "Btn_OK");
  ASSERT_EQ(errors().size(), 2);
  EXPECT_EQ(errors()[1], "Error Modbus Master!! Two Stop Bits can be selected only if the Parity is NONE");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(fileBytes(), before);
}

TEST_F(ParGenDialogTest, Type1006ShowsItsFixedMessages) {
  auto d = open(1006);
  // Both frame IDs are 0x800, that is 2048, one past 2047, yet only the CAN RX message appears.
  // With nothing saved, the file is never created.
  type(d.get(), "E_Custom_CAN_RX", "0x800");
  type(d.get(), "E_Custom_J1939_RX", "0x800");
  click(d.get(), "Btn_OK");
  ASSERT_EQ(errors().size(), 1);
  EXPECT_EQ(errors()[0], "Error Custom!! CAN RX CobID must be between 0 and 2047");
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(ParGenDialogTest, CancelAsksOnlyAfterAnEdit) {
  {
    auto d = open(5);
    click(d.get(), "Btn_Cancel");
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
  }
  {
    auto d = open(5);
    // A single key marks the dialog changed, which turns Cancel into a question.
    QTest::keyClicks(child<QLineEdit>(d.get(), "E_TO_J1939"), "7");
    EXPECT_TRUE(d->isChanged());
    recorder.answers = {false};
    click(d.get(), "Btn_Cancel");
    ASSERT_EQ(recorder.log.size(), 1);
    EXPECT_EQ(recorder.log[0].kind, RecordingMessages::Entry::Question);
    EXPECT_EQ(recorder.log[0].text, "Do you want to exit without saving changes?");
    EXPECT_EQ(recorder.log[0].byDefault, Answer::No);  // Enter keeps the edits
    EXPECT_TRUE(d->isVisible());                       // No keeps the dialog open with the edit

    recorder.answers = {true};
    QTest::keyClick(d.get(), Qt::Key_Escape);  // Escape asks the same question
    ASSERT_EQ(recorder.log.size(), 2);
    EXPECT_EQ(recorder.log[1].text, "Do you want to exit without saving changes?");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
  }
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(ParGenDialogTest, EveryKindOfControlCountsAsAnEdit) {
  // One control of each kind, a check box, a list and an edit, each changed by the means that kind
  // offers.
  for (const char* control : {"CB_En_Peer_J1939", "CB_Baud_J1939", "E_J1939_DevID"}) {
    auto d = open(5);
    QWidget* w = child<QWidget>(d.get(), control);
    if (auto* cb = qobject_cast<QCheckBox*>(w))
      cb->click();
    else if (auto* combo = qobject_cast<QComboBox*>(w))
      combo->setCurrentIndex(1);
    else
      QTest::keyClicks(w, "x");
    EXPECT_TRUE(d->isChanged()) << control;
  }
}

TEST_F(ParGenDialogTest, WriteFailureIsReportedAndTheDialogStaysOpen) {
  auto d = std::make_unique<TFParGen>(5, texts);
  // The folder named in this path is never created, so OK cannot write the file.
  d->setParGenFile(dir.path() / "removed project" / "ParGen.xml");
  d->show();
  click(d.get(), "Btn_OK");
  ASSERT_EQ(errors().size(), 1);
  EXPECT_TRUE(errors()[0].contains("ParGen.xml")) << errors()[0].toStdString();
  EXPECT_TRUE(d->isVisible());
  EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(ParGenDialogTest, ShowParGenDialogRunsModallyAndSaves) {
  // The timer fires once the modal loop inside showParGenDialog is running, so the dialog can be
  // found as the active modal widget and finished. Moving the cursor to the end appends "5" to the
  // default "0".
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TFParGen*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    auto* timeout = d->findChild<QLineEdit*>("E_TO_J1939");
    timeout->end(false);
    QTest::keyClicks(timeout, "5");  // "0" + "5"
    d->findChild<QPushButton*>("Btn_OK")->click();
  });
  // showParGenDialog returns true after OK, and the stored time-out is the typed text "05", not a
  // normalized number.
  EXPECT_TRUE(showParGenDialog(nullptr, 2, texts, file()));
  EXPECT_EQ(readParGenSettings(2, file())["J1939_TIMEOUT"], "05");
}

TEST_F(ParGenDialogTest, DeviceKindRelaysOutType9) {
  auto d = open(9);
  const int kind0Height = d->height();
  auto shown = [&](const char* name) { return child<QWidget>(d.get(), name)->isVisible(); };
  EXPECT_TRUE(shown("CB_J1939_FilterFECA"));
  EXPECT_TRUE(shown("E_J1939_FilterFECA"));
  EXPECT_FALSE(shown("E_J1939_DevID"));
  EXPECT_FALSE(shown("L_J1939_DevID"));
  EXPECT_FALSE(shown("CB_ETH_EN_GAT"));
  EXPECT_FALSE(shown("E_ETH_GAT1"));
  EXPECT_TRUE(shown("E_ETH_PORT"));
  EXPECT_TRUE(shown("CB_Ethernet_Protocol"));
  EXPECT_EQ(child<QLineEdit>(d.get(), "E_J1939_FilterFECA")->text(), "50");

  // Kind 1 trades the filter and protocol rows for the device ID and gateway rows.
  choose(d.get(), "CB_Select_Device", 1);
  EXPECT_FALSE(shown("CB_J1939_FilterFECA"));
  EXPECT_FALSE(shown("E_J1939_FilterFECA"));
  EXPECT_TRUE(shown("E_J1939_DevID"));
  EXPECT_TRUE(shown("CB_ETH_EN_GAT"));
  EXPECT_TRUE(shown("E_ETH_GAT4"));
  EXPECT_TRUE(shown("E_ETH_PORT"));
  EXPECT_FALSE(shown("CB_Ethernet_Protocol"));
  EXPECT_FALSE(shown("L_Ethernet_Protocol"));
  // Each box fits what it shows now.
  for (const char* g : {"GB_J1939", "GB_Ethernet"}) {
    auto* box = child<QGroupBox>(d.get(), g);
    EXPECT_EQ(box->height(), box->sizeHint().height()) << g;
  }
  EXPECT_LE(std::abs(d->height() - kind0Height), 8);  // one line traded for another in each group
  EXPECT_EQ(d->width(), 312);

  // With kind 1 the time-out may exceed 255; the hidden FECA time is not checked.
  type(d.get(), "E_TO_J1939", "300");
  type(d.get(), "E_J1939_FilterFECA", "5000");
  click(d.get(), "Btn_OK");
  EXPECT_TRUE(errors().isEmpty()) << errors().join("|").toStdString();
  auto saved = readParGenSettings(9, file());
  EXPECT_EQ(saved["Device_Type"], "1");
  EXPECT_EQ(saved["TimeOut_FECA"], "5000");  // hidden settings are still stored
  EXPECT_EQ(saved["CANType"], "1");

  // The saved kind comes back on the next showing.
  auto again = open(9);
  // The new dialog loads the file just saved, so the list starts at kind 1 and its rows are shown
  // without counting as an edit.
  EXPECT_EQ(child<QComboBox>(again.get(), "CB_Select_Device")->currentIndex(), 1);
  EXPECT_TRUE(child<QWidget>(again.get(), "E_J1939_DevID")->isVisible());
  EXPECT_FALSE(again->isChanged());
}

TEST_F(ParGenDialogTest, DeviceKindRelaysOutType7) {
  auto d = open(7);
  auto shown = [&](const char* name) { return child<QWidget>(d.get(), name)->isVisible(); };
  // Without a file, type 7 starts at "250K" and a send-frame time of "100". Kind 0 shows the
  // remote-request and Modbus TCP option rows.
  EXPECT_EQ(child<QComboBox>(d.get(), "CB_Baud_J1939")->currentText(), "250K");
  EXPECT_EQ(child<QLineEdit>(d.get(), "E_J1939_SendFrame")->text(), "100");
  for (const char* n : {"CB_En_Remote_Req_J1939", "E_J1939_RTR_SA", "CB_J1939_SendFrame", "CB_ModTCPs_EnWriteOnReq",
                        "CB_ModTCPs_EnFunStatus", "CB_ModTCPs_WriteModRegInRead", "E_J1939_ModReg_TO"})
    EXPECT_TRUE(shown(n)) << n;
  EXPECT_FALSE(shown("E_J1939_DevID"));
  // Kind 1 hides those rows except the register time-out, and shows the device ID, the FECA filter
  // and the gateway and port edits. The change counts as an edit.
  choose(d.get(), "CB_Select_Device", 1);
  for (const char* n : {"CB_En_Remote_Req_J1939", "E_J1939_RTR_SA", "CB_J1939_SendFrame", "E_J1939_SendFrame",
                        "CB_ModTCPs_EnWriteOnReq", "CB_ModTCPs_EnFunStatus", "CB_ModTCPs_WriteModRegInRead"})
    EXPECT_FALSE(shown(n)) << n;
  for (const char* n : {"E_J1939_DevID", "E_J1939_ModReg_TO", "CB_J1939_FilterFECA", "E_GAT1", "E_PORT"})
    EXPECT_TRUE(shown(n)) << n;
  EXPECT_TRUE(d->isChanged());
}

TEST_F(ParGenDialogTest, DotMovesAlongTheAddressEdits) {
  // Type 1 has the E_ address edits. The window is made active so the focus moves below take
  // effect.
  auto d = open(1);
  QApplication::setActiveWindow(d.get());
  auto* ip1 = child<QLineEdit>(d.get(), "E_IP1");
  ip1->setFocus();
  ip1->selectAll();
  // The dot ends the first byte: it is not typed, and focus moves to the second byte.
  QTest::keyClicks(ip1, "10.");
  EXPECT_EQ(ip1->text(), "10");
  EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(d.get(), "E_IP2"));
  // Along the chain: IP4 -> SM1, SM4 -> GAT1 (even while the gateway is off).
  child<QLineEdit>(d.get(), "E_IP4")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), '.');
  EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(d.get(), "E_SM1"));
  child<QLineEdit>(d.get(), "E_SM4")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), '.');
  EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(d.get(), "E_GAT1"));
  // The last byte has no successor; the dot is still swallowed.
  auto* gat4 = child<QLineEdit>(d.get(), "E_GAT4");
  gat4->setFocus();
  QTest::keyClick(gat4, '.');
  EXPECT_EQ(QApplication::focusWidget(), gat4);
  EXPECT_EQ(gat4->text(), "1");
  // The port is not an address byte: a dot is typed as usual.
  auto* port = child<QLineEdit>(d.get(), "E_PORT");
  port->setFocus();
  port->end(false);
  QTest::keyClick(port, '.');
  EXPECT_EQ(port->text(), "502.");
}

TEST_F(ParGenDialogTest, DotStopsBeforeAHiddenEdit) {
  auto d = open(9);  // device kind 0 hides the gateway bytes
  QApplication::setActiveWindow(d.get());
  auto* sm4 = child<QLineEdit>(d.get(), "E_ETH_SM4");
  sm4->setFocus();
  // With the gateway bytes hidden, the dot after the last mask byte has nowhere to go: focus stays
  // and the text keeps its "0".
  QTest::keyClick(sm4, '.');
  EXPECT_EQ(QApplication::focusWidget(), sm4);
  EXPECT_EQ(sm4->text(), "0");
  auto* ip3 = child<QLineEdit>(d.get(), "E_ETH_IP3");
  ip3->setFocus();
  // Within the address bytes the walk goes on as usual.
  QTest::keyClick(ip3, '.');
  EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(d.get(), "E_ETH_IP4"));
}

TEST_F(ParGenDialogTest, GroupBoxesCollapseAndStayCollapsedForTheRun) {
  auto d = open(2);
  auto* j1939 = child<CollapsibleGroupBox>(d.get(), "GB_J1939");
  auto* master = child<QGroupBox>(d.get(), "GB_Modbus_TCP_Master");
  const int fullHeight = d->height();
  const int masterTop = master->y();
  EXPECT_TRUE(child<QToolButton>(d.get(), "Btn_GB_Collapse_J1939")->isVisible());
  EXPECT_FALSE(child<QToolButton>(d.get(), "Btn_GB_Expande_J1939")->isVisible());
  EXPECT_EQ(child<QToolButton>(d.get(), "Btn_GB_Collapse_J1939")->toolTip(), "Collapse");
  EXPECT_EQ(child<QToolButton>(d.get(), "Btn_GB_Expande_J1939")->toolTip(), "Expand");

  // Folding sets the box to kCollapsedHeight, hides its content and swaps the collapse button for
  // the expand button. It also shrinks the dialog without changing its width.
  click(d.get(), "Btn_GB_Collapse_J1939");
  EXPECT_EQ(j1939->height(), CollapsibleGroupBox::kCollapsedHeight);
  EXPECT_FALSE(j1939->content()->isVisible());
  EXPECT_TRUE(child<QToolButton>(d.get(), "Btn_GB_Expande_J1939")->isVisible());
  EXPECT_LT(d->height(), fullHeight);
  EXPECT_LT(master->y(), masterTop);  // the boxes below move up
  EXPECT_EQ(d->width(), 312);
  saveSnapshot(d.get(), "pargen_type2_j1939_collapsed");

  // A later showing in the same run keeps the box folded.
  auto later = open(2);
  EXPECT_FALSE(child<CollapsibleGroupBox>(later.get(), "GB_J1939")->isExpanded());
  // Unfolding restores the original height exactly and, like folding, is not counted as an edit.
  // The box is left unfolded for the tests that follow.
  click(later.get(), "Btn_GB_Expande_J1939");
  EXPECT_TRUE(child<CollapsibleGroupBox>(later.get(), "GB_J1939")->content()->isVisible());
  EXPECT_EQ(later->height(), fullHeight);
  EXPECT_FALSE(later->isChanged());
}

// A failed check whose field sits in a folded group box unfolds the box and
// puts the focus into the field, so the user sees at once what to fix.
TEST_F(ParGenDialogTest, FailedCheckUnfoldsTheGroupAndFocusesTheField) {
  auto d = open(5);
  QApplication::setActiveWindow(d.get());
  click(d.get(), "Btn_GB_Collapse_Modbus_Master");
  click(d.get(), "Btn_GB_Collapse_J1939");
  auto* master = child<CollapsibleGroupBox>(d.get(), "GB_Modbus_Master");
  auto* j1939 = child<CollapsibleGroupBox>(d.get(), "GB_J1939");
  ASSERT_FALSE(master->isExpanded());
  const int foldedHeight = d->height();

  // The edit of the folded box gets a value its check refuses.
  master->setExpanded(true);
  // 10001 is one past the cyclic-delay limit of 10000 ms.
  type(d.get(), "E_CD_Modbus_Master", "10001");
  master->setExpanded(false);
  click(d.get(), "Btn_OK");

  ASSERT_EQ(errors().size(), 1);
  EXPECT_EQ(errors()[0], "Error Modbus Master!! Cyclic Delay must be between 0 and 10000ms");
  EXPECT_TRUE(master->isExpanded());
  EXPECT_FALSE(j1939->isExpanded());  // only the box of the field opens
  EXPECT_GT(d->height(), foldedHeight);
  auto* edit = child<QLineEdit>(d.get(), "E_CD_Modbus_Master");
  EXPECT_TRUE(edit->isVisible());
  EXPECT_TRUE(edit->hasFocus());
  // The whole bad value is selected, so typing replaces it.
  EXPECT_EQ(edit->selectedText(), "10001");
  EXPECT_TRUE(d->isVisible());
  // Unfolded by the check, it stays unfolded for later showings like any other.
  EXPECT_TRUE(child<CollapsibleGroupBox>(open(5).get(), "GB_Modbus_Master")->isExpanded());
  // J1939 is unfolded again so the run-wide fold state does not reach later tests.
  click(d.get(), "Btn_GB_Expande_J1939");
}

TEST_F(ParGenDialogTest, EveryTypeBuildsItsNamedControlsAt312Wide) {
  // Each type's schema decides which group boxes and controls its dialog must have.
  for (ProductType t : kProductTypes) {
    TFParGen d(t, texts);
    d.setParGenFile(file());
    d.show();
    EXPECT_EQ(d.width(), 312) << t;
    EXPECT_EQ(d.windowTitle(), "Set Communication");
    EXPECT_EQ(child<QLabel>(&d, "L_SW_Code")->text().toStdString(), productInfo(t)->swCode);
    EXPECT_EQ(child<QLabel>(&d, "L_SW_Desc")->text(), "Set Communication Setting");
    EXPECT_EQ(child<QPushButton>(&d, "Btn_OK")->text(), "OK");
    EXPECT_EQ(child<QPushButton>(&d, "Btn_Cancel")->text(), "Cancel");
    // Each schema group must exist under its name with its caption as title. Each setting with a
    // control name must have that child; settings without one have nothing to find.
    for (const auto& g : parGenSchema(t)->groups()) {
      auto* box = d.findChild<QGroupBox*>(QString::fromStdString(g.name));
      ASSERT_NE(box, nullptr) << t << " " << g.name;
      EXPECT_EQ(box->title().toStdString(), g.caption) << t;
    }
    for (const auto& s : parGenSchema(t)->settings) {
      if (!s.control.empty()) {
        EXPECT_NE(d.findChild<QWidget*>(QString::fromStdString(s.control)), nullptr) << t << s.control;
      }
    }
    // Groups are stacked top-down without overlapping.
    int bottom = 0;
    for (const auto& g : parGenSchema(t)->groups()) {
      auto* box = d.findChild<QGroupBox*>(QString::fromStdString(g.name));
      EXPECT_GE(box->y(), bottom) << t << " " << g.name;
      bottom = box->y() + box->height();
    }
    EXPECT_GE(child<QPushButton>(&d, "Btn_OK")->mapTo(&d, QPoint(0, 0)).y(), bottom) << t;
  }
}

TEST_F(ParGenDialogTest, Type8ProfibusBaudRateIsFixed) {
  // The file asks for index 2, but type 8 fixes the list at "Auto Baudrate" and disables it. OK
  // then writes 0 in place of the loaded 2.
  ASSERT_TRUE(writeFileAtomic(file(), std::string("<Par_Gen><Profi_Baud>2</Profi_Baud></Par_Gen>")));
  auto d = open(8);
  auto* baud = child<QComboBox>(d.get(), "CB_Baud_PROFI_Slave");
  EXPECT_FALSE(baud->isEnabled());
  EXPECT_EQ(baud->currentText(), "Auto Baudrate");
  click(d.get(), "Btn_OK");
  EXPECT_EQ(readParGenSettings(8, file())["Profi_Baud"], "0");
  EXPECT_NE(fileBytes().find("<Profi_Baud>0</Profi_Baud>"), std::string::npos);
}

TEST_F(ParGenDialogTest, Type6OffersTwoMoreBitRates) {
  auto d = open(6);
  auto* baud = child<QComboBox>(d.get(), "CB_Baud_J1939");
  // Eleven entries, the last at index 10 being "750K", while the default stays "250K".
  EXPECT_EQ(baud->count(), 11);
  EXPECT_EQ(baud->itemText(10), "750K");
  EXPECT_EQ(baud->currentText(), "250K");
}

TEST_F(ParGenDialogTest, SetLangAppliesANewLanguage) {
  TextTable other;
  other.applyLanguageText(
      "STR37 = Kommunikation\nSTR39 = \u00b6 J1939 DE \u00b6\nSTR40 = Baudrate DE\n"
      "STR43 = Peer DE\nSTR52 = KEINE\nSTR55 = Gut\nSTR57 = Wirklich?\n");
  TFParGen d(0, other);
  d.setParGenFile(file());
  d.show();
  EXPECT_EQ(d.windowTitle(), "Kommunikation");
  EXPECT_EQ(child<QGroupBox>(&d, "GB_J1939")->title(), " J1939 DE ");
  EXPECT_EQ(child<QLabel>(&d, "L_Baud_J1939")->text(), "Baudrate DE");
  EXPECT_EQ(child<QCheckBox>(&d, "CB_En_Peer_J1939")->text(), "Peer DE");
  EXPECT_EQ(child<QComboBox>(&d, "CB_Par_Modbus_Slave")->itemText(0), "KEINE");
  EXPECT_EQ(child<QPushButton>(&d, "Btn_OK")->text(), "Gut");
  // Messages are fetched when shown.
  QTest::keyClicks(child<QLineEdit>(&d, "E_ID_Modbus_Slave"), "0");
  // Answering yes closes the dialog, but the object lives on and takes a new language below.
  recorder.answers = {true};
  click(&d, "Btn_Cancel");
  EXPECT_EQ(recorder.lastText(), "Wirklich?");

  // Back to English on the living dialog.
  other.Load_Default_Lang();
  d.Set_Lang();
  EXPECT_EQ(child<QGroupBox>(&d, "GB_J1939")->title(), " J1939 ");
  EXPECT_EQ(child<QComboBox>(&d, "CB_Par_Modbus_Slave")->itemText(0), "NONE");
}

// Pictures to look at: types 5, 2 and 9 with both device kinds.
TEST_F(ParGenDialogTest, Snapshots) {
  struct Shot {
    ProductType type;
    int kind;
    const char* name;
  };
  // Each shot opens its type afresh, and the device list is changed only for a nonzero kind. A
  // picture counts as saved when saveSnapshot returns a non-empty result.
  for (const Shot& s : {Shot{5, 0, "pargen_type5"}, Shot{2, 0, "pargen_type2"}, Shot{9, 0, "pargen_type9_kind0"},
                        Shot{9, 1, "pargen_type9_kind1"}, Shot{0, 0, "pargen_type0"}, Shot{4, 0, "pargen_type4"},
                        Shot{7, 0, "pargen_type7_kind0"}, Shot{1006, 0, "pargen_type1006"}}) {
    auto d = open(s.type);
    if (s.kind) choose(d.get(), "CB_Select_Device", s.kind);
    EXPECT_FALSE(saveSnapshot(d.get(), s.name).isEmpty()) << s.name;
  }
}

// The settings dialog of every product type against the product's lists:
// the caption next to each control, which captions follow the text table
// and which keep their own wording, the group box titles, and the "." key
// along each type's address edits.

// The text a user reads for a control: a check box's own text, or the label
// that names the control.
QString captionOf(QWidget* d, const std::string& control) {
  // A check box carries its own caption; any other control is named by the first label whose buddy
  // it is. The two markers tell a missing control apart from a control without a caption in
  // failure output.
  QWidget* w = d->findChild<QWidget*>(QString::fromStdString(control));
  if (!w) return "<no control>";
  if (auto* cb = qobject_cast<QCheckBox*>(w)) return cb->text();
  for (QLabel* l : d->findChildren<QLabel*>())
    if (l->buddy() == w) return l->text();
  return "<no caption>";
}

// English captions, by control, of every control that has one.
const std::map<std::string, QString>& englishCaptions() {
  // Built once per run. Address blocks appear under their first byte edit only, such as E_IP1 and
  // E_SM1.
  static const std::map<std::string, QString> m = {
      {"CB_Baud_J1939", "Baudrate"},
      {"E_TO_J1939", "TimeOut Data (s)"},
      {"CB_En_Peer_J1939", "Enable Peer to Peer"},
      {"E_J1939_DevID", "Device ID J1939"},
      {"E_J1939_ModReg_TO", "Modbus Reg. TimeOut"},
      {"CB_En_Remote_Req_J1939", "Enable Remote Request (RTR)"},
      {"E_J1939_RTR_Pri_Dest", "Priority and Destination (RTR)"},
      {"E_J1939_RTR_PGN1", "PGN (RTR)"},
      {"E_J1939_RTR_SA", "Source Address (RTR)"},
      {"CB_J1939_Send_DM1", "Enable Send DM1"},
      {"CB_J1939_StopSendFrame", "Stop Send Frames if a Modbus Request Fail"},
      {"E_J1939_SSF_NumFails", "Number of Fails"},
      {"CB_J1939_FilterFECA", "Filter FECA (ms)"},
      {"CB_J1939_SendFrame", "Send Frame Every (ms)"},
      {"CB_Baud_Modbus_Master", "Baudrate"},
      {"CB_Par_Modbus_Master", "Parity"},
      {"CB_StopBit_Modbus_Master", "Stop Bits"},
      {"E_TO_Modbus_Master", "TimeOut (ms)"},
      {"E_CD_Modbus_Master", "Cyclic Delay (ms)"},
      {"CB_Baud_Modbus_Slave", "Baudrate"},
      {"CB_Par_Modbus_Slave", "Parity"},
      {"E_ID_Modbus_Slave", "ID Device"},
      {"E_IP1", "IP ADDRESS"},
      {"E_SM1", "SUBNET Mask"},
      {"CB_ModTCPs_EN_GAT", "GATEWAY"},
      {"E_PORT", "Port"},
      {"E_MTCPM_IP1", "IP ADDRESS"},
      {"E_MTCPM_SM1", "SUBNET Mask"},
      {"CB_MTCPM_EN_GAT", "GATEWAY"},
      {"E_MTCPM_PORT", "Port"},
      {"E_TO_Modbus_TCP_Master", "TimeOut (ms)"},
      {"E_CD_Modbus_TCP_Master", "Cyclic Delay (ms)"},
      {"E_ETH_IP1", "IP ADDRESS"},
      {"E_ETH_SM1", "SUBNET Mask"},
      {"CB_ETH_EN_GAT", "GATEWAY"},
      {"E_ETH_PORT", "Port"},
      {"CB_Ethernet_Protocol", "Protocol"},
      {"E_ID_CANopen", "ID Device"},
      {"CB_Baud_CANopen", "Baudrate"},
      {"CB_Set_Ope_CANopen", "Set Operational State at Start-Up"},
      {"CB_Net_Ope_CANopen", "Network Start at Start-up. Delay (s)"},
      {"CB_En_SDO_Client_CANopen", "Enable SDO Client"},
      {"E_SDO_Client_TO_CANopen", "TimeOut SDO (1/10 ms)"},
      {"CB_En_NodeGuard_CANopen", "Enable NodeGuarding"},
      {"CB_NG_SendFrame_CANopen", "Send state on J1939 Network"},
      {"E_NG_SF_Time_CANopen", "Send Frames every (ms)"},
      {"CAN_Baud", "Baudrate"},
      {"E_ID_DEV_PROFI_Slave", "ID Device"},
      {"CB_PROFIS_Module_for_J1939", "Module for Every J1939 Frames"},
      {"CB_PROFIS_Send_J1939_by_PROFIBUS", "Send J1939 Frames with PROFIBUS"},
      {"CB_ModTCPs_EnWriteOnReq", "Enable write J1939 on request"},
      {"CB_ModTCPs_EnFunStatus", "Enable Modbus Fun 1, 2, 5 and 15"},
      {"CB_ModTCPs_WriteModRegInRead", "Write Modbus Registers also in read mode"},
      {"E_Custom_CAN_RX", "Frame CAN RX"},
      {"E_Custom_CAN_TX", "Frame CAN TX"},
      {"E_Custom_J1939_RX", "Frame J1939 RX"},
      {"E_Custom_J1939_TX1", "Frame J1939 1 TX"},
      {"E_Custom_J1939_TX2", "Frame J1939 1 TX"},
      {"E_CAN_Timeout", "TimeOut CAN (ms)"},
      {"E_J1939_Timeout", "TimeOut J1939 (ms)"},
  };
  return m;
}

const std::map<std::string, QString>& englishGroupTitles() {
  // Titles keep their leading and trailing spaces. A group box missing from this list is expected
  // to carry one fixed title instead.
  static const std::map<std::string, QString> m = {
      {"GB_J1939", " J1939 "},
      {"GB_Modbus_Slave", " Modbus Slave "},
      {"GB_Modbus_TCP_Slave", " Modbus TCP Slave "},
      {"GB_Modbus_TCP_Master", " Modbus TCP Master "},
      {"GB_Ethernet", " Ethernet "},
      {"GB_CANopen", " CANopen "},
      {"GB_Modbus_Master", " Modbus Master "},
      {"GB_CAN", " CAN "},
      {"GB_select_Device", " Select Device "},
      {"GB_PROFIBUS_Slave", " PROFIBUS Slave "},
  };
  return m;
}

TEST_F(ParGenDialogTest, EnglishCaptionsAndGroupTitlesOfEveryType) {
  // seen gathers every listed control met in any type, so the closing loop fails for an entry that
  // no type's schema uses.
  std::set<std::string> seen;
  for (ProductType t : kProductTypes) {
    auto d = open(t, texts);
    for (const auto& st : parGenSchema(t)->settings) {
      auto it = englishCaptions().find(st.control);
      // Controls without an English caption here, such as the later address bytes, are not
      // checked.
      if (it == englishCaptions().end()) continue;
      seen.insert(st.control);
      EXPECT_EQ(captionOf(d.get(), st.control), it->second) << "type " << t << " " << st.control;
    }
    for (QGroupBox* box : d->findChildren<QGroupBox*>()) {
      const std::string name = box->objectName().toStdString();
      auto it = englishGroupTitles().find(name);
      const QString expected = it != englishGroupTitles().end() ? it->second : QString(" Custom Vandrel ");
      EXPECT_EQ(box->title(), expected) << "type " << t << " " << name;
    }
  }
  for (const auto& [control, caption] : englishCaptions()) EXPECT_TRUE(seen.count(control)) << control;
}

// Every caption that follows the text table does so by its own entry; the
// rest keep their wording whatever the language says.
TEST_F(ParGenDialogTest, CaptionsFollowTheirTextTableEntries) {
  // Maps each control that follows the text table to its entry number. Some numbers are shared,
  // such as 40 for the J1939 and CANopen baud rates and 209 to 212 for both address blocks.
  const std::map<std::string, int> byControl = {
      {"CB_Baud_J1939", 40},
      {"E_TO_J1939", 41},
      {"E_J1939_ModReg_TO", 42},
      {"CB_En_Peer_J1939", 43},
      {"CB_En_Remote_Req_J1939", 44},
      {"E_J1939_RTR_Pri_Dest", 45},
      {"E_J1939_RTR_PGN1", 46},
      {"E_J1939_RTR_SA", 47},
      {"E_J1939_DevID", 226},
      {"CB_J1939_Send_DM1", 720},
      {"CB_J1939_StopSendFrame", 824},
      {"E_J1939_SSF_NumFails", 825},
      {"CB_Baud_Modbus_Slave", 49},
      {"CB_Par_Modbus_Slave", 50},
      {"E_ID_Modbus_Slave", 51},
      {"E_IP1", 209},
      {"E_SM1", 210},
      {"CB_ModTCPs_EN_GAT", 211},
      {"E_PORT", 212},
      {"E_MTCPM_IP1", 228},
      {"E_MTCPM_SM1", 229},
      {"CB_MTCPM_EN_GAT", 230},
      {"E_MTCPM_PORT", 231},
      {"E_TO_Modbus_TCP_Master", 232},
      {"E_CD_Modbus_TCP_Master", 233},
      {"E_ETH_IP1", 209},
      {"E_ETH_SM1", 210},
      {"CB_ETH_EN_GAT", 211},
      {"E_ETH_PORT", 212},
      {"E_ID_CANopen", 346},
      {"CB_Baud_CANopen", 40},
      {"CB_Set_Ope_CANopen", 347},
      {"CB_Net_Ope_CANopen", 348},
      {"CB_En_SDO_Client_CANopen", 349},
      {"E_SDO_Client_TO_CANopen", 350},
      {"CB_En_NodeGuard_CANopen", 351},
      {"CB_NG_SendFrame_CANopen", 352},
      {"E_NG_SF_Time_CANopen", 353},
      {"CB_Baud_Modbus_Master", 49},
      {"CB_Par_Modbus_Master", 50},
      {"CB_StopBit_Modbus_Master", 705},
      {"E_TO_Modbus_Master", 355},
      {"E_CD_Modbus_Master", 356},
      {"CAN_Baud", 594},
      {"CB_Ethernet_Protocol", 760},
  };
  const std::map<std::string, int> byGroup = {
      {"GB_J1939", 39},     {"GB_Modbus_Slave", 48}, {"GB_Modbus_TCP_Slave", 208}, {"GB_Modbus_TCP_Master", 227},
      {"GB_Ethernet", 344}, {"GB_CANopen", 345},     {"GB_Modbus_Master", 354},    {"GB_CAN", 593},
  };
  // Besides captions, these entries feed the window title, the description label, the three slave
  // parity items, OK, Cancel and the two fold tooltips, all checked below.
  std::set<int> indexes = {37, 38, 52, 53, 54, 55, 56, 703, 704};
  for (const auto& [c, i] : byControl) indexes.insert(i);
  for (const auto& [g, i] : byGroup) indexes.insert(i);
  std::string lang;
  // Every entry's text is T and its number, so index 40 becomes the line "STR40 = T40", and a
  // caption reading "T40" shows which entry it came from.
  for (int i : indexes) lang += "STR" + std::to_string(i) + " = T" + std::to_string(i) + "\n";
  TextTable t;
  t.applyLanguageText(lang);
  auto tn = [](int i) { return QString("T%1").arg(i); };

  for (ProductType type : kProductTypes) {
    auto d = open(type, t);
    EXPECT_EQ(d->windowTitle(), tn(37));
    EXPECT_EQ(d->findChild<QLabel*>("L_SW_Desc")->text(), tn(38));
    EXPECT_EQ(d->findChild<QPushButton*>("Btn_OK")->text(), tn(55));
    EXPECT_EQ(d->findChild<QPushButton*>("Btn_Cancel")->text(), tn(56));
    for (const auto& st : parGenSchema(type)->settings) {
      if (st.control.empty()) continue;
      auto it = byControl.find(st.control);
      const QString caption = captionOf(d.get(), st.control);
      // A control in byControl must show its entry. One absent there but present in
      // englishCaptions must keep its English caption whatever the table holds.
      if (it != byControl.end()) {
        EXPECT_EQ(caption, tn(it->second)) << "type " << type << " " << st.control;
      } else if (auto e = englishCaptions().find(st.control); e != englishCaptions().end()) {
        EXPECT_EQ(caption, e->second) << "type " << type << " " << st.control << " keeps its caption";
      }
    }
    for (QGroupBox* box : d->findChildren<QGroupBox*>()) {
      const std::string name = box->objectName().toStdString();
      auto it = byGroup.find(name);
      if (it != byGroup.end()) {
        EXPECT_EQ(box->title(), tn(it->second)) << type << " " << name;
      } else {
        // Every text from this table begins with "T", so a title starting with it would mean a
        // group that should keep its wording took a table entry.
        EXPECT_FALSE(box->title().startsWith("T")) << type << " " << name;
      }
    }
    for (QToolButton* b : d->findChildren<QToolButton*>()) {
      if (b->objectName().startsWith("Btn_GB_Collapse")) {
        EXPECT_EQ(b->toolTip(), tn(703)) << type;
      } else if (b->objectName().startsWith("Btn_GB_Expande")) {
        EXPECT_EQ(b->toolTip(), tn(704)) << type;
      }
    }
    // Only the slave's parity list follows the text table.
    if (auto* slave = d->findChild<QComboBox*>("CB_Par_Modbus_Slave")) {
      EXPECT_EQ(slave->itemText(0), tn(52));
      EXPECT_EQ(slave->itemText(1), tn(53));
      EXPECT_EQ(slave->itemText(2), tn(54));
    }
    if (auto* master = d->findChild<QComboBox*>("CB_Par_Modbus_Master")) {
      EXPECT_EQ(master->itemText(0), "NONE");
    }
  }
  // The four labels the dialog knows by name.
  EXPECT_NE(open(5, t)->findChild<QLabel*>("L_ModMaster_StopBit"), nullptr);
  EXPECT_NE(open(5, t)->findChild<QLabel*>("L_J1939_DevID"), nullptr);
  EXPECT_NE(open(9, t)->findChild<QLabel*>("L_Ethernet_Protocol"), nullptr);
  EXPECT_NE(open(2, t)->findChild<QLabel*>("L_J1939_SSF_NumFails"), nullptr);
}

// "." walks from the first address byte to the last one, edit by edit, in
// every type with an address block (type 7 and 9 with device kind 1, where
// the gateway bytes are shown).
TEST_F(ParGenDialogTest, DotWalksTheWholeAddressChain) {
  // Each type with an address block, paired with the prefix of its edit names. Types 7 and 9 have
  // the device-kind list, set to 1 below so the gateway bytes show.
  const std::vector<std::pair<ProductType, std::string>> chains = {{1, "E_"},     {7, "E_"},     {2, "E_MTCPM_"},
                                                                   {3, "E_ETH_"}, {9, "E_ETH_"}, {10, "E_ETH_"}};
  for (const auto& [type, prefix] : chains) {
    auto d = open(type, texts);
    if (auto* kind = d->findChild<QComboBox*>("CB_Select_Device")) kind->setCurrentIndex(1);
    QApplication::setActiveWindow(d.get());
    std::vector<QLineEdit*> chain;
    // The chain is IP1 to IP4, then SM1 to SM4, then GAT1 to GAT4: twelve edits, walked with
    // eleven dots.
    for (const char* part : {"IP", "SM", "GAT"})
      for (int i = 1; i <= 4; ++i)
        chain.push_back(d->findChild<QLineEdit*>(QString::fromStdString(prefix) + part + QString::number(i)));
    for (QLineEdit* e : chain) ASSERT_NE(e, nullptr) << type;
    chain.front()->setFocus();
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      ASSERT_EQ(QApplication::focusWidget(), chain[i]) << "type " << type << " step " << i;
      const QString before = chain[i]->text();
      QTest::keyClick(chain[i], '.');
      // The dot moves focus without being typed, so each edit keeps its text.
      EXPECT_EQ(chain[i]->text(), before) << "type " << type;
    }
    EXPECT_EQ(QApplication::focusWidget(), chain.back()) << "type " << type;
    QTest::keyClick(chain.back(), '.');
    EXPECT_EQ(QApplication::focusWidget(), chain.back()) << "type " << type;
  }
  // Types without an address block have no address edits at all.
  for (ProductType type : {0, 4, 5, 6, 8, 1006}) {
    auto d = open(type, texts);
    for (QLineEdit* e : d->findChildren<QLineEdit*>())
      EXPECT_FALSE(e->objectName().contains("_IP") || e->objectName().contains("_SM")) << type;
  }
}

// The device kind as loaded from the file decides the first layout; a
// changed kind takes effect at once and counts as an edit; width stays 312.
TEST_F(ParGenDialogTest, DeviceKindFromTheFileAndItsChecks) {
  ASSERT_TRUE(
      writeFileAtomic(dir.path() / "ParGen.xml", std::string("<Par_Gen><Device_Type>1</Device_Type></Par_Gen>")));
  auto d = open(7, texts);
  auto shown = [&](const char* n) { return d->findChild<QWidget*>(n)->isVisible(); };
  EXPECT_TRUE(shown("E_J1939_DevID"));
  EXPECT_FALSE(shown("CB_En_Remote_Req_J1939"));
  EXPECT_FALSE(shown("CB_ModTCPs_EnFunStatus"));
  EXPECT_FALSE(d->isChanged());
  EXPECT_EQ(d->width(), 312);

  // Type 9 checks the device kind that the list shows, not the one saved.
  auto n = open(9, texts);
  auto* timeout = n->findChild<QLineEdit*>("E_TO_J1939");
  // 300 lies above the 255 s limit that holds with kind 0 and is accepted with kind 1, as
  // Controllo_Dati shows without any OK click.
  timeout->setText("300");
  n->findChild<QComboBox*>("CB_Select_Device")->setCurrentIndex(0);
  EXPECT_FALSE(n->Controllo_Dati());
  EXPECT_EQ(recorder.lastText(), "Error J1939!! TimeOut must be between 0 and 255 s");
  n->findChild<QComboBox*>("CB_Select_Device")->setCurrentIndex(1);
  EXPECT_TRUE(n->Controllo_Dati());
  EXPECT_EQ(n->width(), 312);
}

}  // namespace
