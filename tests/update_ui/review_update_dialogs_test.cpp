// Which entry of the text table each caption, hint, list entry and message of
// the update dialogs takes. A table whose every entry is "t<index>" makes a
// wrong index visible.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "temp_dir.hpp"
#include "test_support.hpp"
#include "uikit/messages.hpp"
#include "update/ui/boot_dialogs.hpp"

namespace tessaro {
namespace {

// Expected caption for a table index: t(163) is "t163", the form every table entry takes.
QString t(int index) { return QStringLiteral("t%1").arg(index); }

class ReviewUpdateDialogs : public ::testing::Test {
 protected:
  // Installs the recorder first so every message a dialog shows during the test ends up in
  // recorded.log.
  void SetUp() override {
    setMessages(&recorded);
    // Remembered boot options are shared by the dialogs, so they are cleared for each test.
    bootOptionsMemory() = {};
    std::string lines;
    // One line per index below kTextCount, as in "STR163 = t163"; every dialog built here takes
    // its captions from this table.
    for (int i = 0; i < kTextCount; ++i) lines += "STR" + std::to_string(i) + " = t" + std::to_string(i) + "\n";
    texts.applyLanguageText(lines);
    std::filesystem::create_directories(dir.path() / "PROJECTS" / "Pump" / "bin");
    test::writeUpdaterFiles(dir.path(), dir.path() / "MASTER");
  }
  // Unhooks the recorder before it is destroyed with the fixture.
  void TearDown() override { setMessages(nullptr); }

  UpdateDialogContext context(ProductType type) {
    UpdateDialogContext c;
    c.type = type;
    c.texts = &texts;
    c.swCode = QString::fromLatin1(productInfoOrDefault(type).swCode);
    c.programFolder = dir.path();
    c.projectPath = [this] { return dir.path() / "PROJECTS" / "Pump"; };
    // Starts are only recorded, so BootTextsOfBothForms can check that none happened.
    c.startProgram = [this](const std::string& p, const std::string& l) { starts.push_back({p, l}); };
    c.listComPorts = [this] { return ports; };
    c.echo = net.echo();
    c.clock = net.clock();
    c.lastIpAddress = [] { return std::string("192.168.2.205"); };
    c.setLastIpAddress = [](const std::string&) {};
    return c;
  }
  // Message texts in the order shown.
  QStringList messageTexts() const {
    QStringList l;
    for (const auto& e : recorded.log) l << e.text;
    return l;
  }
  static QStringList items(QComboBox* b) {
    QStringList l;
    for (int i = 0; i < b->count(); ++i) l << b->itemText(i);
    return l;
  }
  static QStringList range(int first, int last) {
    QStringList l;
    for (int i = first; i <= last; ++i) l << t(i);
    return l;
  }
  static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  TempDir dir;
  TextTable texts;
  RecordingMessages recorded;
  std::vector<test::StartRecord> starts;
  // One port so Next has something to pick until a test clears the list.
  std::vector<std::string> ports{"COM3"};
  // Pings answer unless net.answers is set false.
  test::FakeNetwork net;
};

TEST_F(ReviewUpdateDialogs, BootCanTexts) {
  TFBootCAN d(context(5));
  EXPECT_EQ(d.windowTitle(), t(163));
  EXPECT_EQ(d.L_SW_Desc->text(), t(164));
  EXPECT_EQ(d.Btn_COM_List->toolTip(), t(165));
  EXPECT_EQ(d.L_COM_List->text(), t(166));
  EXPECT_EQ(d.L_Baud->text(), t(167));
  EXPECT_EQ(items(d.CB_CAN_Search), range(168, 179));
  EXPECT_EQ(d.CB_CAN_Search->currentIndex(), 0);
  EXPECT_EQ(d.L_Options->text(), t(180));
  const QStringList boxes{d.CB_Firmware->text(), d.CB_Read_Firm->text(), d.CB_Conf->text(), d.CB_Read_Conf->text()};
  EXPECT_EQ(boxes, range(181, 184));
  for (QCheckBox* b : {d.CB_Firmware, d.CB_Read_Firm, d.CB_Conf, d.CB_Read_Conf}) EXPECT_TRUE(b->isChecked());
  EXPECT_EQ(d.Btn_Cancel->text(), t(185));
  EXPECT_EQ(d.Btn_Next->text(), t(186));
  EXPECT_EQ(d.Btn_Update->text(), t(187));
  // Not a table text: it comes from the product's software code.
  EXPECT_EQ(d.L_SW_Code->text(), "SW40806");

  // Cleared before show, which reads the port list.
  ports.clear();
  d.show();
  click(d.Btn_Next);
  // Text 188 is the no-port message.
  EXPECT_EQ(messageTexts(), QStringList{t(188)});
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
  EXPECT_FALSE(d.onOptionsPage());
}

TEST_F(ReviewUpdateDialogs, BootSerTexts) {
  TFBootSer d(context(9));
  EXPECT_EQ(d.windowTitle(), t(686));
  EXPECT_EQ(d.L_SW_Desc->text(), t(687));
  QStringList steps;
  for (QLabel* l : d.L_Steps) steps << l->text();
  // Five step labels, texts 688 to 692.
  EXPECT_EQ(steps, range(688, 692));
  EXPECT_EQ(d.Btn_COM_List->toolTip(), t(693));
  EXPECT_EQ(d.L_Options->text(), t(694));
  const QStringList boxes{d.CB_Firmware->text(), d.CB_Read_Firm->text(), d.CB_Conf->text(), d.CB_Read_Conf->text()};
  EXPECT_EQ(boxes, range(695, 698));
  for (QCheckBox* b : {d.CB_Firmware, d.CB_Read_Firm, d.CB_Conf, d.CB_Read_Conf}) EXPECT_TRUE(b->isChecked());
  EXPECT_EQ(d.Btn_Cancel->text(), t(699));
  EXPECT_EQ(d.Btn_Next->text(), t(700));
  EXPECT_EQ(d.Btn_Update->text(), t(701));

  ports.clear();
  d.show();
  click(d.Btn_Next);
  // Text 702 is the serial dialog's no-port message.
  EXPECT_EQ(messageTexts(), QStringList{t(702)});
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);
}

TEST_F(ReviewUpdateDialogs, BootTcpTextsAndPingResults) {
  // The address label ends with the HD code of the Ethernet types, HD40802 for the others.
  struct Case {
    ProductType type;
    const char* code;
  } labels[] = {{1, "HD40802"}, {2, "HD40803"}, {3, "HD40804"}, {7, "HD40808"},
                {9, "HD40810"}, {5, "HD40802"}, {10, "HD40802"}, {1006, "HD40802"}};
  for (const auto& c : labels) {
    TFBootTCP d(context(c.type));
    d.show();
    // Text 303 followed by the code, as in t303HD40803 for type 2.
    EXPECT_EQ(d.L_IP_Address->text(), t(303) + c.code) << c.type;
  }

  TFBootTCP d(context(1));
  EXPECT_EQ(d.windowTitle(), t(302));
  EXPECT_EQ(d.L_Ping->text(), t(304));
  EXPECT_EQ(d.Btn_Ping->text(), t(305));
  EXPECT_EQ(d.Btn_Cancel->text(), t(306));
  EXPECT_EQ(d.Btn_Next->text(), t(307));
  EXPECT_EQ(d.L_Options->text(), t(308));
  const QStringList boxes{d.CB_Firmware->text(), d.CB_Read_Firm->text(), d.CB_Conf->text(), d.CB_Read_Conf->text()};
  EXPECT_EQ(boxes, range(309, 312));
  for (QCheckBox* b : {d.CB_Firmware, d.CB_Read_Firm, d.CB_Conf, d.CB_Read_Conf}) EXPECT_TRUE(b->isChecked());
  EXPECT_EQ(d.Btn_Update->text(), t(313));

  d.show();
  // Blank until the first ping.
  EXPECT_TRUE(d.LPing->text().isEmpty());
  click(d.Btn_Next);
  EXPECT_EQ(messageTexts(), QStringList{t(317)});
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Error);

  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), t(314));
  net.answers = false;
  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), t(315));
  // An empty fourth field makes the address bad, giving text 316.
  d.ip->edits[3]->setText("");
  click(d.Btn_Ping);
  EXPECT_EQ(d.LPing->text(), t(316));
}

