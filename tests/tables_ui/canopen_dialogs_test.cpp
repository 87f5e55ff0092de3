// The six windows of the CANopen gateway, driven as a user drives them.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUndoStack>

#include "common/atomic_file.hpp"
#include "tables/canopen_pdo.hpp"
#include "tables/canopen_server_sdo.hpp"
#include "tables/canopen_services.hpp"
#include "tables/table_registry.hpp"
#include "tables/ui/canopen_server_sdo_form.hpp"
#include "tables/ui/canopen_services_form.hpp"
#include "tables/ui/table_dialog.hpp"
#include "tables/ui/table_windows.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"
#include "uikit/snapshot.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

// Product type for every window in this file and for the fixture's project files.
constexpr ProductType kType = 4;

// Each test gets a temp directory holding a copy of the Crane example, project files pointing into
// it, and a recorder that takes every message box and answers its questions from recorded.answers.
class CanopenDialogsTest : public ::testing::Test {
 protected:
  // Routes message boxes to recorded for this test, then fills the temp directory. files was
  // already set in the member initializers, which needed only dir's path.
  void SetUp() override {
    setMessages(&recorded);
    for (const auto& e : fs::directory_iterator(fs::path(TESSARO_SOURCE_DIR) / "examples" / "Crane"))
      fs::copy_file(e.path(), dir.path() / e.path().filename());
  }
  // Removes the recorder before recorded is destroyed with the fixture.
  void TearDown() override { setMessages(nullptr); }

  // The lambda reads files when it is called, so windows see any later change to files.
  TableWindowEnv env() {
    return {kType, &texts, [this] { return files; }, nullptr};
  }
  // Returns "<missing>" when the file cannot be read, so a test can tell an unwritten file from
  // one holding text.
  std::string file(ProjectFile f) const { return readFileBytes(fileOf(files, f)).value_or("<missing>"); }
  // Finds a child by object name. A missing child records a failure naming it, and the function
  // returns nullptr.
  template <class T>
  T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // setCurrentIndex alone does not emit activated, which Qt sends only for user picks, so it is
  // emitted here to run the form's handlers the way a user's pick would. An item that is not in
  // the list fails the assertion and leaves the box unchanged.
  static void pick(QComboBox* c, const QString& item) {
    const int i = c->findText(item);
    ASSERT_GE(i, 0) << item.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
  }
  // Clears the field, then types key by key, so the line edit gets key events the way it does from
  // a user.
  static void type(QLineEdit* e, const QString& text) {
    e->clear();
    QTest::keyClicks(e, text);
  }

  // Declared before files, whose initializer uses dir.path().
  TempDir dir;
  ProjectFiles files = Set_Files(kType, dir.path());
  TextTable texts;
  RecordingMessages recorded;
};

}  // namespace

// Each CANopen window is built from its registry record, named after it, shown without any message
// and captured to a snapshot.
TEST_F(CanopenDialogsTest, EveryWindowOfTheTypeComesFromTheRegistry) {
  for (const char* w : {kDefineTPDO, kDefineRPDO, kServerSdoRead, kServerSdoWrite, kClientSdo, kNodeGuard}) {
    const TableRecord* r = findTableRecord(w);
    ASSERT_NE(r, nullptr) << w;
    const TableWindow t = createTableWindow(*r, env());
    ASSERT_NE(t.dialog, nullptr) << w;
    EXPECT_EQ(t.dialog->objectName().toStdString(), w);
    t.dialog->show();
    EXPECT_TRUE(recorded.log.isEmpty()) << w << ": " << recorded.lastText().toStdString();
    EXPECT_FALSE(saveSnapshot(t.dialog, QString::fromLatin1(w)).isEmpty());
    // The test deletes the dialog itself.
    delete t.dialog;
  }
}

