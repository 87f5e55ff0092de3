#pragma once
// The server SDO windows of the CANopen gateway: the J1939 frames on the
// left, the objects of the chosen frame on the right, the fields of one
// object below. One form serves the read and the write window; its
// ServerSdoWindow record says which.
#include <QDialog>
#include <array>

#include "tables/canopen_server_sdo.hpp"
#include "tables/ui/table_windows.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QGroupBox;
class QPushButton;

namespace tessaro {

class FormHistory;

class ServerSdoForm : public QDialog {
  Q_OBJECT
 public:
  ServerSdoForm(const ServerSdoWindow& window, const TextTable& texts, ProductType type, ProjectFilesSource files,
                QWidget* parent = nullptr);

  bool showModal();

  void FormShow();
  void Set_Lang();
  void LB_J1939_FramesClick(int frame);
  void LB_SDOsClick(int object);
  void CB_Dim_SDOChange();
  void Add_SDO();
  void Modify_SDO();
  void Delete_SDO();
  void Copy_SDO();
  void Paste_SDO();
  void Btn_OKClick();

  // The refresh steps.
  void Aggiorna_Lista_Frame();
  void Aggiorna_Lista_SDOs();
  void Aggiorna_Green_Fields();
  void Aggiorna_Lista_Byte();
  void Aggiorna_Byte_SDO();

  const ServerSdoModel& model() const { return model_; }
  FormHistory* history() const { return history_; }
  // Cancel, Escape and the window's X ask before changes are dropped.
  void reject() override;
  // The object the edit fields and drop-downs describe.
  TSDO fields() const;
  void setFields(const TSDO& sdo);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString text(int index) const;
  void refused(std::optional<int> messageText);
  void recordEdit(std::size_t button);

  ServerSdoModel model_;
  const TextTable& texts_;
  ProductType type_;
  ProjectFilesSource files_;

  QLabel* swDesc_ = nullptr;
  std::array<QLabel*, 12> labels_{};
  QLabel* sendLabel_ = nullptr;
  QGroupBox* editBox_ = nullptr;
  QListWidget* frameList_ = nullptr;
  QListWidget* objectList_ = nullptr;
  QLineEdit* index_ = nullptr;
  QLineEdit* subIndex_ = nullptr;
  QComboBox* size_ = nullptr;
  std::array<QComboBox*, 4> bytes_{};
  QComboBox* sendOnWrite_ = nullptr;
  std::array<QPushButton*, 7> buttons_{};  // Create, Modify, Delete, Copy, Paste, OK, Cancel
  FormHistory* history_ = nullptr;
};

TableWindow createServerSdoForm(const TableRecord& record, const TableWindowEnv& env);

}  // namespace tessaro
