// No window opens larger than the screen, and every window that holds a grid
// can be resized with the grid taking the extra room. Run on a 1280 x 1024
// screen at 150 % (see main.cpp).
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "apps/dialog_wiring.hpp"
#include "canupdate/ui/main_window.hpp"
#include "gateway_sim/model_transport.hpp"
#include "shell/ui/about_dialog.hpp"
#include "shell/ui/project_dialogs.hpp"
#include "shell/ui/soft_options_dialog.hpp"
#include "shell_test_util.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/ui/modbus_master_registers_dialog.hpp"
#include "tables/ui/pargen_dialog.hpp"
#include "tables/ui/table_dialog.hpp"
#include "update/ui/update_device_ui.hpp"

namespace tessaro {
namespace {

QRect screenArea(QWidget* w) { return w->screen()->availableGeometry(); }

// The title bar and borders a desktop adds; the offscreen platform draws
// almost none, so the test adds them.
constexpr int kTitleBar = 32;

// Shows the window, checks that its frame, with a real title bar, lies
// within the screen, hides it.
void expectOnScreen(QWidget* w, const std::string& name) {
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w)) << name;
  const QRect area = screenArea(w);
  const QRect frame = w->frameGeometry().adjusted(0, 0, 0, kTitleBar);
  EXPECT_LE(frame.width(), area.width()) << name;
  EXPECT_LE(frame.height(), area.height()) << name << ": " << w->height() << " high";
  EXPECT_TRUE(area.contains(w->frameGeometry()))
      << name << ": frame " << frame.width() << "x" << frame.height() << " at " << frame.x() << "," << frame.y()
      << " on " << area.width() << "x" << area.height();
  w->hide();
}

class ScreenFit : public ::testing::Test, public test::ShellFixture {};

TEST_F(ScreenFit, TheScreenIsTheOneOfTheIssue) {
  const QScreen* s = QGuiApplication::primaryScreen();
  if (qgetenv("QT_SCALE_FACTOR") != "1.5") GTEST_SKIP() << "run at another scale";
  EXPECT_EQ(s->geometry().size(), QSize(853, 683));
}

TEST_F(ScreenFit, EveryMainWindowAndShellDialogFits) {
  makeProject("P");
  writeSettings("P");
  for (ProductType type : kProductTypes) {
    auto w = makeMain(type);
    expectOnScreen(w.get(), "main window of type " + std::to_string(type));
    if (type != 5) continue;
    expectOnScreen(w->newProjectDialog(), "TFNew_Project");
    expectOnScreen(w->openConfDialog(), "TFOpenConf");
    expectOnScreen(w->aboutDialog(), "TFAbout");
    expectOnScreen(w->optionsDialog(), "TFSoftOptions");
  }
}

TEST_F(ScreenFit, EverySettingsDialogFitsUnfolded) {
  TextTable texts;
  for (ProductType type : kProductTypes) {
    for (int kind : {0, 1}) {
      if (kind == 1 && type != 7 && type != 9) continue;
      writeFileAtomic(folder() / "ParGen.xml",
                      "<Par_Gen><Device_Type>" + std::to_string(kind) + "</Device_Type></Par_Gen>");
      TFParGen d(type, texts);
      d.setParGenFile(folder() / "ParGen.xml");
      expectOnScreen(&d, "TFParGen of type " + std::to_string(type) + " kind " + std::to_string(kind));
    }
  }
}

TEST_F(ScreenFit, EveryUpdateDialogFits) {
  makeProject("P");
  writeSettings("P");
  auto w = makeMain(5);
  ProjectDialogs made = registerProjectDialogs(*w);
  ASSERT_TRUE(made.update);
  for (UpdateDialog d : {UpdateDialog::BootCAN, UpdateDialog::BootSer, UpdateDialog::BootTCP, UpdateDialog::BootUSB,
                         UpdateDialog::BootEthernet})
    expectOnScreen(made.update->dialog(d), "update dialog " + std::to_string(static_cast<int>(d)));
}

