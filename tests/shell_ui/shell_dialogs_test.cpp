/*
 * Checks the shell's project, options, version-check and about dialogs by driving their widgets
 * through QTest, with the mixed-in ShellFixture supplying the temporary folder, the main window
 * and the record of messages and opened links. Dialogs that the main window opens modally are
 * handled by a lambda queued with whenModal before the button click that opens them. The version
 * tests run a small local HTTP server (VersionServer) that gives one fixed reply, or a server that
 * never replies (SilentServer), and point the checker at it through TESSARO_UPDATE_HOST or the
 * context's host. Snapshots of dialogs in known states are saved along the way.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/stat.h>

#include "shell/settings_file.hpp"
#include "shell/ui/about_dialog.hpp"
#include "shell/ui/project_dialogs.hpp"
#include "shell/ui/soft_options_dialog.hpp"
#include "shell/ui/version_checker.hpp"
#include "shell_test_util.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;
using tessaro::test::ShellFixture;
using tessaro::test::whenModal;

namespace {

// Joins the gtest case with ShellFixture, so each test gets its own folder, settings file, message
// record (recorded) and list of opened links (opened).
class ShellDialogsTest : public ::testing::Test, public ShellFixture {};

// --- New project -------------------------------------------------------------

TEST_F(ShellDialogsTest, NewProjectRefusesBadNamesAndStaysOpen) {
  // An existing project, so that the name Pump hits the "directory already exists" refusal below.
  makeProject("Pump");
  auto w = makeMain(5);
  TFNew_Project* d = w->newProjectDialog();
  EXPECT_EQ(d->size(), QSize(331, 162));
  EXPECT_EQ(d->windowTitle(), "Create New Configuration");
  d->show();
  auto* edit = d->findChild<QLineEdit*>("E_New_Proj");
  // Each bad name and the exact message it must produce: empty, blanks only, an existing project,
  // and a name with a path separator.
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {{"", "Error! Name Project is not valid"},
               {"   ", "Error! Name Project is not valid"},  // blanks only: a folder with an invisible name
               {"Pump", "Error! Name project is not valid because directory already exists"},
               {"a/b", "Error! Name project is not valid"}};
  for (const auto& c : cases) {
    // Cleared per case so that the size check below sees only the message caused by this one
    // attempt.
    recorded.log.clear();
    edit->setText(QString::fromUtf8(c.name));
    QTest::keyClick(edit, Qt::Key_Return);  // Enter acts as OK
    // Exactly one message per refusal, and the dialog must still be visible, so a refused name
    // never closes it.
    ASSERT_EQ(recorded.log.size(), 1) << c.name;
    EXPECT_EQ(recorded.log[0].text, c.message);
    EXPECT_TRUE(d->isVisible());
  }
  // Refused names must create no folder, not even a partial one such as "a" from "a/b".
  EXPECT_FALSE(std::filesystem::exists(folder() / "PROJECTS" / "a"));
  EXPECT_FALSE(std::filesystem::exists(folder() / "PROJECTS" / "   "));
  EXPECT_FALSE(w->context().hasProject());
  saveSnapshot(d, "TFNew_Project");
}

TEST_F(ShellDialogsTest, NewProjectFromTheMainWindowCreatesAndActivatesIt) {
  auto w = makeMain(5);
  w->show();
  // Queued before the click on Btn_New, which opens the dialog modally; the lambda acts on that
  // dialog.
  whenModal([](QWidget* d) {
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->objectName(), "TFNew_Project");
    auto* edit = d->findChild<QLineEdit*>("E_New_Proj");
    EXPECT_TRUE(edit->text().isEmpty());
    // The typed name keeps its leading blank, and the keypad Enter key is accepted as OK just like
    // Return.
    QTest::keyClicks(edit, " Tank 2");
    QTest::keyClick(edit, Qt::Key_Enter);
  });
  QTest::mouseClick(w->button("Btn_New"), Qt::LeftButton);
  // A name that is accepted logs no message; the streamed text shows the unexpected message if one
  // appears.
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  // The project folder is created under PROJECTS with a bin subfolder, using the name exactly as
  // typed.
  EXPECT_TRUE(std::filesystem::is_directory(folder() / "PROJECTS" / " Tank 2" / "bin"));  // not trimmed
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf"), "Opened Configuration of the Converter : ");
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf_L2"), " Tank 2");
  // The new project becomes active at once: its ParGen.xml path resolves inside the new folder.
  EXPECT_EQ(w->context().file(ProjectFile::ParGen), folder() / "PROJECTS" / " Tank 2" / "ParGen.xml");

  // Cancel leaves the active project as it was.
  whenModal([](QWidget* d) {
    d->findChild<QLineEdit*>("E_New_Proj")->setText("Other");
    QTest::mouseClick(d->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
  });
  QTest::mouseClick(w->button("Btn_New"), Qt::LeftButton);
  EXPECT_FALSE(std::filesystem::exists(folder() / "PROJECTS" / "Other"));
  // After Cancel the active project is still " Tank 2", and no folder named Other exists.
  EXPECT_EQ(w->context().settings.projectName, " Tank 2");
}

// --- Open project ------------------------------------------------------------

TEST_F(ShellDialogsTest, OpenPreselectsTheActiveProjectIgnoringCaseElseTheFirst) {
  // Mixed case names, to check both the listing and the case-insensitive preselection.
  for (const char* p : {"beta", "PUMP", "Alpha"}) makeProject(p);
  auto w = makeMain(5);
  TFOpenConf* d = w->openConfDialog();
  auto* list = d->findChild<QListWidget*>("ListBox1");

  d->show();
  ASSERT_EQ(list->count(), 3);
  // With no active project the first row is preselected, and Name_Conf follows the current item.
  EXPECT_EQ(list->currentItem()->text(), "Alpha");
  EXPECT_EQ(d->Name_Conf, "Alpha");
  d->hide();

  // The active name differs from the folder PUMP only in case; showing the dialog again must still
  // select PUMP.
  w->context().settings.projectName = "Pump";  // as if opened under another spelling
  w->context().projectPath = folder() / "PROJECTS" / "Pump";
  d->show();
  EXPECT_EQ(list->currentItem()->text(), "PUMP");
  EXPECT_EQ(d->Name_Conf, "PUMP");
  list->setCurrentRow(2);
  // Name_Conf follows any later change of the current row, not only the preselection.
  EXPECT_EQ(d->Name_Conf, list->item(2)->text());
  saveSnapshot(d, "TFOpenConf");
  d->hide();
}

TEST_F(ShellDialogsTest, OpenFromTheMainWindowAndOkOnAnEmptyListOpensNothing) {
  writeSettings("Pump");
  makeProject("Pump");
  auto w = makeMain(5);
  w->show();

  // The project folder is removed after the window started, so the dialog opens with an empty
  // list.
  std::filesystem::remove_all(folder() / "PROJECTS" / "Pump");  // the list is empty now
  whenModal([](QWidget* d) {
    EXPECT_EQ(d->findChild<QListWidget*>("ListBox1")->count(), 0);
    QTest::keyClick(d, Qt::Key_Return);  // Enter acts as OK
  });
  QTest::mouseClick(w->button("Btn_Open"), Qt::LeftButton);
  // OK on an empty list changes nothing: Pump stays active and the label still shows it.
  EXPECT_EQ(w->context().settings.projectName, "Pump");
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf_L2"), "Pump");

  makeProject("Boiler");
  makeProject("Crane");
  whenModal([](QWidget* d) {
    auto* list = d->findChild<QListWidget*>("ListBox1");
    // With Boiler and Crane in the list, row 1 is Crane, so the listing is in name order.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::mouseClick(d->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
  });
  QTest::mouseClick(w->button("Btn_Open"), Qt::LeftButton);
  EXPECT_EQ(w->context().settings.projectName, "Crane");
  EXPECT_EQ(w->context().projectPath, folder() / "PROJECTS" / "Crane");
  EXPECT_EQ(labelText(w.get(), "L_Name_Conf_L2"), "Crane");
}

// --- Options -----------------------------------------------------------------

void writeLanguages(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  // Each file sets STR11 to "<name> new", which becomes the caption of Btn_New when that language
  // is applied, plus STR205 and STR206, the text pieces around the language names in the change
  // question.
  for (const auto& n : names)
    writeFileAtomic(folder / (n + ".lng"),
                    "STR11 = " + n + " new\nSTR205 = \xC2\xB6Von \xC2\xB6\nSTR206 = \xC2\xB6 nach \xC2\xB6\n");
}

void writeFlag(const std::filesystem::path& file, QColor color) {
  // A 32 by 20 solid image saved as BMP; only the presence of the file matters to the dialog.
  QImage img(32, 20, QImage::Format_RGB32);
  img.fill(color);
  ASSERT_TRUE(img.save(toQString(file), "BMP"));
}

// An installed copy: the program's folder holds the shipped English file, the
// user's folder the data. English is offered at the first start.
TEST_F(ShellDialogsTest, EnglishIsOfferedFromTheShippedFile) {
  // Separate program and data folders, as in an installed copy; the program folder holds the only
  // language file.
  const auto program = folder() / "program", data = folder() / "data";
  std::filesystem::create_directories(program / "LANGUAGE");
  std::filesystem::create_directories(data);
  std::filesystem::copy_file(std::filesystem::path(TESSARO_BIN_DIR) / "LANGUAGE" / "English.lng",
                             program / "LANGUAGE" / "English.lng");
  // Built directly rather than through makeMain, so that the program and data folders can be
  // given.
  TFTessaroFirmWare w(5, program, data);
  w.createShellDialogs();
  // Creating the shell dialogs copies English.lng into the data folder's LANGUAGE folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "LANGUAGE" / "English.lng"));
  TFSoftOptions* d = w.optionsDialog();
  d->show();
  EXPECT_EQ(d->SL_Languages, QStringList({"English.lng"}));
  // A single language file gives one page.
  EXPECT_EQ(labelText(d, "L_Page_Lang"), "Page 1 / 1");
  EXPECT_EQ(labelText(d, "L_L1"), "English");
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  d->hide();
}

TEST_F(ShellDialogsTest, LanguagePagesOfSixWithFlagsOrTheDefaultFlag) {
  auto w = makeMain(5);
  const auto lang = w->context().folders.language;
  // Seven languages with mixed case names; notes.txt must be ignored because it lacks the .lng
  // ending.
  writeLanguages(lang, {"Gamma", "alpha", "Beta", "Delta", "Epsilon", "Zeta", "eta"});
  writeFileAtomic(lang / "notes.txt", std::string("x"));
  writeFlag(lang / "Beta.bmp", Qt::red);
  TFSoftOptions* d = w->optionsDialog();
  EXPECT_EQ(d->size(), QSize(509, 373));
  d->show();
  // Sorted ignoring case: alpha, Beta, Delta, Epsilon, eta, Gamma, Zeta.
  EXPECT_EQ(d->SL_Languages,
            QStringList({"alpha.lng", "Beta.lng", "Delta.lng", "Epsilon.lng", "eta.lng", "Gamma.lng", "Zeta.lng"}));
  // Seven names at six per page give two pages, and Prev is hidden on the first one.
  EXPECT_EQ(labelText(d, "L_Page_Lang"), "Page 1 / 2");
  EXPECT_EQ(labelText(d, "L_Sel_Lang"), "Selected Language : English");
  EXPECT_FALSE(d->findChild<QPushButton*>("Btn_Prev")->isVisible());
  EXPECT_TRUE(d->findChild<QPushButton*>("Btn_Next")->isVisible());
  for (int k = 1; k <= 6; ++k) EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("L_L%1").arg(k))->isVisible());
  // Beta is second in the sorted order, so it sits in slot 2, which is why I_L2 shows the red
  // flag.
  EXPECT_EQ(labelText(d, "L_L2"), "Beta");
  // Only Beta has a flag and there is no default flag.
  EXPECT_TRUE(d->findChild<QLabel*>("I_L2")->isVisible());
  // alpha has no flag of its own and no DefaultFlag.bmp exists yet, so its flag image is hidden.
  EXPECT_FALSE(d->findChild<QLabel*>("I_L1")->isVisible());
  saveSnapshot(d, "TFSoftOptions_language");

  QTest::mouseClick(d->findChild<QPushButton*>("Btn_Next"), Qt::LeftButton);
  // Page 2 holds only the seventh name, Zeta, so slot 1 is filled and slots 2 to 6 are hidden.
  EXPECT_EQ(labelText(d, "L_Page_Lang"), "Page 2 / 2");
  EXPECT_TRUE(d->findChild<QPushButton*>("Btn_Prev")->isVisible());
  EXPECT_FALSE(d->findChild<QPushButton*>("Btn_Next")->isVisible());
  EXPECT_EQ(labelText(d, "L_L1"), "Zeta");
  EXPECT_FALSE(d->findChild<QLabel*>("L_L2")->isVisible());
  d->hide();

  // Written while the dialog is hidden; the next showing must pick it up, so alpha then shows the
  // default flag.
  writeFlag(lang / "DefaultFlag.bmp", Qt::gray);
  d->show();  // every showing starts again at page 1
  EXPECT_EQ(labelText(d, "L_Page_Lang"), "Page 1 / 2");
  EXPECT_TRUE(d->findChild<QLabel*>("I_L1")->isVisible());
  d->hide();
}

TEST_F(ShellDialogsTest, ChangingTheLanguageAppliesAtOnceButIsStoredOnlyWithOk) {
  auto w = makeMain(5);
  writeLanguages(w->context().folders.language, {"Deutsch", "English"});
  int otherWindowUpdates = 0;
  // Registers another window whose update callback counts calls, to check that a language change
  // reaches other open windows.
  w->dialogs().add(
      "TFParGen", [] { return true; }, [&] { ++otherWindowUpdates; });
  w->show();

  auto pickDeutsch = [&](bool ok) {
    whenModal([this, ok](QWidget* d) {
      // Answers yes to the question that clicking a language name asks.
      recorded.answers = {true};
      auto* name = d->findChild<QLabel*>("L_L1");
      ASSERT_EQ(name->text(), "Deutsch");
      // Clicking the name label in slot 1 selects Deutsch and asks for confirmation at once.
      QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
      QTest::mouseClick(d->findChild<QPushButton*>(ok ? "Btn_OK" : "Btn_Cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(w->button("Btn_Opz"), Qt::LeftButton);
  };

  pickDeutsch(false);
  ASSERT_EQ(recorded.log.size(), 1);
  EXPECT_EQ(recorded.log[0].kind, RecordingMessages::Entry::Question);
  EXPECT_EQ(recorded.log[0].text, "Do you want to change the Language from English to Deutsch?");
  // The Deutsch text for STR11 is applied even though the dialog was then cancelled.
  EXPECT_EQ(w->button("Btn_New")->text(), "Deutsch new");
  EXPECT_EQ(w->newProjectDialog()->findChild<QPushButton*>("Btn_OK")->text(), "OK");
  // The other registered window was updated exactly once.
  EXPECT_EQ(otherWindowUpdates, 1);
  // Cancel keeps the stored language setting, and no settings file is written.
  EXPECT_EQ(w->context().settings.language, "English");
  EXPECT_FALSE(std::filesystem::exists(settingsFile()));  // Cancel writes nothing

  recorded.log.clear();
  pickDeutsch(true);
  // The question now uses the Deutsch texts, which name the language in use.
  EXPECT_EQ(recorded.log[0].text, "Von English nach Deutsch?");
  EXPECT_EQ(w->context().settings.language, "Deutsch");
  // OK writes the choice to the settings file as well as to the context.
  EXPECT_EQ(loadShellSettings(settingsFile()).language, "Deutsch");  // written after OK
}

TEST_F(ShellDialogsTest, InternetOptionsEnableEachOtherAndTheTimer) {
  auto w = makeMain(5);
  TFSoftOptions* d = w->optionsDialog();
  w->show();
  whenModal([](QWidget* dlg) {
    auto* en = dlg->findChild<QCheckBox*>("CB_En_Con");
    auto* upd = dlg->findChild<QCheckBox*>("CB_Update");
    auto* check = dlg->findChild<QPushButton*>("Btn_Check_Update");
    // With the internet option off at the start, both the start-up check box and the check button
    // are disabled.
    EXPECT_FALSE(upd->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    en->setChecked(true);
    EXPECT_TRUE(upd->isEnabled());
    // The check button needs both boxes ticked; the connection box alone enables only CB_Update.
    EXPECT_FALSE(check->isEnabled());
    upd->setChecked(true);
    EXPECT_TRUE(check->isEnabled());
    // Unticking the connection box disables both again, even though CB_Update keeps its tick.
    en->setChecked(false);
    EXPECT_FALSE(upd->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    en->setChecked(true);
    dlg->findChild<QTabWidget*>("PC_Options")->setCurrentIndex(1);
    saveSnapshot(dlg, "TFSoftOptions_connection");
    QTest::mouseClick(dlg->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
  });
  QTest::mouseClick(w->button("Btn_Opz"), Qt::LeftButton);
  // OK with both boxes ticked starts the update timer and stores both flags.
  EXPECT_TRUE(w->updateTimer()->isActive());
  const ShellSettings saved = loadShellSettings(settingsFile());
  EXPECT_TRUE(saved.internetEnabled);
  EXPECT_TRUE(saved.checkAtStart);

  whenModal([](QWidget* dlg) {
    dlg->findChild<QCheckBox*>("CB_En_Con")->setChecked(false);
    QTest::mouseClick(dlg->findChild<QPushButton*>("Btn_OK"), Qt::LeftButton);
  });
  QTest::mouseClick(w->button("Btn_Opz"), Qt::LeftButton);
  // Turning the connection off stops the timer and is written to the settings file.
  EXPECT_FALSE(w->updateTimer()->isActive());
  EXPECT_FALSE(loadShellSettings(settingsFile()).internetEnabled);
  (void)d;
}

// --- Version check -----------------------------------------------------------

// Answers every request with `reply` and remembers the request lines.
class VersionServer {
 public:
  // Listens on the loopback interface on a free port chosen by the system; host() reports that
  // port.
  explicit VersionServer(QByteArray reply) : reply_(std::move(reply)) {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
          // Bytes are gathered until a blank line ends the headers; nothing is answered before
          // that.
          buffer_ += s->readAll();
          if (!buffer_.contains("\r\n\r\n")) return;
          // Keeps only the request line, the text up to the first CRLF.
          requests.push_back(QString::fromLatin1(buffer_.left(buffer_.indexOf("\r\n"))));
          buffer_.clear();
          // A complete HTTP/1.0 reply with the fixed body and its length, after which the socket
          // is closed and deleted when it disconnects.
          s->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                   QByteArray::number(reply_.size()) + "\r\n\r\n" + reply_);
          s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  // A base address in the form the checker takes as its host.
  std::string host() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
  QStringList requests;

 private:
  QTcpServer server_;
  QByteArray reply_;
  QByteArray buffer_;
};

// Runs one check and waits for what it found (the window is never blocked).
VersionCheckResult checkOnce(const std::string& host, ProductType type, int timeoutMs = kHttpTimeoutMs) {
  // Local checker and result; the connected lambda stores the result given by finished.
  VersionChecker checker;
  std::optional<VersionCheckResult> result;
  QObject::connect(&checker, &VersionChecker::finished, [&](VersionCheckResult r) { result = r; });
  checker.start(host, type, timeoutMs);
  // Spins the event loop for up to 20 seconds, so the test keeps handling events while the request
  // runs.
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
  // Returns Failed when no result arrived in time.
  return result.value_or(VersionCheckResult::Failed);
}

TEST_F(ShellDialogsTest, CheckVersionAsksTheServiceAndComparesWithOurVersion) {
  struct Case {
    const char* reply;
    ProductType type;
    VersionCheckResult result;
  } cases[] = {
      {"VER. 1.500", 5, VersionCheckResult::NewVersion},   {"ver. 1.500\r\n", 5, VersionCheckResult::NewVersion},
      {"VER. 1.402", 5, VersionCheckResult::NoNewVersion}, {"VER. 0.000", 5, VersionCheckResult::NoNewVersion},
      {"", 5, VersionCheckResult::NoNewVersion},           {"VER. 1.1x0", 5, VersionCheckResult::NoNewVersion},
      {"VER. 1.102", 1006, VersionCheckResult::NewVersion}};
  for (const auto& c : cases) {
    VersionServer server(c.reply);
    // A new server per case, so each sees exactly one request.
    EXPECT_EQ(checkOnce(server.host(), c.type), c.result) << c.reply;
    ASSERT_EQ(server.requests.size(), 1);
    // Compares the method and path only, leaving out the HTTP version; type 5 asks for SW40806 and
    // type 1006 for SW40801.
    EXPECT_EQ(server.requests[0].section(' ', 0, 1),
              QStringLiteral("GET /home/download/GetversionSW.asp?nomesw=%1").arg(c.type == 5 ? "SW40806" : "SW40801"));
  }
  // Nothing listening, or not an address: the check could not be made; no message.
  quint16 port;
  {
    // The port was free while this server listened; once it is destroyed at the end of the block
    // nothing listens there, so connecting is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    port = closed.serverPort();
  }
  // A refused connection or an empty host gives Failed and logs no message.
  EXPECT_EQ(checkOnce("http://127.0.0.1:" + std::to_string(port), 5, 2000), VersionCheckResult::Failed);
  EXPECT_EQ(checkOnce("", 5), VersionCheckResult::Failed);
  EXPECT_TRUE(recorded.log.isEmpty());
}

TEST_F(ShellDialogsTest, UpdateTimerShowsTheLinkAndRepeatsEveryTwoHours) {
  VersionServer server("VER. 1.500");
  // Set only while makeMain reads it, then cleared so later tests do not see it.
  qputenv("TESSARO_UPDATE_HOST", QByteArray::fromStdString(server.host()));
  // The settings file names another update host; the environment must take precedence over it.
  writeSettings("", true, true, "<update_host>http://192.0.2.1</update_host>");
  auto w = makeMain(5);
  qunsetenv("TESSARO_UPDATE_HOST");
  EXPECT_EQ(w->context().host, server.host());  // the environment wins over the file
  w->show();
  // The first check waits kFirstVersionCheckMs; after a check the timer switches to
  // kVersionCheckEveryMs.
  EXPECT_EQ(w->updateTimer()->interval(), kFirstVersionCheckMs);
  // Calls the timer slot directly instead of waiting for the interval.
  w->Timer_UpdateTimer();
  auto* link = w->findChild<QLabel*>("LL_Update");
  EXPECT_TRUE(QTest::qWaitFor([&] { return link->isVisible(); }, 20000));
  EXPECT_TRUE(link->text().contains("New Version Available. Click Here for more Details"));
  // The link points at the download page of the same host, with the fragment for type 5.
  EXPECT_TRUE(link->text().contains(QString::fromStdString(server.host() + "/Home/download/download.asp#HD40806")));
  EXPECT_TRUE(w->updateTimer()->isActive());
  EXPECT_EQ(w->updateTimer()->interval(), kVersionCheckEveryMs);
  saveSnapshot(w.get(), "TFTessaroFirmWare_new_version");
  // Activating the link opens exactly one page, recorded by the fixture.
  emit link->linkActivated(QString::fromStdString(downloadPageUrl(server.host(), 5, false)));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].endsWith("#HD40806"));
  w->close();
  // Closing writes the settings back with the update host as it was read from the file, not the
  // one from the environment.
  EXPECT_EQ(loadShellSettings(settingsFile()).updateHost, "http://192.0.2.1");  // written back as read
}

TEST_F(ShellDialogsTest, OptionsCheckButtonShowsTheLinkOrNoUpdate) {
  // Type 1006 checks as SW40801 with version 1.101.
  for (const char* reply : {"VER. 1.500", "VER. 1.101"}) {
    VersionServer server(reply);
    qputenv("TESSARO_UPDATE_HOST", QByteArray::fromStdString(server.host()));
    // Type 1006 against 1.500 (newer) and against 1.101 (its own version).
    auto w = makeMain(1006);
    qunsetenv("TESSARO_UPDATE_HOST");
    TFSoftOptions* d = w->optionsDialog();
    d->show();
    auto* link = d->findChild<QLabel*>("LL_Check_Update");
    EXPECT_FALSE(link->isVisible());
    // Called directly, then the second tab is shown, since a label on a hidden tab page is never
    // visible.
    d->Btn_Check_UpdateClick();
    d->findChild<QTabWidget*>("PC_Options")->setCurrentIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d->versionChecker()->running(); }, 20000));
    EXPECT_TRUE(link->isVisible());
    if (std::string(reply) == "VER. 1.500") {
      EXPECT_TRUE(link->text().contains("/Home/download/download.asp#HD40801"));  // this dialog's fragment for 1006
      EXPECT_TRUE(link->text().contains("New Version Available"));
    } else {
      // An equal version shows this exact text and no link.
      EXPECT_EQ(link->text(), "No Update Available");
    }
    d->hide();
  }
}

// A service that takes the request and never answers.
class SilentServer {
 public:
  // Keeps every accepted socket open and writes nothing, so a request stays unanswered until the
  // checker gives up or is cancelled.
  SilentServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) sockets_.push_back(s);
    });
  }
  std::string host() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
  // The number of connections accepted so far, used to wait until the checker has connected.
  int connections() const { return static_cast<int>(sockets_.size()); }

 private:
  QTcpServer server_;
  std::vector<QTcpSocket*> sockets_;
};

// The check does not freeze the dialog: it shows that it is working, the
// dialog takes input meanwhile, a failed request says the check could not be
// made, and closing the dialog drops a check still running.
TEST_F(ShellDialogsTest, OptionsCheckRunsWithoutFreezingAndSaysWhenItFailed) {
  SilentServer silent;
  qputenv("TESSARO_UPDATE_HOST", QByteArray::fromStdString(silent.host()));
  // Starts with both internet boxes ticked, so CB_Update is checked and the check button is
  // enabled.
  writeSettings("", true, true);
  auto w = makeMain(5);
  qunsetenv("TESSARO_UPDATE_HOST");
  TFSoftOptions* d = w->optionsDialog();
  d->show();
  d->findChild<QTabWidget*>("PC_Options")->setCurrentIndex(1);
  auto* link = d->findChild<QLabel*>("LL_Check_Update");
  auto* busy = d->findChild<QProgressBar*>("PB_Check_Update");
  auto* button = d->findChild<QPushButton*>("Btn_Check_Update");

  // The click starts the check and returns; the busy bar, the disabled button and the working text
  // show it is running.
  QTest::mouseClick(button, Qt::LeftButton);  // returns at once
  EXPECT_TRUE(d->versionChecker()->running());
  EXPECT_TRUE(busy->isVisible());
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(link->text(), "Checking for a new version...");
  // Waits until the request has reached the silent server, so the check is really pending.
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connections() == 1; }, 20000));
  // The dialog answers the user while the service keeps silent.
  auto* update = d->findChild<QCheckBox*>("CB_Update");
  // A click near the box's left edge toggles it; the first click unticks it, proving the dialog
  // handles input while the check runs.
  QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(6, update->height() / 2));
  EXPECT_FALSE(update->isChecked());
  // The second click restores the tick, and the running check is left alone.
  QTest::mouseClick(update, Qt::LeftButton, {}, QPoint(6, update->height() / 2));
  EXPECT_TRUE(d->versionChecker()->running());
  EXPECT_FALSE(button->isEnabled());  // one check at a time

  // Hiding the dialog cancels the pending check and hides the busy bar.
  d->hide();  // closing drops the check
  EXPECT_FALSE(d->versionChecker()->running());
  EXPECT_FALSE(busy->isVisible());

  // A service that is not there: the request fails, and the dialog says so.
  quint16 port;
  {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    port = closed.serverPort();
  }
  // The host is changed on the live context, so the next check uses the refused port.
  w->context().host = "http://127.0.0.1:" + std::to_string(port);
  d->show();
  d->findChild<QTabWidget*>("PC_Options")->setCurrentIndex(1);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !d->versionChecker()->running(); }, 20000));
  // A failed request shows its own text in the link label, enables the button again and logs no
  // message.
  EXPECT_EQ(link->text(), "The check for a new version could not be made");
  EXPECT_FALSE(busy->isVisible());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(recorded.log.isEmpty());
  saveSnapshot(d, "TFSoftOptions_check_failed");
  d->hide();
}

// The periodic check shows that it is working where its link appears; a
// failure hides the link and the check comes again two hours later.
TEST_F(ShellDialogsTest, UpdateTimerShowsItsCheckAndGoesOnAfterAFailure) {
  SilentServer silent;
  qputenv("TESSARO_UPDATE_HOST", QByteArray::fromStdString(silent.host()));
  writeSettings("", true, true);
  auto w = makeMain(5);
  qunsetenv("TESSARO_UPDATE_HOST");
  w->show();
  // Starts the periodic check by hand; the working label and bar appear where the update link
  // would be.
  w->Timer_UpdateTimer();
  auto* checking = w->findChild<QLabel*>("L_Checking_Update");
  EXPECT_TRUE(checking->isVisible());
  EXPECT_EQ(checking->text(), "Checking for a new version...");
  EXPECT_TRUE(w->findChild<QProgressBar*>("PB_Checking_Update")->isVisible());
  // The timer is stopped while a check is running.
  EXPECT_FALSE(w->updateTimer()->isActive());
  saveSnapshot(w.get(), "TFTessaroFirmWare_checking");

  // Drops the silent check so a new one against the refused port can start.
  w->versionChecker()->cancel();
  quint16 port;
  {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    port = closed.serverPort();
  }
  w->context().host = "http://127.0.0.1:" + std::to_string(port);
  w->Timer_UpdateTimer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->versionChecker()->running(); }, 20000));
  // A failed periodic check hides both the working label and the link.
  EXPECT_FALSE(checking->isVisible());
  EXPECT_FALSE(w->findChild<QLabel*>("LL_Update")->isVisible());
  // After the failure the timer runs again with the regular interval.
  EXPECT_TRUE(w->updateTimer()->isActive());
  EXPECT_EQ(w->updateTimer()->interval(), kVersionCheckEveryMs);
  EXPECT_TRUE(recorded.log.isEmpty());
}

// --- About -------------------------------------------------------------------

TEST_F(ShellDialogsTest, AboutShowsTheProductIdentityAndOpensTheMakerPage) {
  // Both product types, each with its own window, since the identity texts depend on the type.
  for (ProductType type : {5, 1006}) {
    auto w = makeMain(type);
    TFAbout* d = w->aboutDialog();
    d->show();
    // The labels must match the product table entry for the type; productInfo is expected to know
    // both types.
    const ProductInfo& p = *productInfo(type);
    EXPECT_EQ(d->size(), QSize(406, 148));
    EXPECT_EQ(labelText(d, "Label2").toStdString(), p.description);
    EXPECT_EQ(labelText(d, "Label9").toStdString(), p.swCode);
    EXPECT_EQ(labelText(d, "Label10").toStdString(), p.version);
    EXPECT_EQ(labelText(d, "Label12").toStdString(), p.mnCode);
    opened.clear();
    auto* link = d->findChild<QLabel*>("Label4");
    // Clicking the link label opens the maker page once, ending with the product code for the
    // type.
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].endsWith(type == 5 ? "frompg=SW40806" : "frompg=SWQRT001")) << opened[0].toStdString();
    saveSnapshot(d, QStringLiteral("TFAbout_type%1").arg(type));
    d->hide();
  }
}

// Which entry of the text table each caption and message of the project
// and options windows takes.
TEST_F(ShellDialogsTest, CaptionsByTextIndex) {
  // Writes a language whose texts are derived from their index, so indexText(n) gives what entry n
  // must produce.
  writeIndexLanguage();
  makeProject("Pump");
  auto w = makeMain(5);

  struct Case {
    const char* name;
    int text;
  };
  TFNew_Project* n = w->newProjectDialog();
  // Title, labels and buttons of the new project dialog take texts 24 to 28; the software code
  // label is not translated.
  EXPECT_EQ(n->windowTitle(), indexText(24));
  for (const Case& c : {Case{"L_SW_Desc", 25}, Case{"Label1", 26}})
    EXPECT_EQ(labelText(n, c.name), indexText(c.text)) << c.name;
  for (const Case& c : {Case{"Btn_OK", 27}, Case{"Btn_Cancel", 28}})
    EXPECT_EQ(n->findChild<QPushButton*>(QLatin1String(c.name))->text(), indexText(c.text)) << c.name;
  EXPECT_EQ(labelText(n, "L_SW_Code"), "SW40806");
  // The three refusals of a new name.
  n->show();
  struct Refusal {
    const char* name;
    int text;
  } refusals[] = {{"", 31}, {"Pump", 30}, {"a/b", 29}};
  for (const auto& r : refusals) {
    recorded.log.clear();
    n->findChild<QLineEdit*>("E_New_Proj")->setText(QString::fromUtf8(r.name));
    // Calls the OK slot directly; each refusal logs exactly one message.
    n->Btn_OKClick();
    ASSERT_EQ(recorded.log.size(), 1) << r.name;
    EXPECT_EQ(recorded.log[0].text, indexText(r.text)) << r.name;
  }
  n->hide();

  TFOpenConf* o = w->openConfDialog();
  // The open dialog uses texts 32 to 36 in the same order as the new project dialog.
  EXPECT_EQ(o->windowTitle(), indexText(32));
  for (const Case& c : {Case{"L_SW_Desc", 33}, Case{"Label1", 34}})
    EXPECT_EQ(labelText(o, c.name), indexText(c.text)) << c.name;
  for (const Case& c : {Case{"Btn_OK", 35}, Case{"Btn_Cancel", 36}})
    EXPECT_EQ(o->findChild<QPushButton*>(QLatin1String(c.name))->text(), indexText(c.text)) << c.name;

  TFSoftOptions* s = w->optionsDialog();
  EXPECT_EQ(s->windowTitle(), indexText(189));
  EXPECT_EQ(labelText(s, "L_SW_Desc"), indexText(190));
  EXPECT_EQ(labelText(s, "L_SW_Code"), "SW40806");
  auto* tabs = s->findChild<QTabWidget*>("PC_Options");
  EXPECT_EQ(tabs->tabText(0), indexText(191));
  EXPECT_EQ(tabs->tabText(1), indexText(192));
  EXPECT_EQ(labelText(s, "L_Sel_Lang"), indexText(193));
  // The page label is built as text 194, the page number, text 195, the page count.
  EXPECT_EQ(labelText(s, "L_Page_Lang"), indexText(194) + "1" + indexText(195) + "1");
  const Case optionButtons[] = {
      {"Btn_Prev", 196}, {"Btn_Next", 197}, {"Btn_Check_Update", 200}, {"Btn_OK", 201}, {"Btn_Cancel", 202}};
  for (const auto& c : optionButtons)
    EXPECT_EQ(s->findChild<QPushButton*>(QLatin1String(c.name))->text(), indexText(c.text)) << c.name;
  EXPECT_EQ(s->findChild<QCheckBox*>("CB_En_Con")->text(), indexText(198));
  EXPECT_EQ(s->findChild<QCheckBox*>("CB_Update")->text(), indexText(199));

  // Shown: the language in use after text 193, the page count after text 195.
  s->show();
  // Once shown, the selected language name is appended after text 193.
  EXPECT_EQ(labelText(s, "L_Sel_Lang"), indexText(193) + "English");
  EXPECT_EQ(labelText(s, "L_Page_Lang"), indexText(194) + "1" + indexText(195) + "1");
  s->hide();
}

// Only plain language files are offered: a read-only one is left out, a
// hidden one is listed.
TEST_F(ShellDialogsTest, LanguageListLeavesOutReadOnlyFiles) {
  auto w = makeMain(5);
  const auto lang = w->context().folders.language;
  // Three plain files and a hidden one, plus a folder whose name ends in .lng, which must not be
  // offered.
  for (const char* f : {"Alpha.lng", "Beta.lng", "Gamma.lng", ".Hidden.lng"})
    writeFileAtomic(lang / f, std::string("STR1 = x\n"));
  std::filesystem::create_directories(lang / "Folder.lng");
  // Read-only for everyone, so Beta is left out of the list.
  ASSERT_EQ(::chmod((lang / "Beta.lng").c_str(), 0444), 0);
  TFSoftOptions* d = w->optionsDialog();
  d->show();
  // The hidden file is offered and sorts first because of its leading dot.
  EXPECT_EQ(d->SL_Languages, QStringList({".Hidden.lng", "Alpha.lng", "Gamma.lng"}));
  d->hide();
}

}  // namespace
