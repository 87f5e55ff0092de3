#pragma once
// The SDO client window and the node-guarding window of the CANopen
// gateway: one form with a line of controls per J1939 frame, and for node
// guarding the node table above them.
#include <QDialog>
#include <array>
#include <memory>

#include "tables/canopen_services.hpp"
#include "tables/ui/table_windows.hpp"

class QComboBox;
class QLabel;
class QLineEdit;

namespace tessaro {

class FormHistory;
class TableGridView;
class TableModel;

class ServiceFramesForm : public QDialog {
  Q_OBJECT
 public:
  // `withNodes`: the node-guarding window, with its node table.
  ServiceFramesForm(const ServiceFrameSet& set, bool withNodes, const TextTable& texts, ProductType type,
                    ProjectFilesSource files, QWidget* parent = nullptr);
  ~ServiceFramesForm() override;

  bool showModal();
  void FormShow();
  void Set_Lang();
  bool Controlla_Dati();
  void Btn_OKClick();

  ServiceFrames frames() const;
  void setFrames(const ServiceFrames& frames);
  const TableGrid* nodes() const { return nodeGrid_.get(); }
  TableGridView* nodeView() const { return nodeView_; }
  TableModel* nodeModel() const { return nodeModel_; }

  // Cancel, Escape and the window's X ask before changes are dropped.
  void reject() override;
  bool isModified() const;
  FormHistory* history() const { return history_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString text(int index) const;

  struct Row {
    QLabel* label = nullptr;
    QComboBox* priority = nullptr;  // none where the window does not ask for it
    QComboBox* dataPage = nullptr;
    QLineEdit* pgn = nullptr;
    QLineEdit* sa = nullptr;
    QLineEdit* mnemonic = nullptr;
  };

  const ServiceFrameSet& set_;
  const TextTable& texts_;
  ProductType type_;
  ProjectFilesSource files_;
  std::string window_;
  int caption_, description_, okText_, cancelText_;

  QLabel* swDesc_ = nullptr;
  std::array<QLabel*, 5> columnLabels_{};
  std::array<Row, kServiceFrames> rows_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  FormHistory* history_ = nullptr;

  // Node guarding only.
  TableSchema nodeSchema_;
  std::unique_ptr<TableGrid> nodeGrid_;
  TableModel* nodeModel_ = nullptr;
  ServiceFrames shownFrames_{};  // as the last showing put them in the controls
  TableGridView* nodeView_ = nullptr;
  QLabel* nodeTitle_ = nullptr;
  QLabel* frameTitle_ = nullptr;
};

TableWindow createServiceFramesForm(const TableRecord& record, const TableWindowEnv& env);

}  // namespace tessaro
