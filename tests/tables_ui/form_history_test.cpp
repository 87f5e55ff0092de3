// Undo, redo, the title mark and the question before discarding in the
// windows that are not one grid: the register mapping windows, the server
// SDO windows, the map window and the CANopen frame forms. Each is opened on
// a copy of an example project and edited as a user does.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

#include "common/atomic_file.hpp"
#include "tables/canopen_server_sdo.hpp"
#include "tables/canopen_services.hpp"
#include "tables/modbus_slave_mapping.hpp"
#include "tables/ui/canopen_server_sdo_form.hpp"
#include "tables/ui/canopen_services_form.hpp"
#include "tables/ui/form_history.hpp"
#include "tables/ui/modbus_master_registers_dialog.hpp"
#include "tables/ui/register_mapping_dialog.hpp"
#include "tables/ui/table_dialog.hpp"
#include "tables/ui/table_dialog_model.hpp"
#include "tables/ui/table_windows.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

struct Env {
  ProductType type;
  ProjectFiles files;
  TextTable* texts;
};

struct FormCase {
  const char* name;
  const char* example;
  ProductType type;
  std::function<QDialog*(Env&)> open;
  std::function<void(QDialog*)> edit;          // one edit, as a user makes it
  std::function<std::string(QDialog*)> state;  // what the edit changes
};

QDialog* openRegistered(Env& e, const char* window) {
  const TableRecord* record = findTableRecord(window);
  EXPECT_NE(record, nullptr) << window;
  if (!record) return nullptr;
  return createTableWindow(*record, {e.type, e.texts, [&e] { return e.files; }, nullptr}).dialog;
}

template <class T>
T* child(QWidget* w, const QString& name) {
  T* c = w->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name.toStdString();
  return c;
}

void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

// Deletes the first entry of the first frame that has one: a frame list,
// an entry list and a Delete button, as in the mapping and server SDO windows.
void deleteFirstEntry(QDialog* d, const char* entryList, const std::function<int(int)>& entriesOf) {
  auto* frames = child<QListWidget>(d, "LB_J1939_Frames");
  for (int f = 0; f < frames->count(); ++f)
    if (entriesOf(f) > 0) {
      frames->setCurrentRow(f);
      child<QListWidget>(d, entryList)->setCurrentRow(0);
      click(d, "Btn_Delete");
      return;
    }
  ADD_FAILURE() << "no frame with an entry";
}

void deleteRegister(QDialog* d) {
  deleteFirstEntry(d, "LB_Modbus_Regs", [d](int f) {
    return static_cast<int>(static_cast<RegisterMappingDialog*>(d)->mapping().frames()[f].Lista_Mod_Reg.size());
  });
}

void deleteObject(QDialog* d) {
  deleteFirstEntry(d, "LB_SDOs", [d](int f) {
    return static_cast<int>(static_cast<ServerSdoForm*>(d)->model().frames()[f].Lista_SDOs.size());
  });
}

std::string mappingState(QDialog* d) {
  std::string s;
  for (const auto& f : static_cast<RegisterMappingDialog*>(d)->mapping().frames()) {
    s += f.PGN + ":";
    for (const auto& r : f.Lista_Mod_Reg) s += r.Ind_Mod + ",";
    s += ";";
  }
  return s;
}

std::string serverSdoState(QDialog* d) {
  std::string s;
  for (const auto& f : static_cast<ServerSdoForm*>(d)->model().frames()) {
    s += f.PGN + ":";
    for (const auto& o : f.Lista_SDOs) s += o.Index + "/" + o.SubIndex + ",";
    s += ";";
  }
  return s;
}

// Types into the first PGN field of a frame form and leaves it with Enter.
void typeFramePgn(QDialog* d, const QString& text) {
  QLineEdit* pgn = d->findChildren<QLineEdit*>(QRegularExpression("PGN")).value(0);
  ASSERT_NE(pgn, nullptr);
  pgn->setFocus();
  pgn->selectAll();
  QTest::keyClicks(pgn, text);
  QTest::keyClick(pgn, Qt::Key_Return);
}

std::string framePgns(QDialog* d) {
  std::string s;
  for (const ServiceFrame& f : static_cast<ServiceFramesForm*>(d)->frames()) s += f.pgn + ",";
  return s;
}

QDialog* openMap(Env& e) {
  auto* d = new ConfRegs806Dialog(*e.texts, e.type);
  d->setRequest({MapOrientation::Read, "3", "Holding Register", "100", "3", "[5,6][0,7]"},
                j1939FileFor(MapOrientation::Read, e.files));
  return d;
}

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

const FormCase kCases[] = {
    {"ReceiveMapping", "EngineMonitor", 0, [](Env& e) { return openRegistered(e, kDefineRecJ1939); }, deleteRegister,
     mappingState},
    {"TransmitMapping", "EngineMonitor", 0, [](Env& e) { return openRegistered(e, kDefineTransJ1939); }, deleteRegister,
     mappingState},
    {"ServerSdoRead", "Crane", 4, [](Env& e) { return openRegistered(e, kServerSdoRead); }, deleteObject,
     serverSdoState},
    {"ServerSdoWrite", "Crane", 4, [](Env& e) { return openRegistered(e, kServerSdoWrite); }, deleteObject,
     serverSdoState},
    {"MapWindow", "Pump", 5, openMap,
     [](QDialog* d) {
       auto* m = static_cast<ConfRegs806Dialog*>(d);
       // As the cell's drop-down commits a choice.
       m->setCurrentCell(2, 1);
       m->gridModel()->setData(m->gridModel()->index(1, 1), QStringLiteral("3"), Qt::EditRole);
     },
     [](QDialog* d) { return static_cast<ConfRegs806Dialog*>(d)->map().mapString(); }},
    {"ClientSdo", "Crane", 4, [](Env& e) { return openRegistered(e, kClientSdo); },
     [](QDialog* d) { typeFramePgn(d, QStringLiteral("0xFE12")); }, framePgns},
    {"NodeGuard", "Crane", 4, [](Env& e) { return openRegistered(e, kNodeGuard); },
     [](QDialog* d) { typeFramePgn(d, QStringLiteral("0xFE12")); }, framePgns},
};

