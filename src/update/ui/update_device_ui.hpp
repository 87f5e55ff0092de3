#pragma once
// "Update Device": build the banks, then open the update dialog of the
// product type's route.
#include <functional>
#include <optional>
#include <string>

#include "update/ui/boot_dialogs.hpp"

namespace tessaro {

// The four update dialogs, created once and kept for the run.
class UpdateDialogSet {
 public:
  // Missing collaborators get the machine's own: ICMP echo and the COM port
  // list.
  // Without a parent the set owns its dialogs and deletes them.
  UpdateDialogSet(UpdateDialogContext ctx, QWidget* parent);
  ~UpdateDialogSet();
  UpdateDialogSet(const UpdateDialogSet&) = delete;
  UpdateDialogSet& operator=(const UpdateDialogSet&) = delete;

  const UpdateDialogContext& context() const { return ctx_; }
  QDialog* dialog(UpdateDialog d);

  TFBootCAN* bootCan;
  TFBootSer* bootSer;
  TFBootTCP* bootTcp;
  TFBoot* boot;
  // How a dialog is shown; modal by default.
  std::function<void(QDialog*)> showModal = [](QDialog* d) { d->exec(); };

 private:
  UpdateDialogContext ctx_;
  bool ownsDialogs_ = false;
};

struct UpdateDeviceSteps {
  // Product type 8's module check; false stops the flow (it shows its own
  // message). Empty: no check.
  std::function<bool()> checkModules;
  // Compiles the active project and writes its bank files; the message to
  // show when that failed, nullopt on success.
  std::function<std::optional<std::string>()> build;
};

// `Update_Device`: `board` is 1 for the USB button, 0 otherwise. A failed
// build or bank write is shown and nothing is started, so an updater never
// runs on old banks. The build runs off the window thread and the call
// returns before it has ended; `ended` is told the dialog opened (None when
// the flow stopped) once the flow is over. While `parent` lives the set must
// too; when `parent` goes first, the flow ends after the build and `ended`
// is not called.
void Update_Device(QWidget* parent, int board, UpdateDialogSet& dialogs, const UpdateDeviceSteps& steps,
                   std::function<void(UpdateDialog)> ended = {});

}  // namespace tessaro