TEST_F(ScreenFit, TheUpdaterWindowFitsInBothModes) {
  gatewaysim::GatewayModel model{250000};
  canupdate::VirtualClock clock;
  canupdate::ui::TFMain manual({}, gatewaysim::modelTransportFactory(model), &clock, nullptr, folder());
  expectOnScreen(&manual, "updater, manual");
  canupdate::ui::TFMain automatic({"COM9", "8", "NO", "NO", "PW", "NO", "fw.sim", "bin/"},
                                  gatewaysim::modelTransportFactory(model), &clock, nullptr, folder());
  expectOnScreen(&automatic, "updater, automatic");
}

// The windows with a grid: their own size where the screen allows it, never
// more than the screen, and resizable with the grid taking the extra room.
TEST_F(ScreenFit, GridDialogsFitAndGrowWithTheirGrid) {
  makeProject("P");
  writeSettings("P");
  auto w = makeMain(5);
  ProjectDialogs made = registerProjectDialogs(*w);
  struct Grid {
    std::string name;
    QDialog* dialog;
    QAbstractItemView* grid;
    QSize given;
  };
  std::vector<Grid> grids;
  const std::map<std::string, QSize> given = {{kReceiveJ1939_803, {774, 337}},
                                              {kTransmitJ1939_803, {954, 337}},
                                              {"TFModbusReadReq_806", {750, 337}},
                                              {"TFModbusWriteReq_806", {880, 337}}};
  for (const auto& [name, dialog] : made.tables) {
    auto* d = qobject_cast<TableDialog*>(dialog);
    ASSERT_NE(d, nullptr) << name;
    grids.push_back({name, d, d->view(), given.at(name)});
  }
  ConfRegs806Dialog map(w->context().texts, 5, w.get());
  grids.push_back({kConfRegs_806, &map, map.grid(), {568, 337}});
  ASSERT_EQ(grids.size(), 5u);

  for (const Grid& g : grids) {
    expectOnScreen(g.dialog, g.name);
    g.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g.dialog));
    const QRect area = screenArea(g.dialog);
    const QSize frame = g.dialog->frameGeometry().size() - g.dialog->size();
    // At least its own height, which fits this screen (a table window takes
    // more for its rows); its width where the screen allows it.
    EXPECT_GE(g.dialog->height(), g.given.height()) << g.name;
    EXPECT_LE(g.dialog->frameGeometry().height(), area.height()) << g.name;
    if (g.given.width() + 40 <= area.width())
      EXPECT_GE(g.dialog->width(), g.given.width()) << g.name;
    else
      EXPECT_GE(g.dialog->width(), area.width() - frame.width() - 40) << g.name;  // nearly the screen

    EXPECT_LT(g.dialog->minimumWidth(), g.dialog->maximumWidth()) << g.name;
    EXPECT_LT(g.dialog->minimumHeight(), g.dialog->maximumHeight()) << g.name;
    const QSize gridBefore = g.grid->size();
    const QSize before = g.dialog->size();
    g.dialog->resize(before - QSize(60, 40));
    QApplication::processEvents();
    EXPECT_EQ(g.grid->size(), gridBefore - QSize(60, 40)) << g.name << ": the grid gives up the room";
    g.dialog->resize(before - QSize(10, 0) + QSize(0, 200));
    QApplication::processEvents();
    EXPECT_EQ(g.grid->size(), gridBefore - QSize(10, 0) + QSize(0, 200)) << g.name << ": the grid takes the room";
    g.dialog->hide();
  }
}

// Column headers are never cut ("Source Address" at 150 %).
TEST_F(ScreenFit, ColumnHeadersAreNotCut) {
  makeProject("P");
  writeSettings("P");
  auto w = makeMain(5);
  ProjectDialogs made = registerProjectDialogs(*w);
  for (const auto& [name, dialog] : made.tables) {
    auto* d = qobject_cast<TableDialog*>(dialog);
    ASSERT_NE(d, nullptr) << name;
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    QHeaderView* h = d->view()->horizontalHeader();
    for (int c = 0; c < h->count(); ++c) {
      if (h->isSectionHidden(c)) continue;
      EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c))
          << name << " column " << c << " "
          << d->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
      EXPECT_EQ(d->view()->clippedHeaderText(c), "") << name << " " << c;
    }
    d->hide();
  }
}

}  // namespace
}  // namespace tessaro