TEST_F(CanopenDialogsTest, TransmitPdoPicksAReceiveFrameAndSavesItsNumber) {
  auto d = createTableDialog(kDefineTPDO, env());
  ASSERT_NE(d, nullptr);
  d->show();
  // Frame cells show the chosen receive frame as "number;PGN;source;".
  EXPECT_EQ(d->cell(1, tpdo::Frame), "1;61444;0;");
  EXPECT_EQ(d->cell(3, tpdo::Frame), "3;65263;0;");
  // The drop-down offers the frames of the receive table as it is now.
  d->setCurrentCell(4, tpdo::Frame);
  const QModelIndex i = d->model()->indexOf(4, tpdo::Frame);
  d->view()->edit(i);
  auto* combo = qobject_cast<QComboBox*>(d->view()->indexWidget(i));
  ASSERT_NE(combo, nullptr);
  // The drop-down lists the five frames of the Crane receive table, and item 4 is the fifth.
  ASSERT_EQ(combo->count(), 5);
  EXPECT_EQ(combo->itemText(4), "5;65260;0;");
  combo->setCurrentIndex(4);
  // Writes the drop-down's choice into the cell before OK reads the grid.
  d->view()->commitOpenEditor();
  d->setCell(4, tpdo::CobId, "0x184");
  d->setCell(4, tpdo::Dimension, "8");
  d->setCell(4, tpdo::StartByte, "2");
  // 8 bytes from start byte 2 would run to byte 9, so this fails. From byte 1 they end at byte 8
  // and pass.
  d->Btn_OKClick();
  EXPECT_EQ(recorded.lastText(), "Error in row 4!! Dimension and Start Byte are not correct together");
  d->setCell(4, tpdo::StartByte, "1");
  d->Btn_OKClick();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // Only the leading number of "5;65260;0;" is saved, as Frame_J1939, and the start byte is saved
  // as Offset.
  EXPECT_NE(
      file(ProjectFile::CANopenTPDO).find("<row COB-ID=\"0x184\" Dimension=\"8\" Offset=\"1\" Frame_J1939=\"5\" "),
      std::string::npos)
      << file(ProjectFile::CANopenTPDO);
}

