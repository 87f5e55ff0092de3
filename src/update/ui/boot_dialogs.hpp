#pragma once
// The update dialogs: `TFBootCAN` (USB-to-CAN converter on a COM port),
// `TFBootSer` (RS232), `TFBootTCP` (IP address, ping, TCP updater or
// NetLoader) and `TFBoot` (one page; USB form or Ethernet form).
#include <array>

#include <QDialog>

#include "update/ui/boot_wizard.hpp"

class QComboBox;
class QFrame;
class QLineEdit;

namespace tessaro {

// Refills a COM port list and selects its first entry (`update_ComPort`).
void update_ComPort(QComboBox* list, const UpdateDialogContext& ctx);

class TFBootCAN : public BootWizardDialog {
  Q_OBJECT
 public:
  TFBootCAN(UpdateDialogContext ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

  QLabel* L_COM_List;
  QComboBox* CB_Com;
  QPushButton* Btn_COM_List;
  QLabel* L_Baud;
  QComboBox* CB_CAN_Search;

 public slots:
  void Btn_UpdateClick() override;

 protected:
  void preparePage1() override;
  bool acceptPage1() override;
};

class TFBootSer : public BootWizardDialog {
  Q_OBJECT
 public:
  TFBootSer(UpdateDialogContext ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

  std::array<QLabel*, 5> L_Steps;  // L_Steps1 ... L_Steps5
  QComboBox* CB_Com;
  QPushButton* Btn_COM_List;

 public slots:
  void Btn_UpdateClick() override;

 protected:
  void preparePage1() override;
  bool acceptPage1() override;
};

// The four address edits; a typed "." moves on to the next field.
class IpEdits : public QObject {
  Q_OBJECT
 public:
  IpEdits(QWidget* parent, int top, const std::array<int, 4>& lefts);
  std::array<QLineEdit*, 4> edits;  // E_IP1 ... E_IP4
  // The address typed, joined with dots.
  std::string address() const;
  // Fills the edits when `ip` is valid; otherwise they keep their content.
  void setAddress(const std::string& ip);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TFBootTCP : public BootWizardDialog {
  Q_OBJECT
 public:
  TFBootTCP(UpdateDialogContext ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

  QLabel* L_IP_Address;
  IpEdits* ip;
  QLabel* L_Ping;
  QPushButton* Btn_Ping;
  QLabel* LPing;
  bool pingSucceeded() const { return pingOk_; }

 public slots:
  void LbButton1Click();  // Ping
  void Btn_UpdateClick() override;

 protected:
  void preparePage1() override;
  bool acceptPage1() override;  // `LbButton2Click`

 private:
  bool pingOk_ = false;
};

// The options of `TFBoot`, kept for the rest of the run.
struct BootOptionsMemory {
  int entry = 0;
  bool readBack = false;
};
BootOptionsMemory& bootOptionsMemory();

class TFBoot : public QDialog {
  Q_OBJECT
 public:
  enum FormType { Ethernet = 1, Usb = 2 };
  TFBoot(UpdateDialogContext ctx, QWidget* parent = nullptr);

  // Set by the main window before showing the dialog.
  void setFormType(FormType t) { formType_ = t; }
  FormType formType() const { return formType_; }
  void Set_Lang();
  void FormShow();

  QFrame* P_Title;
  QFrame* P_Serial;
  QFrame* P_IP_Address;
  QFrame* P_Eth_Search;
  QFrame* P_Options;
  QFrame* P_Button;
  QLabel* L_SW_Code;
  QLabel* L_SW_Desc;
  QLabel* L_COM_Port;
  QComboBox* CB_COM_Port;
  QPushButton* Btn_COM_List;
  QLabel* L_IP_Address;
  IpEdits* ip;
  QLabel* L_Update_Option;
  QComboBox* CB_Update_Options;
  QCheckBox* CB_Update_Option_Read_Back;
  QPushButton* Btn_Cancel;
  QPushButton* Btn_Update;

 public slots:
  void Btn_UpdateClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  UpdateDialogContext ctx_;
  FormType formType_ = Usb;
};

}  // namespace tessaro
