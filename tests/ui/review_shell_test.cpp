// Where every fixed control of the shell's windows stands and which entry of
// the text table each caption, hint and message takes. A language file that
// replaces every entry with "t<index>" makes a wrong index visible.
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "shell/ui/project_dialogs.hpp"
#include "shell/ui/soft_options_dialog.hpp"
#include "shell_test_util.hpp"

using namespace tessaro;
using tessaro::test::ShellFixture;

namespace {

// Combines gtest with the shell fixture, which gives the project folder, makeMain, makeProject,
// labelText, and the `recorded` message log.
class ReviewShellTest : public ::testing::Test, public ShellFixture {
 protected:
  // English.lng with "STRn = tn" for every entry: the start-up language.
  void writeIndexLanguage() {
    // The LANGUAGE folder may not exist yet in a new fixture folder.
    std::filesystem::create_directories(folder() / "LANGUAGE");
    std::string text = "[index]\r\n";
    // Every entry becomes "STRi = ti" with CRLF line ends. For i = 22 the line is "STR22 = t22",
    // so a caption that reads t22 came from entry 22.
    for (int i = 0; i < kTextCount; ++i) text += "STR" + std::to_string(i) + " = t" + std::to_string(i) + "\r\n";
    writeFileAtomic(folder() / "LANGUAGE" / "English.lng", text);
  }
  // The text each control should show when it takes entry `index`: t(22) gives "t22".
  static QString t(int index) { return QStringLiteral("t%1").arg(index); }
};

TEST_F(ReviewShellTest, MainWindowFixedControlsStandInPlace) {
  auto w = makeMain(5);
  // The window is shown before positions are read.
  w->show();
  struct Case {
    const char* name;
    QPoint pos;
  } cases[] = {
      {"L_SW_Code", {16, 8}},       {"L_SW_Desc", {16, 42}},    {"Btn_Info", {516, 8}},
      {"Btn_Opz", {574, 8}},        {"Btn_Close", {632, 8}},    {"L_Begin", {16, 84}},
      {"Shape2", {80, 70}},         {"L_Name_Conf", {87, 75}},  {"L_Name_Conf_L2", {87, 88}},
  };
  for (const auto& c : cases) {
    auto* widget = w->findChild<QWidget*>(QLatin1String(c.name));
    // A fatal assert, so a missing control stops here instead of being dereferenced as null.
    ASSERT_NE(widget, nullptr) << c.name;
    EXPECT_EQ(widget->pos(), c.pos) << c.name;
  }
}

TEST_F(ReviewShellTest, MainWindowCaptionsByTextIndex) {
  // The language file must exist before makeMain, because it is the start-up language the window
  // reads.
  writeIndexLanguage();
  auto w = makeMain(4);
  struct Case {
    const char* name;
    int text;
  } labels[] = {{"L_Begin", 0},  {"L_Step_1", 1}, {"L_Step_2", 2}, {"L_Step_3", 3},       {"L_Step_4", 4},
                {"L_Step_5", 5}, {"L_Step_6", 6}, {"L_Step_7", 7}, {"L_Step_8", 336},     {"L_Name_Conf", 8},
                {"L_Name_Conf_L2", 9}};
  for (const auto& c : labels) EXPECT_EQ(labelText(w.get(), c.name), t(c.text)) << c.name;

  const Case buttons[] = {
      {"Btn_New", 11},
      {"Btn_Open", 12},
      {"Btn_Prm_Gen", 13},
      {"Btn_Receive_J1939", 14},
      {"Btn_Transmit_J1939", 15},
      {"Btn_Define_Receive_J1939", 16},
      {"Btn_Define_Transmit_J1939", 17},
      {"Btn_CreateBin", 18},
      {"Btn_Modbus_Write_Request", 334},
      {"Btn_Modbus_Read_Request", 335},
      {"Btn_Define_Receive_SDO", 337},
      {"Btn_Define_Transmit_SDO", 338},
      {"Btn_Define_Receive_TPDO", 339},
      {"Btn_Define_Transmit_RPDO", 340},
      {"Btn_Set_SDO_Client", 341},
      {"Btn_Set_NodeGuard", 342},
      {"Btn_CANopen_EDSFile", 343},
      {"Btn_Receive_CAN", 591},
      {"Btn_Transmit_CAN", 592},
      {"Btn_CreateBin_USB", 818},
  };
  for (const auto& c : buttons) EXPECT_EQ(w->button(QLatin1String(c.name))->text(), t(c.text)) << c.name;
  // These three buttons take their entry as a tooltip, not as a caption.
  const Case hints[] = {{"Btn_Info", 19}, {"Btn_Opz", 20}, {"Btn_Close", 21}};
  for (const auto& c : hints) EXPECT_EQ(w->button(QLatin1String(c.name))->toolTip(), t(c.text)) << c.name;
  // Three captions are not translated.
  EXPECT_EQ(w->button("Btn_Define_Alarms_DM1")->text(), "Define Alarms DM1");
  EXPECT_EQ(w->button("Btn_Modbus_Read_DM1")->text(), "Modbus Read DM1");
  EXPECT_EQ(w->button("Btn_GSD_File")->text(), "GSD File");

  // Without a project a step button answers with text 22.
  w->show();
  // Without an active project, a step button shows exactly one message, text 22.
  QTest::mouseClick(w->button("Btn_Prm_Gen"), Qt::LeftButton);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].text, t(22));

  // With a project: text 10 and the name.
  w->setActiveProject("Pump");
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf"), t(10));
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf_L2"), "Pump");
}