TEST_F(CanopenDialogsTest, ServerSdoReadWindow) {
  ServerSdoForm f(serverSdoReadWindow(), texts, kType, [this] { return files; });
  f.show();
  auto* frames = child<QListWidget>(&f, "LB_J1939_Frames");
  auto* objects = child<QListWidget>(&f, "LB_SDOs");
  // The Crane example gives five frames; each item shows its fields separated by tabs.
  ASSERT_EQ(frames->count(), 5);
  EXPECT_EQ(frames->item(1)->text(), "0\t65262\t0");
  EXPECT_EQ(objects->count(), 0);
  EXPECT_TRUE(child<QLineEdit>(&f, "E_Index_SDO")->text().isEmpty());
  EXPECT_EQ(child<QComboBox>(&f, "CB_Byte1_SDO")->count(), 1);  // only "None" before a frame is chosen

  frames->setCurrentRow(4);  // VI, 17 bytes by transport protocol
  // Objects are listed only for the chosen frame; this one has two.
  ASSERT_EQ(objects->count(), 2);
  EXPECT_EQ(objects->item(1)->text(), "Index : 0x2001; Sub : 1;");
  auto* byte3 = child<QComboBox>(&f, "CB_Byte3_SDO");
  // "None" plus Byte 1..17 makes 18 items for a 17-byte frame.
  ASSERT_EQ(byte3->count(), 18);
  EXPECT_EQ(byte3->itemText(17), "Byte 17");
  objects->setCurrentRow(1);
  EXPECT_EQ(child<QLineEdit>(&f, "E_Index_SDO")->text(), "0x2001");
  // Choosing an object fills the fields from it.
  EXPECT_EQ(byte3->currentText(), "Byte 7");

  // "2 Bytes": bytes 3 and 4 go back to "None" and cannot be chosen.
  pick(child<QComboBox>(&f, "CB_Dim_SDO"), "2 Bytes");
  EXPECT_EQ(byte3->currentText(), "None");
  EXPECT_FALSE(byte3->isEnabled());
  EXPECT_FALSE(child<QComboBox>(&f, "CB_Byte4_SDO")->isEnabled());
  EXPECT_TRUE(child<QComboBox>(&f, "CB_Byte2_SDO")->isEnabled());

  // The same object by value on another frame is refused.
  type(child<QLineEdit>(&f, "E_Index_SDO"), "8192");
  type(child<QLineEdit>(&f, "E_Sub_SDO"), "1");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_Create"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Error!! Index and SubIndex of SDO is already used");
  type(child<QLineEdit>(&f, "E_Index_SDO"), "0x6000");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_Create"), Qt::LeftButton);
  // 0x6000 is one past the 0x5FFF limit.
  EXPECT_EQ(recorded.lastText(), "Error!! Index of SDO must be between 0x2000 and 0x5FFF");
  type(child<QLineEdit>(&f, "E_Index_SDO"), "0x2003");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_Create"), Qt::LeftButton);
  EXPECT_EQ(objects->count(), 3);
  EXPECT_EQ(objects->item(2)->text(), "Index : 0x2003; Sub : 1;");

  // Copy the new object, paste it into the fields of a cleared form.
  objects->setCurrentRow(2);
  QTest::mouseClick(child<QPushButton>(&f, "Btn_Copy"), Qt::LeftButton);
  // Choosing frame 0 clears the fields and lists that frame's objects, of which there are none.
  frames->setCurrentRow(0);
  EXPECT_TRUE(child<QLineEdit>(&f, "E_Index_SDO")->text().isEmpty());
  QTest::mouseClick(child<QPushButton>(&f, "Btn_Paste"), Qt::LeftButton);
  EXPECT_EQ(child<QLineEdit>(&f, "E_Index_SDO")->text(), "0x2003");
  EXPECT_EQ(child<QComboBox>(&f, "CB_Dim_SDO")->currentText(), "2 Bytes");
  EXPECT_EQ(objects->count(), 0);  // Paste creates nothing

  EXPECT_FALSE(saveSnapshot(&f, "TFDefine_Server_SDO_Read_editing").isEmpty());
  // The row checked is the object created on frame row 4, saved as NrPdo 5; its "2 Bytes" choice
  // is saved as Dimension="1".
  QTest::mouseClick(child<QPushButton>(&f, "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_NE(file(ProjectFile::CANopenServerSDORead)
                .find("<row NrPdo=\"5\" Index=\"0x2003\" SubIndex=\"1\" Dimension=\"1\" B1=\"5\" B2=\"6\" B3=\"0\" "
                      "B4=\"0\"/>"),
            std::string::npos)
      << file(ProjectFile::CANopenServerSDORead);
}

