#include "tables/table_registry.hpp"

#include "tables/j1939_frames.hpp"
#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_requests.hpp"
#include "tables/tcp_master_alarms.hpp"
#include "tables/tcp_master_requests.hpp"

namespace tessaro {

const std::vector<TableRecord>& tableRegistry() {
  static const std::vector<TableRecord> records = [] {
    auto grid = [](const char* window, TableSchema (*schema)(ProductType), ValidateTable validate,
                   const RequestTableRules& (*requestRules)() = nullptr) {
      TableRecord r;
      r.window = window;
      r.schema = schema;
      r.validate = validate;
      r.requestRules = requestRules;
      return r;
    };
    // A grid whose choices and limits follow the project's settings.
    auto inProject = [](TableRecord r, TableSchema (*schema)(ProductType, const ProjectFiles&),
                        ValidateTableInProject validate) {
      r.projectSchema = schema;
      r.validateInProject = validate;
      return r;
    };
    return std::vector<TableRecord>{
        grid(kReceiveJ1939_803, receiveJ1939_803Schema, validateReceiveJ1939_803),
        grid(kTransmitJ1939_803, transmitJ1939_803Schema, validateTransmitJ1939_803),
        grid(kModbusReadReq_806, modbusReadReq806Schema, validateModbusReadReq806, modbusReadReq806Rules),
        grid(kModbusWriteReq_806, modbusWriteReq806Schema, validateModbusWriteReq806, modbusWriteReq806Rules),
        grid(kModbusWriteRequest, modbusWriteRequestSchema, validateModbusWriteRequest, modbusWriteRequestRules),
        inProject(grid(kModbusReadRequest, modbusReadRequestSchema, validateModbusReadRequest,
                       modbusReadRequestRules),
                  modbusReadRequestSchemaInProject, validateModbusReadRequestInProject),
        grid(kDefineDM1, defineDM1Schema, validateDefineDM1),
        grid(kModbusReadRequestDM1, modbusReadRequestDM1Schema, validateModbusReadRequestDM1,
             modbusReadRequestDM1Rules),
        grid(kReceiveJ1939Frame805, receiveJ1939Frame805Schema, validateReceiveJ1939Frame805),
        grid(kTransmitJ1939Frame805, transmitJ1939Frame805Schema, validateTransmitJ1939Frame805),
        grid(kTransmitJ1939FrameAtmel808, transmitJ1939FrameAtmel808Schema, validateTransmitJ1939FrameAtmel808),
    };
  }();
  return records;
}

const TableRecord* findTableRecord(const std::string& window) {
  for (const TableRecord& r : tableRegistry())
    if (window == r.window) return &r;
  return nullptr;
}

std::vector<ProjectFile> filesOf(const TableRecord& record, ProductType type) {
  if (record.isGrid()) return {record.schema(type).file};
  return record.files;
}

TableRules tableRulesFor(const TableRecord& record, ProductType type, const ProjectFiles& files) {
  if (!record.projectSchema || !record.validateInProject) return {record.schema(type), record.validate};
  const ValidateTableInProject validate = record.validateInProject;
  return {record.projectSchema(type, files),
          [validate, files](const TableGrid& grid, const TextTable& texts, ProductType t) {
            return validate(grid, texts, t, files);
          }};
}

}  // namespace tessaro
