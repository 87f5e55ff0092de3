#include "apps/dialog_wiring.hpp"

#include <algorithm>

#include <QFileDialog>

#include "compiler/bank.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "platform/process_start.hpp"
#include "shell/ui/main_window.hpp"
#include "tables/ui/pargen_dialog.hpp"
#include "tables/ui/table_dialog.hpp"
#include "tables/ui/table_windows.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

namespace {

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

// A device description file written from the main window: the record's
// refusal first, then the file name, the overwrite question and the write.
void saveDeviceFile(const DescriptorRecord& record, TFTessaroFirmWare& main) {
  ShellContext& ctx = main.context();
  if (record.refusal)
    if (const std::string refused = record.refusal(ProjectFolder(ctx.projectPath), ctx.texts); !refused.empty()) {
      messages().error(&main, QString::fromStdString(refused));
      return;
    }
  QFileDialog save(&main);
  save.setObjectName(record.kind == DeviceFileKind::GSD ? QStringLiteral("SaveGSD") : QStringLiteral("SaveEDS"));
  save.setAcceptMode(QFileDialog::AcceptSave);
  save.setNameFilter(QString::fromLatin1(record.filter));
  save.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, under the name actually written
  save.setDirectory(toQString(ctx.projectPath));
  if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
  const std::filesystem::path target = withExtension(record, toPath(save.selectedFiles().first()));
  std::error_code ec;
  if (std::filesystem::exists(target, ec) && !messages().question(&main, ctx.text(713))) return;
  if (const IoResult r = writeDeviceFile(record, ctx.projectPath, target); !r)
    messages().error(&main, QString::fromStdString(r.message));
}

}  // namespace

ProjectDialogs registerProjectDialogs(TFTessaroFirmWare& main, const ProjectDialogOptions& options) {
  ShellContext& ctx = main.context();
  DialogRegistry& registry = main.dialogs();
  ProjectDialogs made;
  const std::vector<std::string> used = windowsOfType(ctx.type);  // whatever the hardware variant
  auto usedByType = [&](const std::string& w) { return std::find(used.begin(), used.end(), w) != used.end(); };

  // The start-up order of the windows. The shell's own dialogs (new, open,
  // About, options) belong to the main window; the register window is opened
  // by the map window; the other update dialogs come with TFBootCAN.
  for (const std::string& window : dialogStartUpOrder()) {
    if (window == "TFParGen") {
      auto* d = new TFParGen(ctx.type, ctx.texts, &main);
      made.parGen = d;
      registry.add(
          window,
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
      registry.add(
          window, [set] { return set->bootCan->exec() == QDialog::Accepted; }, [set] { set->bootCan->Set_Lang(); });
      registry.updateDevice = [set, &main, &ctx](int board) {
        UpdateDeviceSteps steps;
        // The module check of type 8 has already run in the main window.
        // The build runs off the window thread: it takes the project as it is now.
        steps.build = [path = ctx.projectPath, type = ctx.type]() -> std::optional<std::string> {
          const BuildOutcome out = buildAndSave(path, type);
          if (out.ok) return std::nullopt;
          return out.message;
        };
        Update_Device(&main, board, *set, steps);
      };
    } else if (window == "TFBootTCP") {
      const auto set = made.update;
      registry.add(
          window, [set] { return set->bootTcp->exec() == QDialog::Accepted; }, [set] { set->bootTcp->Set_Lang(); });
    } else if (const TableRecord* record = findTableRecord(window); record && usedByType(window)) {
      const TableWindow table = createTableWindow(*record, {ctx.type, &ctx.texts, [&ctx] { return ctx.files; }, &main});
      if (!table.dialog) continue;
      made.tables[window] = table.dialog;
      registry.add(window, table.show, table.setLang);
    } else {
      continue;
    }
    made.windows.push_back(window);
  }
  // The device description files of the type.
  if (const DescriptorRecord* eds = findDescriptor(ctx.type, DeviceFileKind::EDS))
    registry.writeEds = [eds, &ctx, &main](const std::filesystem::path& file) {
      if (const IoResult r = writeDeviceFile(*eds, ctx.projectPath, file); !r)
        messages().error(&main, QString::fromStdString(r.message));
    };
  if (const DescriptorRecord* gsd = findDescriptor(ctx.type, DeviceFileKind::GSD))
    registry.writeGsd = [gsd, &main] { saveDeviceFile(*gsd, main); };
  return made;
}

}  // namespace tessaro
