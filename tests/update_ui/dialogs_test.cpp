/*
 * Drives the firmware-update dialogs through real Qt widget clicks and checks their layout,
 * captions, page flow and the updater program and command line each dialog starts. The fixture
 * builds an UpdateDialogContext whose callbacks are fakes: starting a program only appends to
 * starts, the COM port list is read from ports, pings and time come from FakeNetwork, and the last
 * IP address lives in lastIp. Messages land in recorded, which SetUp installs and TearDown
 * removes, and the shared remembered boot options are reset so no test sees another's choices.
 * SetUp also lays out a temporary program folder with MASTER, a project bin folder and the updater
 * files, which some tests delete to get the not-found messages. Tests that call useIndexTexts
 * before building a dialog use a text table whose entries name their own index.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "common/atomic_file.hpp"
#include "platform/ping_icmp.hpp"
#include "process_events.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"
#include "update/netloader.hpp"
#include "update/ui/boot_dialogs.hpp"
#include "update_fakes.hpp"

namespace tessaro {
namespace {

using test::FakeNetwork;
using test::StartRecord;

class UpdateDialogs : public ::testing::Test {
 protected:
  // Installs the recorder first so every message a dialog shows during the test ends up in
  // recorded.log.
  void SetUp() override {
    setMessages(&recorded);
    // bootOptionsMemory is shared by all TFBoot forms (see BootUsbRemembersItsOptions), so it is
    // cleared here; otherwise options chosen in one test would be preselected in the next.
    bootOptionsMemory() = {};
    std::filesystem::create_directories(dir.path() / "MASTER");
    std::filesystem::create_directories(dir.path() / "PROJECTS" / "Pump" / "bin");
    // Places the updater programs in the program folder and the firmware files in MASTER;
    // MissingUpdaterOrFirmwareIsNamedAndNothingStarts deletes one of each to get the not-found
    // messages.
    test::writeUpdaterFiles(dir.path(), dir.path() / "MASTER");
  }
  // Unhooks the recorder before the fixture, and recorded with it, is destroyed.
  void TearDown() override { setMessages(nullptr); }

  // Builds a fresh context per dialog; the callbacks capture this, so a dialog must not outlive
  // the fixture. They read the fixture's fields on each call, so a test can change ports, lastIp
  // or net between clicks and the dialog sees the new value, as the re-shown CAN dialog does with
  // ports = {"COM9"}.
  UpdateDialogContext context(ProductType type) {
    UpdateDialogContext c;
    c.type = type;
    // The software code label comes from the product table for the type; type 5 gives the SW40806
    // that BootCanPagesAndCommandLine checks.
    c.swCode = QString::fromLatin1(productInfoOrDefault(type).swCode);
    c.programFolder = dir.path();
    c.projectPath = [this] { return dir.path() / "PROJECTS" / "Pump"; };
    // Nothing is run: each start is only appended to starts, so tests check program path and
    // command line and count how many starts happened.
    c.startProgram = [this](const std::string& p, const std::string& l) { starts.push_back({p, l}); };
    c.listComPorts = [this] { return ports; };
    // Echo and clock both come from the fake network, so pings answer or fail as net.answers says
    // and waiting times pass in fake time; RealPing replaces both.
    c.echo = net.echo();
    c.clock = net.clock();
    c.lastIpAddress = [this] { return lastIp; };
    c.setLastIpAddress = [this](const std::string& ip) { lastIp = ip; };
    // Null unless useIndexTexts ran; the tests that leave it null expect the English captions.
    c.texts = textTable;
    return c;
  }
  // Every entry of the text table reads "t<index>": a caption that takes
  // the wrong entry shows it.
  void useIndexTexts() {
    // One line per index below kTextCount; index 163, for example, gives "STR163 = t163".
    std::string lines;
    for (int i = 0; i < kTextCount; ++i) lines += "STR" + std::to_string(i) + " = t" + std::to_string(i) + "\n";
    indexTexts.applyLanguageText(lines);
    // Only dialogs built after this call see the table, since context copies the pointer.
    textTable = &indexTexts;
  }
  static QString indexText(int index) { return QStringLiteral("t%1").arg(index); }
  // Expected captions for indexes first to last inclusive; range(181, 184) is t181, t182, t183,
  // t184 for the four option boxes.
  static QStringList range(int first, int last) {
    QStringList l;
    for (int i = first; i <= last; ++i) l << indexText(i);
    return l;
  }
  // Lists a combo box's entries in order, to compare with range.
  static QStringList items(QComboBox* b) {
    QStringList l;
    for (int i = 0; i < b->count(); ++i) l << b->itemText(i);
    return l;
  }
  // With no name this is the program folder itself; otherwise name follows a slash, so
  // prog("MASTER/") ends in "/MASTER/" and fw can append a file name.
  std::string prog(const std::string& name = "") const {
    return dir.path().string() + (name.empty() ? "" : "/" + name);
  }
  // The firmware path as the updaters' command lines carry it: quoted and followed by the space
  // that separates it from the next argument.
  std::string fw(const char* file) const { return "\"" + prog("MASTER/") + file + "\" "; }
  // The project's bin folder, quoted and last on the line; with an empty file the path ends in a
  // slash, as the CAN, serial and USB lines expect, while the TCP line names bank.bin.
  std::string bin(const char* file) const { return "\"" + prog("PROJECTS/Pump/bin/") + file + "\""; }
  // Only the texts, in the order shown; tests that care whether a message was an error or a
  // warning read recorded.log directly.
  QStringList errors() const {
    QStringList l;
    for (const auto& e : recorded.log) l << e.text;
    return l;
  }
  // A real mouse press and release, so the button's clicked signal reaches the dialog as it would
  // from a user.
  static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // setText fills the four fields without emitting textEdited, so code that reacts only to user
  // edits is not triggered; BootTcpPingNextAndExecute emits that signal itself where it needs it.
  static void setIp(IpEdits* ip, const std::array<const char*, 4>& f) {
    for (int i = 0; i < 4; ++i) ip->edits[i]->setText(f[i]);
  }

  TempDir dir;
  RecordingMessages recorded;
  std::vector<StartRecord> starts;
  // Two ports so a test can pick the second; with no choice made the dialogs select the first,
  // COM3.
  std::vector<std::string> ports{"COM3", "COM7"};
  FakeNetwork net;
  // Address the context reports as last used; the dialogs write it back through setLastIpAddress,
  // which BootTcpPingNextAndExecute checks after Ping and Next.
  std::string lastIp = "192.168.2.205";
  TextTable indexTexts;
  const TextTable* textTable = nullptr;
};

TEST_F(UpdateDialogs, BootCanPagesAndCommandLine) {
  TFBootCAN d(context(5));
  d.show();
  EXPECT_EQ(d.windowTitle(), "Update Device by CAN Bus");
  EXPECT_EQ(d.size(), QSize(350, 233));
  EXPECT_EQ(d.L_SW_Code->text(), "SW40806");
  EXPECT_FALSE(d.onOptionsPage());
  EXPECT_EQ(d.L_COM_List->pos(), QPoint(16, 75));
  EXPECT_EQ(d.CB_Com->pos(), QPoint(36, 97));
  EXPECT_EQ(d.Btn_COM_List->pos(), QPoint(191, 94));
  EXPECT_EQ(d.L_Baud->pos(), QPoint(16, 136));
  EXPECT_EQ(d.CB_CAN_Search->pos(), QPoint(36, 158));
  // Twelve entries, "Search Baudrate" first; the index, not the text, goes on the command line, so
  // index 8 ("250000") becomes the "8" below.
  ASSERT_EQ(d.CB_CAN_Search->count(), 12);
  EXPECT_EQ(d.CB_CAN_Search->itemText(0), "Search Baudrate");
  EXPECT_EQ(d.CB_CAN_Search->itemText(8), "250000");
  EXPECT_EQ(d.CB_Com->count(), 2);
  EXPECT_EQ(d.CB_Com->currentText(), "COM3");
  saveSnapshot(&d, "TFBootCAN_page1");

  // Second port and the 250000 entry, then on to the options page.
  d.CB_Com->setCurrentIndex(1);
  d.CB_CAN_Search->setCurrentIndex(8);
  click(d.Btn_Next);
  ASSERT_TRUE(d.onOptionsPage());
  EXPECT_FALSE(d.Btn_Next->isVisible());
  EXPECT_FALSE(d.CB_Com->isVisible());
  // The options page has a way back and out besides the window's close box.
  EXPECT_TRUE(d.Btn_Cancel->isVisible());
  EXPECT_TRUE(d.Btn_Back->isVisible());
  EXPECT_EQ(d.L_Options->pos(), QPoint(16, 75));
  EXPECT_EQ(d.CB_Firmware->pos(), QPoint(36, 96));
  EXPECT_EQ(d.CB_Read_Firm->pos(), QPoint(56, 119));
  EXPECT_EQ(d.CB_Conf->pos(), QPoint(36, 142));
  EXPECT_EQ(d.CB_Read_Conf->pos(), QPoint(56, 165));
  EXPECT_EQ(d.Btn_Cancel->x(), 16);  // where page 1 has it
  EXPECT_LT(d.Btn_Back->x(), d.Btn_Update->x());
  EXPECT_EQ(d.Btn_Update->geometry().right(), 333);
  EXPECT_EQ(d.Btn_Update->text(), "Execute Update Firmware");
  saveSnapshot(&d, "TFBootCAN_page2");

  // Each box on its own: a read-back may stay checked without its write.
  d.CB_Read_Firm->setChecked(false);
  d.CB_Conf->setChecked(false);
  click(d.Btn_Update);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, prog("CAN_40806_Update"));
  // Traced: port COM7, baud index 8, then one token per box in the order write firmware, read
  // firmware, write configuration, read configuration: FW for the checked firmware box, NO for the
  // two cleared boxes, PR for the configuration read-back still checked, then the quoted firmware
  // file and the project's bin folder.
  EXPECT_EQ(starts[0].commandLine, "COM7 8 FW NO NO PR " + fw("sim40806.sim") + bin(""));
  EXPECT_TRUE(d.isVisible());  // stays open on the options page
  EXPECT_TRUE(d.onOptionsPage());
  // A successful start shows no message.
  EXPECT_TRUE(recorded.log.isEmpty());

  // Shown again: page 1 with a fresh list; the boxes keep their state.
  d.hide();
  // ports is read again on show, so the list now holds only COM9 and the dialog starts over on
  // page 1.
  ports = {"COM9"};
  d.show();
  EXPECT_FALSE(d.onOptionsPage());
  EXPECT_EQ(d.CB_Com->currentText(), "COM9");
  EXPECT_FALSE(d.CB_Conf->isChecked());
  ports = {"COM2", "COM4"};
  // The list button re-reads the ports and selects the first entry again.
  click(d.Btn_COM_List);
  EXPECT_EQ(d.CB_Com->count(), 2);
  EXPECT_EQ(d.CB_Com->currentText(), "COM2");
}

TEST_F(UpdateDialogs, NextWithoutPortShowsTheMessage) {
  // With no port listed, Next on either dialog stays on page 1 and reports once per dialog.
  ports.clear();
  TFBootCAN can(context(5));
  can.show();
  click(can.Btn_Next);
  EXPECT_FALSE(can.onOptionsPage());
  TFBootSer ser(context(7));
  ser.show();
  click(ser.Btn_Next);
  EXPECT_FALSE(ser.onOptionsPage());
  EXPECT_EQ(errors(), QStringList({"Error! Select the COM port to use for the Update",
                                   "Error! Select the COM port to use for the Update"}));
  EXPECT_TRUE(starts.empty());
}

// Every two-page dialog: Back returns to page 1 as it was left, and Cancel
// closes the dialog from either page without starting anything.
TEST_F(UpdateDialogs, TheOptionsPageHasBackAndCancel) {
  TFBootCAN can(context(5));
  TFBootSer ser(context(7));
  TFBootTCP tcp(context(1));
  // Each case fills page 1 in its own way and says how to check that page 1 still shows it after
  // Back.
  const struct Case {
    BootWizardDialog* d;
    std::function<void()> fillPage1;
    std::function<bool()> page1AsLeft;
  } cases[] = {
      {&can, [&] { can.CB_Com->setEditText("/dev/pts/7"); },
       [&] { return can.CB_Com->currentText() == "/dev/pts/7" && can.CB_Com->isVisible(); }},
      {&ser, [&] { ser.CB_Com->setCurrentIndex(1); }, [&] { return ser.CB_Com->currentText() == "COM7"; }},
      {&tcp, [&] { click(tcp.Btn_Ping); }, [&] { return tcp.pingSucceeded() && tcp.ip->address() == lastIp; }},
  };
  for (const Case& c : cases) {
    const std::string name = c.d->objectName().toStdString();
    c.d->show();
    // For the TCP dialog this is a ping, which Next requires before it moves on.
    c.fillPage1();
    click(c.d->Btn_Next);
    ASSERT_TRUE(c.d->onOptionsPage()) << name;
    EXPECT_TRUE(c.d->Btn_Back->isVisible()) << name;
    EXPECT_TRUE(c.d->Btn_Cancel->isVisible()) << name;
    // Cleared on page 2 so the second Next can show whether page 2 also kept its state.
    c.d->CB_Read_Conf->setChecked(false);
    click(c.d->Btn_Back);
    EXPECT_FALSE(c.d->onOptionsPage()) << name;
    EXPECT_FALSE(c.d->Btn_Back->isVisible()) << name;
    EXPECT_TRUE(c.d->Btn_Next->isVisible()) << name;
    EXPECT_TRUE(c.page1AsLeft()) << name;
    click(c.d->Btn_Next);
    ASSERT_TRUE(c.d->onOptionsPage()) << name;
    EXPECT_FALSE(c.d->CB_Read_Conf->isChecked()) << name;  // the options as left too
    if (c.d == &can) saveSnapshot(c.d, "TFBootCAN_page2_back_cancel");
    click(c.d->Btn_Cancel);
    EXPECT_FALSE(c.d->isVisible()) << name;
    // Rejected is what a caller of exec would get back.
    EXPECT_EQ(c.d->result(), QDialog::Rejected) << name;
  }
  EXPECT_TRUE(starts.empty());
  EXPECT_TRUE(recorded.log.isEmpty());
}

// A port the list does not show can be typed: it is used as typed (without
// blanks around it). A blank port, or one the updater's command line could
// not carry, is refused on page 1 with the reason.
TEST_F(UpdateDialogs, APortCanBeTypedAndABadOneIsRefused) {
  const struct Case {
    const char* typed;
    QString error;         // empty: page 2 follows
    std::string argument;  // the port argument of the CAN line and of the serial line
    std::string serialArgument;
  } cases[] = {
      {"/dev/serial/by-id/usb-Conv_12-if00-port0", "", "/dev/serial/by-id/usb-Conv_12-if00-port0",
       "/dev/serial/by-id/usb-Conv_12-if00-port0"},
      {"  /dev/pts/7 ", "", "/dev/pts/7", "/dev/pts/7"},
      {"COM12", "", "COM12", "\\\\.\\COM12"},
      {"   ", "Error! Select the COM port to use for the Update", "", ""},
      {"COM 3", "The port COM 3 contains a blank, which would split it into two arguments of the updater", "", ""},
      {"CO\"M3", "The port CO\"M3 contains a double quote, which the updater's command line cannot carry", "", ""},
  };
  for (const Case& c : cases) {
    // Each case starts from empty starts and log, so the counts below refer to it alone.
    starts.clear();
    recorded.log.clear();
    TFBootCAN can(context(5));
    // Type 9 serial dialog; its line starts with the port and FW, like type 7's.
    TFBootSer ser(context(9));
    // CAN first, so starts[0] is the CAN line and starts[1] the serial one.
    for (BootWizardDialog* d : std::initializer_list<BootWizardDialog*>{&can, &ser}) {
      d->show();
      QComboBox* list = d == &can ? can.CB_Com : ser.CB_Com;
      ASSERT_TRUE(list->isEditable());
      // Clears the preselected COM3 so only the typed text is in the field.
      list->lineEdit()->clear();
      // keyClicks types character by character, blanks included, as a user would.
      QTest::keyClicks(list->lineEdit(), c.typed);
      click(d->Btn_Next);
      EXPECT_EQ(d->onOptionsPage(), c.error.isEmpty()) << c.typed;
      // Update only from page 2, so refused cases start nothing.
      if (d->onOptionsPage()) click(d->Btn_Update);
    }
    if (c.error.isEmpty()) {
      ASSERT_EQ(starts.size(), 2u) << c.typed;
      // The CAN line begins with the port, then the default baud index 0; for "  /dev/pts/7 " the
      // first 13 characters must be "/dev/pts/7 0 ", so the surrounding blanks were trimmed.
      EXPECT_EQ(starts[0].commandLine.substr(0, c.argument.size() + 3), c.argument + " 0 ") << c.typed;
      // The serial line has no baud index: the port is followed directly by FW, as in "\\.\COM12
      // FW " for COM12.
      EXPECT_EQ(starts[1].commandLine.substr(0, c.serialArgument.size() + 4), c.serialArgument + " FW ") << c.typed;
      EXPECT_TRUE(recorded.log.isEmpty()) << c.typed;
    } else {
      EXPECT_TRUE(starts.empty()) << c.typed;
      // Both dialogs refuse with the same reason.
      EXPECT_EQ(errors(), QStringList({c.error, c.error})) << c.typed;
    }
  }
}

TEST_F(UpdateDialogs, BootSerStepsAndTheExtraTokensOfType7) {
  TFBootSer d(context(7));
  d.show();
  EXPECT_EQ(d.windowTitle(), "Update Device by Serial");
  EXPECT_EQ(d.L_Steps[0]->text(), "Follow these steps to update from RS232:");
  EXPECT_EQ(d.L_Steps[4]->text(), "4 - Turn ON the Device");
  // Step 3 at y 131 and step 4 at y 176 leave room between them for the port list at y 151 and its
  // button at y 148.
  const QPoint steps[] = {{16, 75}, {36, 93}, {36, 112}, {36, 131}, {36, 176}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.L_Steps[i]->pos(), steps[i]) << i;
  EXPECT_EQ(d.CB_Com->pos(), QPoint(54, 151));
  EXPECT_EQ(d.Btn_COM_List->pos(), QPoint(209, 148));
  saveSnapshot(&d, "TFBootSer_page1");
  // Default options and COM3: every box checked, so all four option tokens are written.
  click(d.Btn_Next);
  click(d.Btn_Update);

  TFBootSer nine(context(9));
  nine.show();
  click(nine.Btn_Next);
  click(nine.Btn_Update);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].program, prog("Ser_40808_Update"));
  // Type 7 appends PG LP after the four option tokens; type 9's line below has the same four
  // without them.
  EXPECT_EQ(starts[0].commandLine, "\\\\.\\COM3 FW FR PW PR PG LP " + fw("sim40808.sim") + bin(""));
  EXPECT_EQ(starts[1].program, prog("Ser_40810_Update"));
  EXPECT_EQ(starts[1].commandLine, "\\\\.\\COM3 FW FR PW PR " + fw("sim40810.sim") + bin(""));
}

TEST_F(UpdateDialogs, BootTcpPingNextAndExecute) {
  // The address the ip fields are filled from on show.
  lastIp = "10.1.2.3";
  TFBootTCP d(context(1));
  d.show();
  EXPECT_EQ(d.windowTitle(), "Update Firmware from Etherner (UDP)");
  EXPECT_EQ(d.L_IP_Address->text(), "Insert the IP Address of HD40802");
  EXPECT_EQ(d.L_IP_Address->pos(), QPoint(16, 75));
  const int lefts[] = {35, 91, 147, 203};
  // The four address fields sit 56 px apart (35 + 56 = 91, and so on), all at y 97.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.ip->edits[i]->pos(), QPoint(lefts[i], 97));
  EXPECT_EQ(d.L_Ping->pos(), QPoint(16, 136));
  EXPECT_EQ(d.Btn_Ping->pos(), QPoint(35, 155));
  EXPECT_EQ(d.LPing->pos(), QPoint(151, 163));
  EXPECT_EQ(d.ip->address(), "10.1.2.3");

  click(d.Btn_Next);  // no ping yet
  EXPECT_EQ(recorded.lastText(), "Device not found in network");
  EXPECT_FALSE(d.onOptionsPage());

  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), "Device Found!");
  EXPECT_TRUE(d.LPing->styleSheet().contains("#008000"));
  // One answered ping counts two echoes in the fake network, all sent to the shown address.
  EXPECT_EQ(net.echoes, 2);
  EXPECT_EQ(net.lastTarget, "10.1.2.3");
  saveSnapshot(&d, "TFBootTCP_page1");

  // Changing the address takes the ping's success away.
  d.ip->edits[3]->setText("4");
  // setText alone does not emit textEdited, so the test emits it as a user's edit would.
  emit d.ip->edits[3]->textEdited("4");
  click(d.Btn_Next);
  EXPECT_FALSE(d.onOptionsPage());
  // Two messages now: the refused Next before the first ping and this one.
  EXPECT_EQ(recorded.log.size(), 2);

  click(d.Btn_Ping);
  click(d.Btn_Next);
  ASSERT_TRUE(d.onOptionsPage());
  // The successful ping followed by Next wrote the new address back through setLastIpAddress.
  EXPECT_EQ(lastIp, "10.1.2.4");
  EXPECT_EQ(d.CB_Firmware->text(), "Firmware");
  EXPECT_EQ(d.CB_Read_Conf->text(), "Read Project when finish");
  saveSnapshot(&d, "TFBootTCP_page2");
  click(d.Btn_Update);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, prog("TCP_40802_Update"));
  // The line starts with the pinged address and ends with bank.bin in the project's bin folder.
  EXPECT_EQ(starts[0].commandLine, "10.1.2.4 2007 FW FR PW PR " + fw("sim40802.sim") + bin("bank.bin"));
  // The dialog stays open after starting.
  EXPECT_TRUE(d.isVisible());
}

TEST_F(UpdateDialogs, BootTcpNotFoundAndBadAddress) {
  // No echo is answered from here on.
  net.answers = false;
  TFBootTCP d(context(3));
  d.show();
  EXPECT_EQ(d.L_IP_Address->text(), "Insert the IP Address of HD40804");
  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), "Device Not Found!");
  EXPECT_TRUE(d.LPing->styleSheet().contains("#ff0000"));
  EXPECT_EQ(net.echoes, 26);  // 400 ms each until 10 001 ms have passed

  // The fourth field is empty, so the address is refused before any echo: the count stays 26.
  setIp(d.ip, {"10", "0", "0", ""});
  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), "Error!!! Check the Ip Address");
  EXPECT_EQ(net.echoes, 26);
  // A failed ping leaves Next refused.
  click(d.Btn_Next);
  EXPECT_EQ(recorded.lastText(), "Device not found in network");
  EXPECT_EQ(lastIp, "192.168.2.205");  // only a successful ping stores it
}

TEST_F(UpdateDialogs, BootTcpWritesNetLoaderXmlBeforeStarting) {
  // Type 2 updates through NetLoader, which gets its settings from NetLoader.xml, not from the
  // command line, hence the empty line.
  TFBootTCP d(context(2));
  d.show();
  click(d.Btn_Ping);
  click(d.Btn_Next);
  // Read firmware cleared, so the expected file carries false in the second of the four options,
  // matching the second box.
  d.CB_Read_Firm->setChecked(false);
  click(d.Btn_Update);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, prog("NetLoader"));
  EXPECT_EQ(starts[0].commandLine, "");
  // The file must equal, byte for byte, what netLoaderXml writes for these folders, this address
  // and these options.
  const UpdateFolders f = UpdateFolders::native(dir.path(), dir.path() / "PROJECTS" / "Pump");
  EXPECT_EQ(readFileBytes(dir.path() / "NetLoader.xml"),
            netLoaderXml(2, f, "192.168.2.205", {true, false, true, true}, NetLoaderWriter::BootTCP));

  // A parameter file that cannot be written (a folder stands in its place):
  // shown, and NetLoader not started.
  UpdateDialogContext bad = context(7);
  // A second program folder with all updater files, so only the XML path can fail.
  bad.programFolder = dir.path() / "other";
  test::writeUpdaterFiles(bad.programFolder, bad.programFolder / "MASTER");
  // The sub folder keeps NetLoader.xml a non-empty folder, which no file can replace.
  std::filesystem::create_directories(bad.programFolder / "NetLoader.xml" / "sub");
  TFBootTCP t(bad);
  t.show();
  click(t.Btn_Ping);
  click(t.Btn_Next);
  click(t.Btn_Update);
  // Still the single start from the first dialog.
  EXPECT_EQ(starts.size(), 1u);
  ASSERT_FALSE(recorded.log.isEmpty());
  // The message names the file that could not be written.
  EXPECT_TRUE(recorded.lastText().contains("NetLoader.xml")) << recorded.lastText().toStdString();
  // Without NetLoader beside the program the file is not even written.
  bad.programFolder = dir.path() / "missing";
  TFBootTCP u(bad);
  u.show();
  click(u.Btn_Ping);
  click(u.Btn_Next);
  click(u.Btn_Update);
  EXPECT_EQ(starts.size(), 1u);
  EXPECT_EQ(recorded.lastText().toStdString(), "The updater program " + prog("missing/NetLoader") +
                                                   " was not found. The firmware file " +
                                                   prog("missing/MASTER/sim40808K.sim") + " was not found.");
  // The folder was never created, so nothing was written into it.
  EXPECT_FALSE(std::filesystem::exists(bad.programFolder));

  // MASTER kept elsewhere (the program's folder is read-only): the file still
  // goes beside the program, where NetLoader reads it, and names the firmware
  // in that MASTER.
  UpdateDialogContext moved = context(2);
  moved.masterFolder = dir.path() / "data" / "MASTER";
  // Updaters go to the program folder, the firmware to the moved MASTER.
  test::writeUpdaterFiles(dir.path(), moved.masterFolder);
  TFBootTCP m(moved);
  m.show();
  click(m.Btn_Ping);
  click(m.Btn_Next);
  click(m.Btn_Update);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].program, prog("NetLoader"));
  // value_or("") turns a missing file into a failed find below instead of an exception.
  const std::string xml = readFileBytes(dir.path() / "NetLoader.xml").value_or("");
  // Checks only the firmware entry, which must point into data/MASTER.
  EXPECT_NE(xml.find("<Ope_FileName>" + prog("data/MASTER/sim40803.sim") + "</Ope_FileName>"), std::string::npos)
      << xml;
}

TEST_F(UpdateDialogs, AddressEditsTakeValidAddressesAndDotsMoveOn) {
  lastIp = "10.0.0";  // three fields: not valid
  TFBootTCP d(context(1));
  // Fields set before show keep their values: show does not fill them from an address that is not
  // valid.
  setIp(d.ip, {"1", "2", "3", "4"});
  d.show();
  EXPECT_EQ(d.ip->address(), "1.2.3.4");

  setIp(d.ip, {"", "", "", ""});
  d.activateWindow();
  // Focus needs an active window, or keyClick to focusWidget() would find no widget.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  d.ip->edits[0]->setFocus();
  // Each key goes to whichever field has focus now, so digits reach later fields only if a dot
  // moved focus on: "192." fills the first field and the next "168" goes to the second.
  for (char c : std::string("192.168.2.5")) QTest::keyClick(QApplication::focusWidget(), c);
  // The dots themselves stay in no field.
  EXPECT_EQ(d.ip->edits[0]->text(), "192");
  EXPECT_EQ(d.ip->edits[1]->text(), "168");
  EXPECT_EQ(d.ip->edits[2]->text(), "2");
  EXPECT_EQ(d.ip->edits[3]->text(), "5");
}

TEST_F(UpdateDialogs, BootUsbRemembersItsOptions) {
  TFBoot d(context(5));
  d.setFormType(TFBoot::Usb);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Update Device by USB");
  EXPECT_EQ(d.L_SW_Desc->text(), "Update Device Using the USB Port");
  EXPECT_TRUE(d.P_Serial->isVisible());
  EXPECT_FALSE(d.P_IP_Address->isVisible());
  EXPECT_FALSE(d.P_Eth_Search->isVisible());
  EXPECT_EQ(d.width(), 449);
  // Height is exactly the visible panels stacked: title, serial, options, buttons; the hidden IP
  // and Ethernet search panels add nothing.
  EXPECT_EQ(d.height(), d.P_Title->height() + d.P_Serial->height() + d.P_Options->height() + d.P_Button->height());
  EXPECT_EQ(d.CB_Update_Options->currentText(), "Firmware + Configuration");
  EXPECT_FALSE(d.CB_Update_Option_Read_Back->isChecked());
  EXPECT_EQ(d.CB_COM_Port->currentText(), "COM3");
  saveSnapshot(&d, "TFBoot_usb");

  // COM7, the third update option and read-back.
  d.CB_COM_Port->setCurrentIndex(1);
  d.CB_Update_Options->setCurrentIndex(2);
  d.CB_Update_Option_Read_Back->setChecked(true);
  click(d.Btn_Update);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, prog("USB_40806_Update"));
  // Traced: \\.\COM7, then option index 2 gives NO NO for the two firmware tokens and PW for
  // writing the configuration; the checked read-back box adds PR.
  EXPECT_EQ(starts[0].commandLine, "\\\\.\\COM7 NO NO PW PR " + fw("sim40806.sim") + bin(""));

  // Hiding and showing keeps the chosen option and read-back box.
  d.hide();
  d.show();
  EXPECT_EQ(d.CB_Update_Options->currentIndex(), 2);
  EXPECT_TRUE(d.CB_Update_Option_Read_Back->isChecked());

  // The Ethernet form shares the remembered options.
  TFBoot eth(context(10));
  // A new dialog of another type and form starts with index 2, since bootOptionsMemory is shared,
  // not kept per dialog.
  eth.setFormType(TFBoot::Ethernet);
  eth.show();
  EXPECT_EQ(eth.CB_Update_Options->currentIndex(), 2);
}

TEST_F(UpdateDialogs, BootEthernetPingsThenStartsNetLoader) {
  TFBoot d(context(10));
  d.setFormType(TFBoot::Ethernet);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Update Device by Ethernet (UDP)");
  EXPECT_EQ(d.L_IP_Address->text(), "Insert the IP Address of Device");
  EXPECT_FALSE(d.P_Serial->isVisible());
  EXPECT_TRUE(d.P_IP_Address->isVisible());
  EXPECT_EQ(d.height(), d.P_Title->height() + d.P_IP_Address->height() + d.P_Options->height() + d.P_Button->height());
  // Filled from lastIp on show.
  EXPECT_EQ(d.ip->address(), "192.168.2.205");
  saveSnapshot(&d, "TFBoot_ethernet");

  // Option 1 with read-back; optionsFromEntry(1, true) gives the options the XML must hold for
  // that choice.
  d.CB_Update_Options->setCurrentIndex(1);
  d.CB_Update_Option_Read_Back->setChecked(true);
  // Execute pings first; the ping answers, so NetLoader starts.
  click(d.Btn_Update);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].program, prog("NetLoader"));
  EXPECT_EQ(starts[0].commandLine, "");
  const UpdateFolders f = UpdateFolders::native(dir.path(), dir.path() / "PROJECTS" / "Pump");
  EXPECT_EQ(readFileBytes(dir.path() / "NetLoader.xml"),
            netLoaderXml(10, f, "192.168.2.205", *optionsFromEntry(1, true), NetLoaderWriter::BootEthernet));

  net.answers = false;
  // Execute with no answer: Device Not Found!, and nothing starts.
  click(d.Btn_Update);
  // The 2 are the echoes of the answered ping before the first Execute.
  EXPECT_EQ(net.echoes, 2 + 13);  // 5001 ms in 400 ms steps
  // 300 is more than an address field can hold, so the address is refused and no echo is sent.
  setIp(d.ip, {"300", "1", "1", "1"});
  click(d.Btn_Update);
  EXPECT_EQ(errors(), QStringList({"Device Not Found!", "Error!!! Check the Ip Address"}));
  ASSERT_EQ(recorded.log.size(), 2);
  // Not found is a warning, a bad address an error.
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Warning);
  EXPECT_EQ(recorded.log[1].kind, RecordingMessages::Entry::Error);
  EXPECT_EQ(starts.size(), 1u);
}

// The machine's own ICMP echo behind the Ping button.
TEST_F(UpdateDialogs, RealPing) {
  // Skips, with the error as its reason, where this machine cannot send ICMP echoes.
  if (icmpEcho("127.0.0.1").kind == EchoResult::Error) GTEST_SKIP() << icmpEcho("127.0.0.1").error;
  UpdateDialogContext c = context(1);
  // Real echo and real clock replace the fakes, so the ping's waiting time passes in real time.
  c.echo = [](const std::string& ip) { return icmpEcho(ip); };
  c.clock = steadyMilliseconds;
  TFBootTCP d(c);
  d.show();
  setIp(d.ip, {"127", "0", "0", "1"});
  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), "Device Found!");

  // Echoes go to this machine only; an address that never answers is the
  // fake network's case (BootTcpNotFoundAndBadAddress).

  setIp(d.ip, {"host", "example", "com", ""});
  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), "Error!!! Check the Ip Address");
}

// A missing updater program or firmware file is named, and nothing starts.
// The firmware only counts when it is to be written.
TEST_F(UpdateDialogs, MissingUpdaterOrFirmwareIsNamedAndNothingStarts) {
  // With the USB updater gone but its firmware present, only the updater is named.
  std::filesystem::remove(dir.path() / "USB_40806_Update");
  TFBoot usb(context(5));
  usb.setFormType(TFBoot::Usb);
  usb.show();
  click(usb.Btn_Update);
  EXPECT_TRUE(starts.empty());
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_EQ(recorded.lastText().toStdString(), "The updater program " + prog("USB_40806_Update") + " was not found.");

  // Now the firmware is gone too, while the CAN updater is still present.
  std::filesystem::remove(dir.path() / "MASTER" / "sim40806.sim");
  TFBootCAN can(context(5));
  can.show();
  click(can.Btn_Next);
  click(can.Btn_Update);
  EXPECT_TRUE(starts.empty());
  // Every box is checked by default, so the firmware is to be written and its absence refuses the
  // start.
  EXPECT_EQ(recorded.lastText().toStdString(), "The firmware file " + prog("MASTER/sim40806.sim") + " was not found.");

  // Only the banks: the missing firmware does not matter.
  can.CB_Firmware->setChecked(false);
  click(can.Btn_Update);
  ASSERT_EQ(starts.size(), 1u);
  // NO for the cleared firmware box; FR, PW, PR follow from the boxes still checked, and the
  // firmware path still appears on the line.
  EXPECT_EQ(starts[0].commandLine, "COM3 0 NO FR PW PR " + fw("sim40806.sim") + bin(""));
  // The start that succeeded added no message.
  EXPECT_EQ(recorded.log.size(), 2);
}

// Two more clicks on Execute, as the window system queues them while the
// program processes no messages.
void postClicks(QWidget* w, int n) {
  // The middle of the widget, so the clicks hit the button.
  const QPointF at = QRectF(w->rect()).center();
  for (int i = 0; i < n; ++i) {
    // Posted, not sent: the events wait in the queue until the event loop runs again, as clicks
    // made during a blocking call would.
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    // The release carries no held buttons, completing one click per pair.
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
  }
}

// While the updater runs, the program takes no input: its windows are
// disabled and show that they wait, and clicks made meanwhile are dropped
// instead of starting the updater a second time once the first has ended.
TEST_F(UpdateDialogs, InputDuringTheUpdaterRunIsDroppedAndTheWindowsShowTheyWait) {
  QWidget mainWindow;
  mainWindow.setObjectName("FTessaroFirmWare");
  mainWindow.show();
  struct Seen {
    bool mainEnabled, dialogEnabled, waitCursor;
    QString title;
  };
  std::vector<Seen> seen;
  // Set after construction; startProgram runs only on a click, by which time it points at d.
  TFBootCAN* dialog = nullptr;
  UpdateDialogContext c = context(5);
  // Records how the windows look while the updater runs, that is, during this call.
  c.startProgram = [&](const std::string& p, const std::string& l) {
    starts.push_back({p, l});
    const QCursor* cursor = QApplication::overrideCursor();
    // overrideCursor() is null when no override is set, hence the check before shape().
    seen.push_back({mainWindow.isEnabled(), dialog->isEnabled(), cursor && cursor->shape() == Qt::WaitCursor,
                    dialog->windowTitle()});
    // Posts the two extra clicks only during the first start, so any second start can only come
    // from them.
    if (starts.size() == 1) postClicks(dialog->Btn_Update, 2);
  };
  TFBootCAN d(c, &mainWindow);
  dialog = &d;
  d.show();
  click(d.Btn_Next);
  click(d.Btn_Update);
  test::processPostedEvents();  // every click posted while the updater ran
  ASSERT_EQ(starts.size(), 1u) << "a click made while the updater ran started it again";
  EXPECT_FALSE(seen[0].mainEnabled);
  EXPECT_FALSE(seen[0].dialogEnabled);
  EXPECT_TRUE(seen[0].waitCursor);
  // The title names the updater being waited for.
  EXPECT_EQ(seen[0].title, "Update Device by CAN Bus - waiting for CAN_40806_Update to end");

  // Afterwards everything is as before, and a new click is a new update.
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_TRUE(d.isEnabled());
  EXPECT_EQ(d.windowTitle(), "Update Device by CAN Bus");
  // The override cursor is removed, not just changed back.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // A click after the run starts the updater again.
  click(d.Btn_Update);
  EXPECT_EQ(starts.size(), 2u);
}

// Which entry of the text table each caption, hint, list entry and message
// of the update dialogs takes.
TEST_F(UpdateDialogs, BootCanTexts) {
  // Set before the dialog is built, so its captions come from the index table.
  useIndexTexts();
  ports = {"COM3"};
  TFBootCAN d(context(5));
  // Checked before show, so the captions are set in the constructor.
  EXPECT_EQ(d.windowTitle(), indexText(163));
  EXPECT_EQ(d.L_SW_Desc->text(), indexText(164));
  EXPECT_EQ(d.Btn_COM_List->toolTip(), indexText(165));
  EXPECT_EQ(d.L_COM_List->text(), indexText(166));
  EXPECT_EQ(d.L_Baud->text(), indexText(167));
  EXPECT_EQ(items(d.CB_CAN_Search), range(168, 179));
  EXPECT_EQ(d.CB_CAN_Search->currentIndex(), 0);
  EXPECT_EQ(d.L_Options->text(), indexText(180));
  const QStringList boxes{d.CB_Firmware->text(), d.CB_Read_Firm->text(), d.CB_Conf->text(), d.CB_Read_Conf->text()};
  EXPECT_EQ(boxes, range(181, 184));
  for (QCheckBox* b : {d.CB_Firmware, d.CB_Read_Firm, d.CB_Conf, d.CB_Read_Conf}) EXPECT_TRUE(b->isChecked());
  EXPECT_EQ(d.Btn_Cancel->text(), indexText(185));
  EXPECT_EQ(d.Btn_Next->text(), indexText(186));
  EXPECT_EQ(d.Btn_Update->text(), indexText(187));
  // The software code is no table text and stays as it is.
  EXPECT_EQ(d.L_SW_Code->text(), "SW40806");

  // The port list is read on show, so clearing it here leaves the list empty.
  ports.clear();
  d.show();
  click(d.Btn_Next);
  // Text 188 is the no-port message, shown as an error.
  EXPECT_EQ(errors(), QStringList{indexText(188)});
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_FALSE(d.onOptionsPage());
}

TEST_F(UpdateDialogs, BootSerTexts) {
  useIndexTexts();
  ports = {"COM3"};
  TFBootSer d(context(9));
  EXPECT_EQ(d.windowTitle(), indexText(686));
  EXPECT_EQ(d.L_SW_Desc->text(), indexText(687));
  QStringList steps;
  for (QLabel* l : d.L_Steps) steps << l->text();
  // Five step labels, texts 688 to 692.
  EXPECT_EQ(steps, range(688, 692));
  EXPECT_EQ(d.Btn_COM_List->toolTip(), indexText(693));
  EXPECT_EQ(d.L_Options->text(), indexText(694));
  const QStringList boxes{d.CB_Firmware->text(), d.CB_Read_Firm->text(), d.CB_Conf->text(), d.CB_Read_Conf->text()};
  EXPECT_EQ(boxes, range(695, 698));
  for (QCheckBox* b : {d.CB_Firmware, d.CB_Read_Firm, d.CB_Conf, d.CB_Read_Conf}) EXPECT_TRUE(b->isChecked());
  EXPECT_EQ(d.Btn_Cancel->text(), indexText(699));
  EXPECT_EQ(d.Btn_Next->text(), indexText(700));
  EXPECT_EQ(d.Btn_Update->text(), indexText(701));

  ports.clear();
  d.show();
  click(d.Btn_Next);
  // Text 702 is the serial dialog's no-port message.
  EXPECT_EQ(errors(), QStringList{indexText(702)});
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
}

TEST_F(UpdateDialogs, BootTcpTextsAndPingResults) {
  useIndexTexts();
  ports = {"COM3"};
  // The address label ends with the HD code of the Ethernet types, HD40802 for the others.
  struct Case {
    ProductType type;
    const char* code;
  } labels[] = {{1, "HD40802"}, {2, "HD40803"}, {3, "HD40804"},  {7, "HD40808"},
                {9, "HD40810"}, {5, "HD40802"}, {10, "HD40802"}, {1006, "HD40802"}};
  for (const auto& c : labels) {
    TFBootTCP d(context(c.type));
    d.show();
    // Text 303 followed by the code, as in t303HD40803 for type 2.
    EXPECT_EQ(d.L_IP_Address->text(), indexText(303) + c.code) << c.type;
  }

  TFBootTCP d(context(1));
  EXPECT_EQ(d.windowTitle(), indexText(302));
  EXPECT_EQ(d.L_Ping->text(), indexText(304));
  EXPECT_EQ(d.Btn_Ping->text(), indexText(305));
  EXPECT_EQ(d.Btn_Cancel->text(), indexText(306));
  EXPECT_EQ(d.Btn_Next->text(), indexText(307));
  EXPECT_EQ(d.L_Options->text(), indexText(308));
  const QStringList boxes{d.CB_Firmware->text(), d.CB_Read_Firm->text(), d.CB_Conf->text(), d.CB_Read_Conf->text()};
  EXPECT_EQ(boxes, range(309, 312));
  for (QCheckBox* b : {d.CB_Firmware, d.CB_Read_Firm, d.CB_Conf, d.CB_Read_Conf}) EXPECT_TRUE(b->isChecked());
  EXPECT_EQ(d.Btn_Update->text(), indexText(313));

  d.show();
  // The ping result label is blank until a ping.
  EXPECT_TRUE(d.LPing->text().isEmpty());
  click(d.Btn_Next);
  // Next before any ping gives text 317.
  EXPECT_EQ(errors(), QStringList{indexText(317)});
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);

  click(d.Btn_Ping);
  // 314 for found, 315 for not found, 316 for a bad address.
  EXPECT_EQ(d.LPing->text(), indexText(314));
  net.answers = false;
  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), indexText(315));
  d.ip->edits[3]->setText("");
  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), indexText(316));
}

TEST_F(UpdateDialogs, BootTextsOfBothForms) {
  useIndexTexts();
  ports = {"COM3"};
  TFBoot usb(context(5));
  usb.setFormType(TFBoot::Usb);
  usb.show();
  EXPECT_EQ(usb.windowTitle(), indexText(784));
  EXPECT_EQ(usb.L_SW_Desc->text(), indexText(785));
  EXPECT_EQ(usb.L_COM_Port->text(), indexText(806));
  EXPECT_EQ(usb.Btn_COM_List->toolTip(), indexText(808));
  EXPECT_EQ(usb.L_Update_Option->text(), indexText(794));
  EXPECT_EQ(items(usb.CB_Update_Options), range(795, 797));
  EXPECT_EQ(usb.CB_Update_Option_Read_Back->text(), indexText(798));
  EXPECT_EQ(usb.Btn_Cancel->text(), indexText(799));
  EXPECT_EQ(usb.Btn_Update->text(), indexText(800));
  const QStringList hints{usb.CB_Update_Options->toolTip(), usb.CB_Update_Option_Read_Back->toolTip(),
                          usb.Btn_Cancel->toolTip(), usb.Btn_Update->toolTip()};
  // Hints of the option list, the read-back box, Cancel and Update: texts 812 to 815.
  EXPECT_EQ(hints, range(812, 815));
  EXPECT_EQ(usb.L_SW_Code->text(), "SW40806");
  // Hidden so only eth is shown from here on.
  usb.hide();

  TFBoot eth(context(10));
  eth.setFormType(TFBoot::Ethernet);
  eth.show();
  EXPECT_EQ(eth.windowTitle(), indexText(782));
  EXPECT_EQ(eth.L_SW_Desc->text(), indexText(783));
  EXPECT_EQ(eth.L_IP_Address->text(), indexText(786));
  QStringList ipHints;
  for (QLineEdit* e : eth.ip->edits) ipHints << e->toolTip();
  EXPECT_EQ(ipHints, range(801, 804));
  // Both forms use option entries 795 to 797 and Update caption 800.
  EXPECT_EQ(items(eth.CB_Update_Options), range(795, 797));
  EXPECT_EQ(eth.Btn_Update->text(), indexText(800));

  // Execute pings first: no answer gives text 816, a bad address text 817.
  net.answers = false;
  click(eth.Btn_Update);
  eth.ip->edits[0]->setText("300");
  click(eth.Btn_Update);
  EXPECT_EQ(errors(), QStringList({indexText(816), indexText(817)}));
  // Neither Execute started anything.
  EXPECT_TRUE(starts.empty());
}

}  // namespace
}  // namespace tessaro