class EveryForm : public ::testing::TestWithParam<FormCase> {
 protected:
  void SetUp() override {
    setMessages(&recorded);
    const FormCase& c = GetParam();
    env.type = c.type;
    env.texts = &texts;
    fs::copy(fs::path(TESSARO_SOURCE_DIR) / "examples" / c.example, dir.path(), fs::copy_options::recursive);
    env.files = Set_Files(c.type, dir.path());
    dialog.reset(c.open(env));
    ASSERT_NE(dialog, nullptr);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    history = dialog->findChild<FormHistory*>();
    ASSERT_NE(history, nullptr);
    recorded.log.clear();  // notes the example gives on opening are other tests' business
  }
  void TearDown() override { setMessages(nullptr); }

  // The keys as pressed with the focus on the window's OK button.
  void keys(Qt::Key k) {
    QWidget* ok = child<QPushButton>(dialog.get(), "Btn_OK");
    ok->setFocus();
    QTest::keyClick(ok, k, Qt::ControlModifier);
  }
  std::string projectBytes() const {
    std::string all;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.is_regular_file()) all += e.path().filename().string() + readFileBytes(e.path()).value_or("") + "\n";
    return all;
  }

  TempDir dir;
  TextTable texts;
  Env env{};
  RecordingMessages recorded;
  std::unique_ptr<QDialog> dialog;
  FormHistory* history = nullptr;
};

TEST_P(EveryForm, EditsUndoAndRedoByKeysAndTheTitleMarksUnsavedChanges) {
  const FormCase& c = GetParam();
  const QString title = dialog->windowTitle();
  ASSERT_FALSE(title.endsWith(" *"));
  const std::string opened = c.state(dialog.get());

  c.edit(dialog.get());
  const std::string edited = c.state(dialog.get());
  ASSERT_NE(edited, opened);
  EXPECT_EQ(dialog->windowTitle(), title + " *");
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();

  keys(Qt::Key_Z);
  EXPECT_EQ(c.state(dialog.get()), opened);
  EXPECT_EQ(dialog->windowTitle(), title);
  keys(Qt::Key_Y);
  EXPECT_EQ(c.state(dialog.get()), edited);
  EXPECT_EQ(dialog->windowTitle(), title + " *");
}

TEST_P(EveryForm, UnsavedChangesAreDiscardedOnlyWhenTheUserSaysSo) {
  const FormCase& c = GetParam();
  const std::string before = projectBytes();
  c.edit(dialog.get());
  recorded.answers = {false, false, false};
  click(dialog.get(), "Btn_Cancel");
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  dialog->close();  // the window's X
  ASSERT_EQ(recorded.log.size(), 3);
  for (const auto& e : recorded.log) {
    EXPECT_EQ(e.text, "Discard the changes?");
    EXPECT_EQ(e.byDefault, Answer::No);
  }
  EXPECT_TRUE(dialog->isVisible());

  // Undone to the file's state, the window closes without a word.
  history->undo();
  recorded.log.clear();
  click(dialog.get(), "Btn_Cancel");
  EXPECT_TRUE(recorded.log.isEmpty()) << recorded.lastText().toStdString();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(projectBytes(), before);

  // Shown again, it starts from the files with nothing to undo.
  dialog->show();
  EXPECT_FALSE(history->stack()->canUndo());
  EXPECT_FALSE(dialog->windowTitle().endsWith(" *"));
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryForm, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// The node guarding window keeps one history for its node table and its
// frame fields: Ctrl+Z takes back a frame field, then a node cell.
TEST(NodeGuardHistory, NodeCellsAndFrameFieldsUndoInTheOrderMade) {
  TempDir dir;
  TextTable texts;
  RecordingMessages recorded;
  setMessages(&recorded);
  fs::copy(fs::path(TESSARO_SOURCE_DIR) / "examples" / "Crane", dir.path(), fs::copy_options::recursive);
  Env env{4, Set_Files(4, dir.path()), &texts};
  std::unique_ptr<QDialog> d(openRegistered(env, kNodeGuard));
  auto* form = static_cast<ServiceFramesForm*>(d.get());
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  const std::string node = form->nodes()->cell(1, 1);
  const std::string pgns = framePgns(form);

  form->nodeModel()->setCellText(1, 1, "0x33");
  typeFramePgn(form, QStringLiteral("0xFE12"));
  ASSERT_NE(framePgns(form), pgns);
  QTest::keyClick(child<QPushButton>(form, "Btn_OK"), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(framePgns(form), pgns);
  EXPECT_EQ(form->nodes()->cell(1, 1), "0x33");
  QTest::keyClick(child<QPushButton>(form, "Btn_OK"), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->nodes()->cell(1, 1), node);
  EXPECT_FALSE(form->isModified());
  setMessages(nullptr);
}

}  // namespace