TEST_F(ReviewShellTest, ShellDialogCaptionsByTextIndex) {
  writeIndexLanguage();
  // Creating "Pump" first is what makes that name refused below, with text 30.
  makeProject("Pump");
  auto w = makeMain(5);

  struct Case {
    const char* name;
    int text;
  };
  TFNew_Project* n = w->newProjectDialog();
  EXPECT_EQ(n->windowTitle(), t(24));
  for (const Case& c : {Case{"L_SW_Desc", 25}, Case{"Label1", 26}}) EXPECT_EQ(labelText(n, c.name), t(c.text)) << c.name;
  for (const Case& c : {Case{"Btn_OK", 27}, Case{"Btn_Cancel", 28}})
    EXPECT_EQ(n->findChild<QPushButton*>(QLatin1String(c.name))->text(), t(c.text)) << c.name;
  // The code label is not translated.
  EXPECT_EQ(labelText(n, "L_SW_Code"), "SW40806");
  // The three refusals of a new name.
  n->show();
  struct Refusal {
    const char* name;
    int text;
  } refusals[] = {{"", 31}, {"Pump", 30}, {"a/b", 29}};
  for (const auto& r : refusals) {
    // Cleared for each case, so each refusal must give exactly one message.
    recorded.log.clear();
    n->findChild<QLineEdit*>("E_New_Proj")->setText(QString::fromUtf8(r.name));
    // Calls the OK handler directly, the same path a click on OK takes.
    n->Btn_OKClick();
    ASSERT_EQ(recorded.log.size(), 1) << r.name;
    EXPECT_EQ(recorded.log[0].text, t(r.text)) << r.name;
  }
  n->hide();

  TFOpenConf* o = w->openConfDialog();
  EXPECT_EQ(o->windowTitle(), t(32));
  for (const Case& c : {Case{"L_SW_Desc", 33}, Case{"Label1", 34}}) EXPECT_EQ(labelText(o, c.name), t(c.text)) << c.name;
  for (const Case& c : {Case{"Btn_OK", 35}, Case{"Btn_Cancel", 36}})
    EXPECT_EQ(o->findChild<QPushButton*>(QLatin1String(c.name))->text(), t(c.text)) << c.name;

  TFSoftOptions* s = w->optionsDialog();
  EXPECT_EQ(s->windowTitle(), t(189));
  EXPECT_EQ(labelText(s, "L_SW_Desc"), t(190));
  EXPECT_EQ(labelText(s, "L_SW_Code"), "SW40806");
  auto* tabs = s->findChild<QTabWidget*>("PC_Options");
  EXPECT_EQ(tabs->tabText(0), t(191));
  EXPECT_EQ(tabs->tabText(1), t(192));
  EXPECT_EQ(labelText(s, "L_Sel_Lang"), t(193));
  // Even before showing, the page label joins entries 194 and 195 with the page numbers "1" and
  // "1".
  EXPECT_EQ(labelText(s, "L_Page_Lang"), t(194) + "1" + t(195) + "1");
  const Case optionButtons[] = {{"Btn_Prev", 196}, {"Btn_Next", 197}, {"Btn_Check_Update", 200},
                                {"Btn_OK", 201},   {"Btn_Cancel", 202}};
  for (const auto& c : optionButtons)
    EXPECT_EQ(s->findChild<QPushButton*>(QLatin1String(c.name))->text(), t(c.text)) << c.name;
  EXPECT_EQ(s->findChild<QCheckBox*>("CB_En_Con")->text(), t(198));
  EXPECT_EQ(s->findChild<QCheckBox*>("CB_Update")->text(), t(199));

  // Shown: the language in use after text 193, the page count after text 195.
  s->show();
  // Showing appends the current language, "English", after entry 193.
  EXPECT_EQ(labelText(s, "L_Sel_Lang"), t(193) + "English");
  EXPECT_EQ(labelText(s, "L_Page_Lang"), t(194) + "1" + t(195) + "1");
  s->hide();
}

// Only plain language files are offered: a read-only one is left out, a
// hidden one is listed.
TEST_F(ReviewShellTest, LanguageListLeavesOutReadOnlyFiles) {
  auto w = makeMain(5);
  const auto lang = w->context().folders.language;
  // Four plain files, one of them hidden by its leading dot.
  for (const char* f : {"Alpha.lng", "Beta.lng", "Gamma.lng", ".Hidden.lng"}) writeFileAtomic(lang / f, std::string("STR1 = x\n"));
  // A directory whose name ends in .lng must not be listed.
  std::filesystem::create_directories(lang / "Folder.lng");
  // A fatal assert on chmod, since the test means nothing if Beta.lng did not become read-only.
  ASSERT_EQ(::chmod((lang / "Beta.lng").c_str(), 0444), 0);
  TFSoftOptions* d = w->optionsDialog();
  d->show();
  // Beta.lng is missing as read-only, and Folder.lng is missing as a directory. ".Hidden.lng"
  // comes first because the dot sorts before letters.
  EXPECT_EQ(d->SL_Languages, QStringList({".Hidden.lng", "Alpha.lng", "Gamma.lng"}));
  d->hide();
}

}  // namespace
