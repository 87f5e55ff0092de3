/*
 * Builds the project table windows from registry records: a grid record becomes a TableDialog with
 * its schema, validator, project file and the extras its record asks for, and any other record is
 * built by the factory listed for its window name. Both paths hand back a TableWindow whose show
 * and setLang closures capture the raw dialog pointer.
 */
#include "tables/ui/table_windows.hpp"

#include <vector>

#include "tables/canopen_server_sdo.hpp"
#include "tables/canopen_services.hpp"
#include "tables/dbc_import.hpp"
#include "tables/ui/canopen_server_sdo_form.hpp"
#include "tables/ui/canopen_services_form.hpp"
#include "tables/ui/dbc_import.hpp"
#include "tables/ui/map_editing.hpp"
#include "tables/ui/register_mapping_dialog.hpp"
#include "tables/ui/table_csv_window.hpp"
#include "tables/ui/table_dialog.hpp"

namespace tessaro {

namespace {

// Windows that are not one grid, by window name.
using FormFactory = TableWindow (*)(const TableRecord&, const TableWindowEnv&);
struct Form {
  const char* window;
  FormFactory create;
};
// One factory per direction, fixed at compile time so that each instantiation fits the plain
// FormFactory pointer type; without a text table it yields an empty TableWindow.
template <MappingDirection direction>
TableWindow registerMappingWindow(const TableRecord&, const TableWindowEnv& env) {
  if (!env.texts) return {};
  auto* d = new RegisterMappingDialog(direction, *env.texts, env.type, env.files, env.parent);
  return {d, [d] { return d->showModal(); }, [d] { d->Set_Lang(); }};
}

const std::vector<Form>& forms() {
  static const std::vector<Form> list = {
      {kServerSdoRead, createServerSdoForm},
      {kServerSdoWrite, createServerSdoForm},
      {kClientSdo, createServiceFramesForm},
      {kNodeGuard, createServiceFramesForm},
      {kDefineRecJ1939, registerMappingWindow<MappingDirection::Receive>},
      {kDefineTransJ1939, registerMappingWindow<MappingDirection::Transmit>},
  };
  return list;
}

}  // namespace

std::unique_ptr<TableDialog> createTableDialog(const std::string& window, const TableWindowEnv& env) {
  const TableRecord* record = findTableRecord(window);
  if (!record || !record->isGrid() || !env.texts) return nullptr;
  // The file is copied out before the schema is moved into the dialog, and the lambda looks that
  // file up in the current project files each time it is called, not once at creation.
  TableSchema schema = record->schema(env.type);
  const ProjectFile file = schema.file;
  ProjectFilesSource files = env.files;
  auto dialog = std::make_unique<TableDialog>(
      std::move(schema), record->validate, *env.texts, env.type, [files, file] { return fileOf(files(), file); },
      env.parent);
  if (record->projectSchema) {
    const TableRecord* r = record;
    const ProductType type = env.type;
    // Captures the record by pointer, so the record must outlive the dialog.
    dialog->setProjectRules([r, type, files] { return tableRulesFor(*r, type, files()); });
  }
  // A negative map leaves the dialog without map editing.
  if (record->requestRules && record->requestRules().map >= 0) attachMapEditing(*dialog, record->requestRules(), files);
  if (takesDbcMessages(dialog->schema())) attachDbcImport(*dialog);
  attachCsv(*dialog);
  return dialog;
}

TableWindow createTableWindow(const TableRecord& record, const TableWindowEnv& env) {
  if (record.isGrid()) {
    // release() ends the unique_ptr's ownership; from here only the closures hold the pointer.
    TableDialog* d = createTableDialog(record.window, env).release();
    if (!d) return {};
    return {d, [d] { return d->showModal(); }, [d] { d->Set_Lang(); }};
  }
  // The first matching name wins; no match gives an empty TableWindow.
  for (const Form& f : forms())
    if (std::string(f.window) == record.window) return f.create(record, env);
  return {};
}

}  // namespace tessaro
