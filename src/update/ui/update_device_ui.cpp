/*
 * Drives "Update Device" from the window. An optional module check runs first, then an optional
 * build runs through runBusy off the window thread, and then the dialog picked by
 * chooseUpdateDialog is shown through the set's showModal. UpdateDialogSet creates its dialog
 * objects once, against a context whose missing collaborators are filled in, and hands out one of
 * them per route. The USB and Ethernet routes share one TFBoot object, which is switched to the
 * right form each time it is handed out. The caller learns how the flow ended only through the
 * `ended` callback.
 */
#include "update/ui/update_device_ui.hpp"

#include <QPointer>

#include <memory>

#include "platform/com_ports.hpp"
#include "platform/ping_icmp.hpp"
#include "shell/catalogue.hpp"
#include "shell/projects.hpp"
#include "uikit/busy.hpp"
#include "uikit/messages.hpp"
#include "update/update_device.hpp"

namespace tessaro {

namespace {

// A collaborator is filled only when it is empty, so a caller that supplies its own echo, port
// list or clock keeps it. The constructor builds the dialogs from the result, so they all see the
// filled context.
UpdateDialogContext withDefaults(UpdateDialogContext ctx) {
  if (!ctx.echo) ctx.echo = [](const std::string& ip) { return icmpEcho(ip); };
  if (!ctx.listComPorts) ctx.listComPorts = listComPorts;
  if (!ctx.clock) ctx.clock = steadyMilliseconds;
  return ctx;
}

// The dialog of the product type's route, shown; None when there is none.
UpdateDialog openUpdateDialog(int board, UpdateDialogSet& dialogs) {
  const UpdateDialogContext& ctx = dialogs.context();
  // When the context gives no way to name the project, an empty path is passed on to the ParGen
  // lookup.
  const auto projectPath = ctx.projectPath ? ctx.projectPath() : std::filesystem::path();
  const UpdateDialog which =
      chooseUpdateDialog(ctx.type, board, fileOf(Set_Files(ctx.type, projectPath), ProjectFile::ParGen));
  QDialog* d = dialogs.dialog(which);
  // None comes back, and nothing is shown, when the chosen dialog is None or the set has no dialog
  // for it.
  if (!d) return UpdateDialog::None;
  dialogs.showModal(d);
  return which;
}

}  // namespace

UpdateDialogSet::UpdateDialogSet(UpdateDialogContext ctx, QWidget* parent)
    : ctx_(withDefaults(std::move(ctx))), ownsDialogs_(parent == nullptr) {
  bootCan = new TFBootCAN(ctx_, parent);
  bootSer = new TFBootSer(ctx_, parent);
  bootTcp = new TFBootTCP(ctx_, parent);
  boot = new TFBoot(ctx_, parent);
}

UpdateDialogSet::~UpdateDialogSet() {
  if (!ownsDialogs_) return;  // the parent deletes them
  delete bootCan;
  delete bootSer;
  delete bootTcp;
  delete boot;
}

QDialog* UpdateDialogSet::dialog(UpdateDialog d) {
  switch (d) {
    case UpdateDialog::BootCAN: return bootCan;
    case UpdateDialog::BootSer: return bootSer;
    case UpdateDialog::BootTCP: return bootTcp;
    // One TFBoot object serves both USB and Ethernet, so its form is set on every hand-out. A
    // caller still holding the pointer from an earlier call sees the form change.
    case UpdateDialog::BootUSB: boot->setFormType(TFBoot::Usb); return boot;
    case UpdateDialog::BootEthernet: boot->setFormType(TFBoot::Ethernet); return boot;
    case UpdateDialog::None: break;
  }
  return nullptr;
}

void Update_Device(QWidget* parent, int board, UpdateDialogSet& dialogs, const UpdateDeviceSteps& steps,
                   std::function<void(UpdateDialog)> ended) {
  const UpdateDialogContext& ctx = dialogs.context();
  auto end = [ended = std::move(ended)](UpdateDialog d) {
    if (ended) ended(d);
  };
  // The module check runs only for product types whose rules ask for it, and only when a check is
  // given. A false answer ends the flow with None, and the build is skipped.
  if (productRules(ctx.type).moduleCheck && steps.checkModules && !steps.checkModules()) return end(UpdateDialog::None);
  if (!steps.build) return end(openUpdateDialog(board, dialogs));
  // A large project takes a while: the windows keep painting and say so, and
  // the flow goes on when the build has ended.
  auto error = std::make_shared<std::optional<std::string>>();
  // The QPointer becomes null if the parent is destroyed while the build runs, so the error box
  // never gets a dangling owner.
  QPointer<QWidget> owner(parent);
  runBusy(
      parent, ctx.qtext(TextId::BuildRunning), [build = steps.build, error] { *error = build(); },
      [owner, board, &dialogs, error, end](const std::exception_ptr& failure) {
        // An exception thrown by the build takes the same path as a returned error text: it is
        // shown, and no dialog opens.
        if (failure) *error = failureText(failure);
        if (*error) {
          messages().error(owner, qs(**error));
          return end(UpdateDialog::None);
        }
        end(openUpdateDialog(board, dialogs));
      });
}

}  // namespace tessaro
