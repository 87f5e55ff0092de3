#include "apps/project_dialogs.hpp"

#include <algorithm>

#include "compiler/bank.hpp"
#include "platform/process_start.hpp"
#include "shell/ui/main_window.hpp"
#include "tables/ui/modbus_req_806_dialog.hpp"
#include "tables/ui/pargen_dialog.hpp"

namespace tessaro {

namespace {

// The windows that a step button of the type opens, whatever the hardware
// variant.
std::vector<std::string> windowsOfType(ProductType type) {
  std::vector<std::string> windows;
  for (const auto& step : productInfoOrDefault(type).steps)
    for (const char* button : step)
      for (int variant : {0, 1})
        if (std::string w = dialogForButton(type, button, variant); !w.empty()) windows.push_back(w);
  return windows;
}

std::shared_ptr<UpdateDialogSet> createUpdateDialogs(TFTessaroFirmWare& main, const ProjectDialogOptions& options) {
  ShellContext& ctx = main.context();
  UpdateDialogContext u;
  u.type = ctx.type;
  u.texts = &ctx.texts;
  u.swCode = QString::fromLatin1(ctx.product().swCode);
  u.programFolder = ctx.programFolder;
  u.masterFolder = ctx.folders.master;  // where the shell keeps it, beside the program or in the user's data
  u.projectPath = [&ctx] { return ctx.projectPath; };
  u.startProgram = [](const std::string& program, const std::string& commandLine) {
    Start_Program(program, commandLine, false);
  };
  u.listComPorts = options.listComPorts;
  u.lastIpAddress = [&ctx] { return ctx.settings.ipAddress; };
  u.setLastIpAddress = [&ctx](const std::string& ip) { ctx.settings.ipAddress = ip; };
  return std::make_shared<UpdateDialogSet>(std::move(u), &main);
}

}  // namespace

ProjectDialogs registerProjectDialogs(TFTessaroFirmWare& main, const ProjectDialogOptions& options) {
  ShellContext& ctx = main.context();
  DialogRegistry& registry = main.dialogs();
  ProjectDialogs made;
  const std::vector<std::string> used = windowsOfType(ctx.type);
  auto usedByType = [&](const std::string& w) { return std::find(used.begin(), used.end(), w) != used.end(); };

  // The start-up order of the windows; those this build does not have yet are
  // left out.
  static const char* const kStartUpOrder[] = {
      "TFParGen", "TFBootCAN", "TFBootTCP", "TFReceive_J1939_803", "TFTransmit_J1939_803", "TFModbusReadReq_806",
      "TFModbusWriteReq_806"};
  for (const std::string window : kStartUpOrder) {
    if (window == "TFParGen") {
      auto* d = new TFParGen(ctx.type, ctx.texts, &main);
      made.parGen = d;
      registry.add(window,
                   [d, &ctx] {
                     d->setParGenFile(ctx.file(ProjectFile::ParGen));
                     return d->exec() == QDialog::Accepted;
                   },
                   [d] { d->Set_Lang(); });
    } else if (window == "TFBootCAN") {
      // All four update dialogs come to life here. "Update Device" reaches
      // them through updateDevice, after the build. `TFBootSer` keeps its
      // start-up texts and `TFBoot` takes them whenever it is shown, so only
      // `TFBootCAN` and `TFBootTCP` follow a change of language.
      auto set = createUpdateDialogs(main, options);
      made.update = set;
      registry.add(window, [set] { return set->bootCan->exec() == QDialog::Accepted; },
                   [set] { set->bootCan->Set_Lang(); });
      registry.updateDevice = [set, &main, &ctx](int board) {
        UpdateDeviceSteps steps;
        // The module check of type 8 has already run in the main window.
        steps.build = [&ctx]() -> std::optional<std::string> {
          const BuildOutcome out = buildAndSave(ctx.projectPath, ctx.type);
          if (out.ok) return std::nullopt;
          return out.message;
        };
        Update_Device(&main, board, *set, steps);
      };
    } else if (window == "TFBootTCP") {
      const auto set = made.update;
      registry.add(window, [set] { return set->bootTcp->exec() == QDialog::Accepted; },
                   [set] { set->bootTcp->Set_Lang(); });
    } else if (isTableDialog806(window)) {
      if (!usedByType(window)) continue;
      TableDialog* d =
          createTableDialog806(window, ctx.type, ctx.texts, [&ctx] { return ctx.files; }, &main).release();
      made.tables[window] = d;
      registry.add(window, [d] { return d->showModal(); }, [d] { d->Set_Lang(); });
    } else {
      continue;
    }
    made.windows.push_back(window);
  }
  return made;
}

}  // namespace tessaro
