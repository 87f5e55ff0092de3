#pragma once
// The register / status map window of one Modbus master request. It shows a
// ConfRegs806Model: one grid row per Modbus point with drop-down position
// cells, and the project's J1939 frames to import positions from.
#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <filesystem>
#include <optional>
#include <string>

#include "tables/dbc_file.hpp"
#include "tables/modbus_master_registers.hpp"

class QComboBox;
class QLabel;
class QPushButton;

namespace tessaro {

class FormHistory;
class TableGridView;

// The grid `ACG_Modbus_Regs` as a Qt model; model row r is grid row r + 1.
class ConfRegsGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  ConfRegsGridModel(ConfRegs806Model& model, const TextTable& texts, QObject* parent)
      : QAbstractTableModel(parent), model_(model), texts_(texts) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : model_.rowCount(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Every cell change goes through here.
  bool setCellText(int gridRow, int column, const QString& text);
  void reset() {
    beginResetModel();
    endResetModel();
  }
  const ConfRegs806Model& map() const { return model_; }

 signals:
  // Around every cell change, typed or imported.
  void cellAboutToChange();
  void cellChanged();

 private:
  ConfRegs806Model& model_;
  const TextTable& texts_;
};

// Drop-down editor with "<None>" and the positions (or bits) of its column.
class ConfRegsDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  ConfRegsDelegate(const ConfRegs806Model& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  const ConfRegs806Model& model_;
};

class ConfRegs806Dialog : public QDialog {
  Q_OBJECT
 public:
  ConfRegs806Dialog(const TextTable& texts, ProductType type, QWidget* parent = nullptr);
  ~ConfRegs806Dialog() override;

  // Caller protocol: hand over the request and the J1939 table of its
  // orientation, then show. The dialog reads that table on every showing.
  void setRequest(const MapRequest& request, const std::filesystem::path& j1939File);
  bool showModal();

  void FormShow();
  void Set_Lang();
  void CB_Sel_FrameJ1939Change(int frame);
  void Btn_ImportClick();
  void ACG_Modbus_RegsDblClickCell(int gridRow, int column);

  const ConfRegs806Model& map() const { return model_; }
  const J1939FrameList& frames() const { return frames_; }
  TableGridView* grid() const { return view_; }
  ConfRegsGridModel* gridModel() const { return gridModel_; }
  int currentRow() const;
  int currentColumn() const;
  void setCurrentCell(int gridRow, int column);
  FormHistory* history() const { return history_; }
  // Cancel, Escape and the window's X ask before changes are dropped.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void commitOpenEditor();

  const TextTable& texts_;
  ProductType type_;
  ConfRegs806Model model_;
  MapRequest request_;
  std::filesystem::path j1939File_;
  J1939FrameList frames_;
  std::vector<DbcFile> databases_;  // the project's CAN databases, for the lists' tool tips

  QLabel* swDesc_ = nullptr;
  QLabel* slaveId_ = nullptr;
  QLabel* address_ = nullptr;
  QLabel* typeLabel_ = nullptr;
  QLabel* nPoint_ = nullptr;
  TableGridView* view_ = nullptr;
  ConfRegsGridModel* gridModel_ = nullptr;
  QLabel* frameLabel_ = nullptr;
  QLabel* byteLabel_ = nullptr;
  QComboBox* frameList_ = nullptr;
  QComboBox* byteList_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  FormHistory* history_ = nullptr;
};

// `Set_Map`: opens the map window for a request and returns the rebuilt map
// string on OK, nothing on Cancel.
std::optional<std::string> editRequestMap(QWidget* parent, const TextTable& texts, ProductType type,
                                          const MapRequest& request, const ProjectFiles& files);

}  // namespace tessaro
