#pragma once
// The register mapping windows `TFDefineRecJ1939` and `TFDefineTransJ1939`:
// the frames of the project's J1939 table, the Modbus registers of the
// selected frame, and the fields to create or change a register. The window
// shows a RegisterMapping; every rule is the model's.
#include <QDialog>
#include <QStyledItemDelegate>
#include <functional>

#include "tables/dbc_file.hpp"
#include "tables/modbus_slave_mapping.hpp"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tessaro {

class FormHistory;

// Draws a frame line's tab-separated fields at the positions of the column
// captions above the list.
class FrameLineDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void setTabStops(std::vector<int> stops) { stops_ = std::move(stops); }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::vector<int> stops_;
};

class RegisterMappingDialog : public QDialog {
  Q_OBJECT
 public:
  RegisterMappingDialog(MappingDirection direction, const TextTable& texts, ProductType type,
                        std::function<ProjectFiles()> files, QWidget* parent = nullptr);

  // Shows the window modally; true when it closed with OK (the file saved).
  bool showModal();

  void FormShow();
  void Set_Lang();
  void LB_J1939_FramesClick();
  void LB_Modbus_RegsClick();
  void Btn_Click(QPushButton* button);
  void Btn_OKClick();

  // The list contents, refreshed from the model.
  void Aggiorna_Lista_Frame();
  void Aggiorna_Lista_ModReg();
  void Aggiorna_Green_Fields();
  void Aggiorna_Lista_Byte();

  const RegisterMapping& mapping() const { return mapping_; }
  FormHistory* history() const { return history_; }
  // Cancel, Escape and the window's X ask before changes are dropped.
  void reject() override;
  int selectedFrame() const;
  int selectedRegister() const;
  void selectFrame(int frame);
  void selectRegister(int reg);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Add_Mod_Reg();
  void Modify_Mod_Reg();
  void Delete_Mod_Reg();
  void Copy_Mod_Reg();
  void Paste_Mod_Reg();
  void report(MappingEdit edit);
  // Records a done edit as an undo step named after its button.
  void recordEdit(int button);
  void updateButtons();
  void updateTabStops();
  QString text(int index) const;

  RegisterMapping mapping_;
  std::vector<DbcFile> databases_;  // the project's CAN databases, for the lists' tool tips
  const TextTable& texts_;
  ProductType type_;
  std::function<ProjectFiles()> files_;
  bool transmit_;

  QLabel* swDesc_ = nullptr;
  std::vector<QLabel*> labels_;  // in the order of their texts
  QGroupBox* groupBox_ = nullptr;
  QListWidget* frames_ = nullptr;
  FrameLineDelegate* frameDelegate_ = nullptr;
  QListWidget* registers_ = nullptr;
  QLineEdit* index_ = nullptr;
  QComboBox* high_ = nullptr;
  QComboBox* low_ = nullptr;
  QLabel* sendOnWriteLabel_ = nullptr;
  QComboBox* sendOnWrite_ = nullptr;
  std::vector<QPushButton*> buttons_;  // Create, Modify, Delete, Copy, Paste, OK, Cancel
  FormHistory* history_ = nullptr;
};

}  // namespace tessaro
