/*
 * Holds the static list of table records, built once on first call, and the lookups over it. Grid
 * records carry a schema function, a validator and optional request rules. Form records carry the
 * files they write and a check function. `inProject` adds a project-aware schema and validator to
 * a grid record. `findTableRecord` returns pointers into the static vector, valid for the whole
 * run. `tableRulesFor` chooses between the plain and project-aware rules and fills drop-downs from
 * the project's files.
 */
#include "tables/table_registry.hpp"

#include "tables/can_gateway.hpp"
#include "tables/canopen_pdo.hpp"
#include "tables/canopen_server_sdo.hpp"
#include "tables/canopen_services.hpp"
#include "tables/j1939_frames.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_requests.hpp"
#include "tables/modbus_slave_j1939.hpp"
#include "tables/modbus_slave_mapping.hpp"
#include "tables/tcp_master_alarms.hpp"
#include "tables/tcp_master_requests.hpp"

namespace tessaro {

const std::vector<TableRecord>& tableRegistry() {
  static const std::vector<TableRecord> records = [] {
    // Leaves `files` and `check` empty; a set `schema` is what makes `isGrid` true.
    auto grid = [](const char* window, TableSchema (*schema)(ProductType), ValidateTable validate,
                   const RequestTableRules& (*requestRules)() = nullptr) {
      TableRecord r;
      r.window = window;
      r.schema = schema;
      r.validate = validate;
      r.requestRules = requestRules;
      return r;
    };
    // Leaves `schema` null, so the record is not a grid and its `files` and `check` are used
    // instead.
    auto form = [](const char* window, std::vector<ProjectFile> files,
                   std::vector<TableIssue> (*check)(ProductType, const ProjectFiles&)) {
      TableRecord r;
      r.window = window;
      r.files = std::move(files);
      r.check = check;
      return r;
    };
    // A grid whose choices and limits follow the project's settings.
    auto inProject = [](TableRecord r, TableSchema (*schema)(ProductType, const ProjectFiles&),
                        ValidateTableInProject validate) {
      r.projectSchema = schema;
      r.validateInProject = validate;
      return r;
    };
    // Order matters to lookups: `findTableRecord` returns the first record whose window name
    // matches.
    return std::vector<TableRecord>{
        grid(kReceiveJ1939_803, receiveJ1939_803Schema, validateReceiveJ1939_803),
        grid(kTransmitJ1939_803, transmitJ1939_803Schema, validateTransmitJ1939_803),
        grid(kModbusReadReq_806, modbusReadReq806Schema, validateModbusReadReq806, modbusReadReq806Rules),
        grid(kModbusWriteReq_806, modbusWriteReq806Schema, validateModbusWriteReq806, modbusWriteReq806Rules),
        grid(kReceiveJ1939, receiveJ1939Schema, validateReceiveJ1939),
        grid(kTransmitJ1939, transmitJ1939Schema, validateTransmitJ1939),
        form(kDefineRecJ1939, {ProjectFile::DefineJ1939Rec}, checkReceiveMapping),
        form(kDefineTransJ1939, {ProjectFile::DefineJ1939Tra}, checkTransmitMapping),
        grid(kModbusWriteRequest, modbusWriteRequestSchema, validateModbusWriteRequest, modbusWriteRequestRules),
        inProject(grid(kModbusReadRequest, modbusReadRequestSchema, validateModbusReadRequest, modbusReadRequestRules),
                  modbusReadRequestSchemaInProject, validateModbusReadRequestInProject),
        grid(kDefineDM1, defineDM1Schema, validateDefineDM1),
        grid(kModbusReadRequestDM1, modbusReadRequestDM1Schema, validateModbusReadRequestDM1,
             modbusReadRequestDM1Rules),
        grid(kReceiveJ1939Frame805, receiveJ1939Frame805Schema, validateReceiveJ1939Frame805),
        grid(kTransmitJ1939Frame805, transmitJ1939Frame805Schema, validateTransmitJ1939Frame805),
        grid(kTransmitJ1939FrameAtmel808, transmitJ1939FrameAtmel808Schema, validateTransmitJ1939FrameAtmel808),
        grid(kReceiveCANFrames, receiveCANFramesSchema, validateReceiveCANFrames),
        grid(kTransmitCANFrames, transmitCANFramesSchema, validateTransmitCANFrames),
        grid(kDefineTPDO, tpdoSchema, validateTPDO),
        grid(kDefineRPDO, rpdoSchema, validateRPDO),
        form(kServerSdoRead, {ProjectFile::CANopenServerSDORead}, checkServerSdoRead),
        form(kServerSdoWrite, {ProjectFile::CANopenServerSDOWrite}, checkServerSdoWrite),
        form(kClientSdo, {ProjectFile::CANopenClientSDO}, checkClientSdo),
        form(kNodeGuard, {ProjectFile::CANopenNodeGuard, ProjectFile::CANopenNGJ1939Frames}, checkNodeGuard),
    };
  }();
  return records;
}

const TableRecord* findTableRecord(const std::string& window) {
  // `window` is compared with each record's C string by content, one record at a time.
  for (const TableRecord& r : tableRegistry())
    if (window == r.window) return &r;
  return nullptr;
}

std::vector<ProjectFile> filesOf(const TableRecord& record, ProductType type) {
  // A grid record's file comes from its schema for the type, so its `files` vector is never used.
  if (record.isGrid()) return {record.schema(type).file};
  return record.files;
}

TableRules tableRulesFor(const TableRecord& record, ProductType type, const ProjectFiles& files) {
  TableRules rules;
  // The project-aware variant is used only when both its schema and its validator are set.
  // Otherwise the record's plain schema and validator apply.
  if (!record.projectSchema || !record.validateInProject) {
    rules = {record.schema(type), record.validate};
  } else {
    const ValidateTableInProject validate = record.validateInProject;
    // `files` is captured by copy, so the returned validator stays usable after the caller's
    // ProjectFiles is gone.
    rules = {record.projectSchema(type, files),
             [validate, files](const TableGrid& grid, const TextTable& texts, ProductType t) {
               return validate(grid, texts, t, files);
             }};
  }
  // Drop-downs that list another table's frames, as that table is now.
  fillProjectItems(rules.schema, files);
  return rules;
}

}  // namespace tessaro
