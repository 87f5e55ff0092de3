#include "update/ui/update_device_ui.hpp"

#include "platform/com_ports.hpp"
#include "platform/ping_icmp.hpp"
#include "shell/catalogue.hpp"
#include "shell/projects.hpp"
#include "uikit/busy.hpp"
#include "uikit/messages.hpp"
#include "update/update_device.hpp"

namespace tessaro {

namespace {

UpdateDialogContext withDefaults(UpdateDialogContext ctx) {
  if (!ctx.echo) ctx.echo = [](const std::string& ip) { return icmpEcho(ip); };
  if (!ctx.listComPorts) ctx.listComPorts = listComPorts;
  if (!ctx.clock) ctx.clock = steadyMilliseconds;
  return ctx;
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
    case UpdateDialog::BootUSB: boot->setFormType(TFBoot::Usb); return boot;
    case UpdateDialog::BootEthernet: boot->setFormType(TFBoot::Ethernet); return boot;
    case UpdateDialog::None: break;
  }
  return nullptr;
}

UpdateDialog Update_Device(QWidget* parent, int board, UpdateDialogSet& dialogs, const UpdateDeviceSteps& steps) {
  const UpdateDialogContext& ctx = dialogs.context();
  if (productRules(ctx.type).moduleCheck && steps.checkModules && !steps.checkModules()) return UpdateDialog::None;
  if (steps.build) {
    // A large project takes a while: the windows keep painting and say so.
    const auto error = runBusyFor<std::optional<std::string>>(parent, ctx.qtext(TextId::BuildRunning), steps.build);
    if (error) {
      messages().error(parent, qs(*error));
      return UpdateDialog::None;
    }
  }
  const auto projectPath = ctx.projectPath ? ctx.projectPath() : std::filesystem::path();
  const UpdateDialog which =
      chooseUpdateDialog(ctx.type, board, fileOf(Set_Files(ctx.type, projectPath), ProjectFile::ParGen));
  QDialog* d = dialogs.dialog(which);
  if (!d) return UpdateDialog::None;
  dialogs.showModal(d);
  return which;
}

}  // namespace tessaro