TEST_F(CanopenDialogsTest, ServerSdoWriteWindowModifiesAndDeletes) {
  ServerSdoForm f(serverSdoWriteWindow(), texts, kType, [this] { return files; });
  f.show();
  auto* frames = child<QListWidget>(&f, "LB_J1939_Frames");
  auto* objects = child<QListWidget>(&f, "LB_SDOs");
  ASSERT_EQ(frames->count(), 3);
  frames->setCurrentRow(2);
  ASSERT_EQ(objects->count(), 2);
  objects->setCurrentRow(0);
  EXPECT_EQ(child<QComboBox>(&f, "CB_SDO_Send_on_Write")->currentText(), "True");
  pick(child<QComboBox>(&f, "CB_SDO_Send_on_Write"), "False");
  type(child<QLineEdit>(&f, "E_Sub_SDO"), "1");  // the other object of this frame
  QTest::mouseClick(child<QPushButton>(&f, "Btn_Modify"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Error!! Index and SubIndex of SDO is already used");
  type(child<QLineEdit>(&f, "E_Sub_SDO"), "0x10");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_Modify"), Qt::LeftButton);
  // The Sub value is shown as it was typed, in hex.
  EXPECT_EQ(objects->item(0)->text(), "Index : 0x3000; Sub : 0x10;");
  objects->setCurrentRow(1);
  QTest::mouseClick(child<QPushButton>(&f, "Btn_Delete"), Qt::LeftButton);
  EXPECT_EQ(objects->count(), 1);
  // Cancel asks before it drops the edits, and leaves the file as it was.
  const std::string before = file(ProjectFile::CANopenServerSDOWrite);
  // Answering Yes to the question drops the edits.
  recorded.answers = {true};
  QTest::mouseClick(child<QPushButton>(&f, "Btn_Cancel"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Discard the changes?");
  EXPECT_EQ(file(ProjectFile::CANopenServerSDOWrite), before);
  f.show();
  EXPECT_EQ(objects->count(), 0);  // nothing chosen after a new showing
  frames->setCurrentRow(2);
  // Two objects again: Cancel dropped the Modify and Delete from the form, not only from the file.
  EXPECT_EQ(objects->count(), 2);
}

TEST_F(CanopenDialogsTest, ClientSdoWindowValidatesAndSaves) {
  // Without the file the form shows its defaults, and file() reads "<missing>" until a save
  // succeeds.
  fs::remove(fileOf(files, ProjectFile::CANopenClientSDO));
  ServiceFramesForm f(clientSdoFrames(), false, texts, kType, [this] { return files; });
  f.show();
  EXPECT_EQ(child<QLineEdit>(&f, "E_PGN_Req_Read")->text(), "0x0001");
  EXPECT_EQ(child<QLineEdit>(&f, "E_SA_Res_Write")->text(), "0x05");
  EXPECT_EQ(f.findChild<QComboBox*>("CB_Pri_Req_Read"), nullptr);  // not asked
  EXPECT_EQ(child<QComboBox>(&f, "CB_Pri_Res_Read")->currentText(), "0");
  type(child<QLineEdit>(&f, "E_SA_Req_Write2"), "254");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_OK"), Qt::LeftButton);
  // The message names the frame, Request SDO Write 2 of 2, and the limit 253.
  EXPECT_EQ(recorded.lastText(), "Error in Request SDO Write (2/2)!! Source Address must be between 0 and 253");
  // A failed OK writes nothing.
  EXPECT_EQ(file(ProjectFile::CANopenClientSDO), "<missing>");
  type(child<QLineEdit>(&f, "E_SA_Req_Write2"), "253");
  pick(child<QComboBox>(&f, "CB_Pri_Res_Write"), "7");
  pick(child<QComboBox>(&f, "CB_DP_Req_Read"), "1");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  // The request-read row carries the DataPage 1 picked above. The row with Priority 7 carries the
  // pick made in CB_Pri_Res_Write.
  EXPECT_NE(file(ProjectFile::CANopenClientSDO).find("<row Priority=\"0\" DataPage=\"1\" PGN=\"0x0001\""),
            std::string::npos);
  EXPECT_NE(file(ProjectFile::CANopenClientSDO).find("<row Priority=\"7\" DataPage=\"0\" PGN=\"0x0005\" SA=\"0x05\""),
            std::string::npos);
}

// A failed node check makes the cell it read current, not the row's first.
TEST_F(CanopenDialogsTest, NodeGuardWindowMakesTheCellOfTheFailedCheckCurrent) {
  ServiceFramesForm f(nodeGuardFrames(), true, texts, kType, [this] { return files; });
  f.show();
  ASSERT_NE(f.nodes(), nullptr);
  // Edits the node model directly, without going through the view's editor.
  f.nodeModel()->setCellText(2, nodeguard::LifeTimeFactor, "256");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Error in row 2!! Life Time Factor must be between 1 and 255");
  // The view's current index moves to row 2's Life Time Factor.
  EXPECT_EQ(f.nodeView()->currentIndex(), f.nodeModel()->indexOf(2, nodeguard::LifeTimeFactor));
  // The failed OK does not accept the dialog.
  EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_F(CanopenDialogsTest, NodeGuardWindowChecksNodesThenFramesAndSavesBoth) {
  ServiceFramesForm f(nodeGuardFrames(), true, texts, kType, [this] { return files; });
  f.show();
  ASSERT_NE(f.nodes(), nullptr);
  // Row 2 comes from the Crane example.
  EXPECT_EQ(f.nodes()->cell(2, nodeguard::NodeID), "0x22");
  EXPECT_EQ(child<QComboBox>(&f, "CB_NG_J1939_DP1")->count(), 8);
  // A blank Node ID fails the 1..127 check.
  f.nodeModel()->setCellText(3, nodeguard::NodeID, " ");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Error in row 3!! Node ID must be between 1 and 127");
  // 0x7F is 127, the top of the range, and passes.
  f.nodeModel()->setCellText(3, nodeguard::NodeID, "0x7F");
  f.nodeModel()->setCellText(3, nodeguard::GuardTime, "100");
  f.nodeModel()->setCellText(3, nodeguard::LifeTimeFactor, "4");
  // 0x10000 is one past 0xFFFF. This error names frame 4, not a row.
  type(child<QLineEdit>(&f, "E_NG_J1939_PGN4"), "0x10000");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(recorded.lastText(), "Error in Frame J1939 4. PGN must be between 0x0000 and 0xFFFF");
  type(child<QLineEdit>(&f, "E_NG_J1939_PGN4"), "0xFF33");
  QTest::mouseClick(child<QPushButton>(&f, "Btn_OK"), Qt::LeftButton);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  // The node row is saved as typed, with 0x7F kept in hex.
  EXPECT_NE(file(ProjectFile::CANopenNodeGuard)
                .find("<row NodeID=\"0x7F\" GuardTime=\"100\" LifeTimeFactor=\"4\" Mnemonic=\"\"/>"),
            std::string::npos)
      << file(ProjectFile::CANopenNodeGuard);
}

namespace {

// Both frame forms: a typed frame or a node edit is asked about before Cancel
// drops it (No keeps the window); the node table's edits undo, and undone
// edits leave nothing to ask about.
TEST_F(CanopenDialogsTest, FrameFormsAskBeforeChangesAreDropped) {
  // Runs the same steps on both forms; SCOPED_TRACE shows which form a failure came from.
  for (bool withNodes : {false, true}) {
    SCOPED_TRACE(withNodes ? "node guarding" : "client SDO");
    recorded.log.clear();
    ServiceFramesForm f(withNodes ? nodeGuardFrames() : clientSdoFrames(), withNodes, texts, kType,
                        [this] { return files; });
    f.show();
    const std::string before = file(withNodes ? ProjectFile::CANopenNodeGuard : ProjectFile::CANopenClientSDO);
    // The first line edit whose object name contains "PGN". value(0) gives nullptr when there is
    // none.
    QLineEdit* pgn = f.findChildren<QLineEdit*>(QRegularExpression("PGN")).value(0);
    ASSERT_NE(pgn, nullptr);
    // Kept so it can be typed back later, which leaves the form unmodified again.
    const QString typed = pgn->text();
    type(pgn, "0x1234");
    // Answering No to the question keeps the window open with its edits.
    recorded.answers = {false};
    QTest::mouseClick(child<QPushButton>(&f, "Btn_Cancel"), Qt::LeftButton);
    ASSERT_EQ(recorded.log.size(), 1);
    EXPECT_EQ(recorded.log[0].text, "Discard the changes?");
    EXPECT_EQ(recorded.log[0].byDefault, Answer::No);
    EXPECT_TRUE(f.isVisible());
    type(pgn, typed);

    if (withNodes) {
      // A node edit marks the form modified, and undoing it through the node model's undo stack
      // clears that mark.
      f.nodeModel()->setCellText(1, 1, "99");
      EXPECT_TRUE(f.isModified());
      f.nodeModel()->undoStack()->undo();
    }
    EXPECT_FALSE(f.isModified());
    recorded.log.clear();
    // Escape on an unmodified form closes it without a question and without writing the file.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(recorded.log.isEmpty());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(file(withNodes ? ProjectFile::CANopenNodeGuard : ProjectFile::CANopenClientSDO), before);
  }
}

}  // namespace
