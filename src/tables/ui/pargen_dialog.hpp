#pragma once
// The communication settings dialog: group boxes and controls built from the
// product type's settings table; loading, checks and saving are the core's.
#include <QDialog>
#include <QGroupBox>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shell/catalogue.hpp"
#include "shell/texts.hpp"
#include "tables/pargen.hpp"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

namespace tessaro {

// A group box that folds to its caption line and unfolds again.
class CollapsibleGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  static constexpr int kCollapsedHeight = 26;

  explicit CollapsibleGroupBox(const QString& name, QWidget* parent = nullptr);
  QWidget* content() const { return content_; }
  QToolButton* collapseButton() const { return collapse_; }
  QToolButton* expandButton() const { return expand_; }
  bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);

 signals:
  void expandedChanged(bool expanded);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* content_;
  QToolButton* collapse_;
  QToolButton* expand_;
  bool expanded_ = true;
};

class TFParGen : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 312;

  TFParGen(ProductType type, const TextTable& texts, QWidget* parent = nullptr);

  // The file loaded each time the dialog is shown and written by OK.
  void setParGenFile(const std::filesystem::path& file) { file_ = file; }
  const std::filesystem::path& parGenFile() const { return file_; }

  ProductType productType() const { return type_; }
  bool isChanged() const { return Is_Change; }

  // Loads the file into the controls (also run when the dialog is shown).
  void FormShow();
  // Applies the text table to captions, items and hints.
  void Set_Lang();
  // Stacks the visible group boxes and sizes the window to its content (the
  // boxes scroll when the screen is smaller).
  void Move_GroupBoxs();
  // Shows the message of the first failed check; true when all pass.
  bool Controllo_Dati();
  // The settings as the controls hold them now.
  ParGenSettings settingsFromControls() const;

 public slots:
  void Btn_OKClick();
  void Btn_CancelClick();
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct Control {
    const ParGenSetting* setting;
    QWidget* widget;  // edit, list or check box
    QWidget* lead;    // its label, when it has one
  };

  void FormCreate();
  void buildGroup(CollapsibleGroupBox* box, const std::string& groupName);
  void RePosition_Objects();
  void On_Change();
  void moveAlongAddresses(QWidget* from);
  QWidget* controlOf(const std::string& element) const;

  ProductType type_;
  const TextTable& texts_;
  ParGenSettings settings_;
  std::filesystem::path file_;
  bool Is_Change = false;
  bool loading_ = false;

  std::vector<Control> controls_;
  std::vector<std::pair<ParGenGroup, CollapsibleGroupBox*>> groups_;
  std::vector<QWidget*> addressChain_;
  QLabel* L_SW_Code = nullptr;
  QLabel* L_SW_Desc = nullptr;
  QWidget* titlePanel_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* boxesWidget_ = nullptr;
  QWidget* buttonPanel_ = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

// Shows the settings dialog of `type` for the project's ParGen.xml; true when
// it was closed with OK (the file then holds the new settings).
bool showParGenDialog(QWidget* parent, ProductType type, const TextTable& texts,
                      const std::filesystem::path& parGenFile);

}  // namespace tessaro