TEST_F(ReviewUpdateDialogs, BootTextsOfBothForms) {
  TFBoot usb(context(5));
  usb.setFormType(TFBoot::Usb);
  usb.show();
  EXPECT_EQ(usb.windowTitle(), t(784));
  EXPECT_EQ(usb.L_SW_Desc->text(), t(785));
  EXPECT_EQ(usb.L_COM_Port->text(), t(806));
  EXPECT_EQ(usb.Btn_COM_List->toolTip(), t(808));
  EXPECT_EQ(usb.L_Update_Option->text(), t(794));
  EXPECT_EQ(items(usb.CB_Update_Options), range(795, 797));
  EXPECT_EQ(usb.CB_Update_Option_Read_Back->text(), t(798));
  EXPECT_EQ(usb.Btn_Cancel->text(), t(799));
  EXPECT_EQ(usb.Btn_Update->text(), t(800));
  const QStringList hints{usb.CB_Update_Options->toolTip(), usb.CB_Update_Option_Read_Back->toolTip(),
                          usb.Btn_Cancel->toolTip(), usb.Btn_Update->toolTip()};
  EXPECT_EQ(hints, range(812, 815));
  EXPECT_EQ(usb.L_SW_Code->text(), "SW40806");
  usb.hide();

  TFBoot eth(context(10));
  eth.setFormType(TFBoot::Ethernet);
  eth.show();
  EXPECT_EQ(eth.windowTitle(), t(782));
  EXPECT_EQ(eth.L_SW_Desc->text(), t(783));
  EXPECT_EQ(eth.L_IP_Address->text(), t(786));
  QStringList ipHints;
  for (QLineEdit* e : eth.ip->edits) ipHints << e->toolTip();
  EXPECT_EQ(ipHints, range(801, 804));
  EXPECT_EQ(items(eth.CB_Update_Options), range(795, 797));
  EXPECT_EQ(eth.Btn_Update->text(), t(800));

  // Execute pings first: no answer gives text 816, a bad address text 817.
  net.answers = false;
  // No answer gives text 816.
  click(eth.Btn_Update);
  // 300 is out of range for an address field, giving text 817.
  eth.ip->edits[0]->setText("300");
  click(eth.Btn_Update);
  EXPECT_EQ(messageTexts(), QStringList({t(816), t(817)}));
  // Neither Execute started anything.
  EXPECT_TRUE(starts.empty());
}

}  // namespace
}  // namespace tessaro
