/*
 * Describes the three Modbus TCP request tables of the gateway and checks them through the shared
 * validateRequests. requestSchema holds what all three share, and readSchema adds the read columns
 * used by both the plain read table and the DM1 read table; the write schema is built on its own.
 * Each table pairs with a RequestTableRules record naming its columns, limits and message texts.
 * The read table's Position count depends on whether the project's ParGen file turns DM1 sending
 * on, so the InProject variants build their schema or rules afresh on each call instead of using
 * the cached ones.
 */
#include "tables/tcp_master_requests.hpp"

#include <string>
#include <vector>

#include "shell/project_checks.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

namespace {

// Gives drop-down items "0" up to count-1. For 8 that is "0" to "7", and a count of 0 gives no
// items.
std::vector<std::string> numbers(int count) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) items.push_back(std::to_string(i));
  return items;
}

// What the three tables share: the slave's address first, the data's place last.
TableSchema requestSchema() {
  // The 481 grid rows and the IP address key hold for every request table unless a schema
  // overrides them, as the DM1 table does with 101 rows.
  TableSchema s;
  s.gridRows = 481;
  s.keyColumn = 1;  // the slave's IP address
  s.extent = TableExtent::SkipBlankKeyRows;
  s.clientHeight = 337;
  return s;
}

// Read and DM1 read tables: the same columns, headers and texts.
TableSchema readSchema(ProductType type, int positions) {
  TableSchema s = requestSchema();
  s.gridName = "ACG_Modbus_Read";
  // The column order matches the tcpRead numbering, with the row number at index 0, so
  // s.columns[tcpRead::Position] is the Position column.
  s.columns = {
      rowNumberColumn(278, 35),
      textColumn(attr::IP_Address, 324, 100),
      textColumn(attr::Port, 325, 45),
      textColumn(attr::SlaveID, 279, 52),
      dropDownColumn(attr::Type, 280, 108, {"Coil Status", "Input Status", "Holding Register", "Input Register"}),
      textColumn(attr::Address, 281, 55),
      textColumn(attr::NPoint, 282, 52),
      textColumn(attr::PollTime, 283, 60),
      textColumn(attr::MaxError, 284, 60),
      dropDownColumn(attr::Position, 285, 58, numbers(positions)),
      dropDownColumn(attr::StartBit, 286, 52, numbers(8)),
      optionalColumn(checkBoxColumn(attr::Swap, 712, 42), "N"),  // newer than the file format
      textColumn(attr::Mnemonic, 287, 95)};
  s.captionText = 276;
  s.descriptionText = 277;
  s.okText = 288;
  s.cancelText = 289;
  s.deleteRowText = 290;
  s.deleteQuestionText = 291;
  s.deleteQuestionSuffixText = 292;
  s.errorPrefixText = 293;
  s.clientWidth = 833;
  return s;
}

// positions is the Position count the rules allow: 2000, 1900 or 100, depending on the caller.
RequestTableRules readRules(int positions) {
  RequestTableRules r;
  r.ipAddress = tcpRead::IP_Address;
  r.port = tcpRead::Port;
  r.slaveId = tcpRead::SlaveID;
  r.type = tcpRead::Type;
  r.address = tcpRead::Address;
  r.nPoint = tcpRead::NPoint;
  r.pollTime = tcpRead::PollTime;
  r.maxError = tcpRead::MaxError;
  r.map = -1;
  r.position = tcpRead::Position;
  r.startBit = tcpRead::StartBit;
  r.key = tcpRead::IP_Address;
  r.positionCount = positions;
  r.ipText = 319;
  r.portText = 323;
  r.positionText = 300;
  r.positionTextNamesLimit = true;
  r.startBitText = 301;
  return r;
}

// Reads the DM1 sending setting from the project's ParGen file.
bool dm1Sending(const ProjectFiles& files) { return dm1SendingEnabled(fileOf(files, ProjectFile::ParGen)); }

}  // namespace

// With DM1 sending on, the last 100 bytes are left to DM1 data: 2000 - 100 = 1900 positions.
// Otherwise all 2000 are allowed.
int readPositionCount(bool dm1Sending) { return dm1Sending ? kDataAreaBytes - kDm1DataBytes : kDataAreaBytes; }

const RequestTableRules& modbusReadRequestRules() {
  // The rules are built once on the first call and kept for the program's life, so callers may
  // hold the reference. They always allow 2000 positions, whatever the project.
  static const RequestTableRules rules = readRules(readPositionCount(false));
  return rules;
}

const RequestTableRules& modbusReadRequestDM1Rules() {
  // The DM1 read table places its data only within the 100 DM1 bytes.
  static const RequestTableRules rules = readRules(kDm1DataBytes);
  return rules;
}

const RequestTableRules& modbusWriteRequestRules() {
  static const RequestTableRules rules = [] {
    RequestTableRules r;
    r.read = false;
    r.ipAddress = tcpWrite::IP_Address;
    r.port = tcpWrite::Port;
    r.slaveId = tcpWrite::SlaveID;
    r.type = tcpWrite::Type;
    r.address = tcpWrite::Address;
    r.nPoint = tcpWrite::NPoint;
    r.pollTime = tcpWrite::PollTime;
    r.maxError = tcpWrite::MaxError;
    r.map = -1;
    r.position = tcpWrite::Position;
    r.startBit = tcpWrite::StartBit;
    r.key = tcpWrite::IP_Address;
    // 1968 coils and 123 registers are the most one Modbus write-multiple-coils or
    // write-multiple-registers request can carry.
    r.statusPointsMax = 1968;
    r.registerPointsMax = 123;
    r.pollTimeMin = 0;
    // The drop-down offers 0..1999; a position typed into the file passes up
    // to 4999, as its message says.
    r.positionCount = 5000;
    r.validationStopsAtBlankKey = true;
    r.ipText = 322;
    r.portText = 323;
    r.slaveText = 268;
    r.typeText = 269;
    r.addressText = 270;
    r.nPointText = 271;
    r.pollText = 272;
    r.maxErrorText = 273;
    r.positionText = 274;
    r.startBitText = 275;
    r.orientation = MapOrientation::Write;
    return r;
  }();
  return rules;
}

TableSchema modbusReadRequestSchema(ProductType type) {
  TableSchema s = readSchema(type, readPositionCount(false));
  s.window = kModbusReadRequest;
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.file = ProjectFile::ModbusReadReq;
  s.rootName = "ModbusReadRequest";
  return s;
}

TableSchema modbusReadRequestSchemaInProject(ProductType type, const ProjectFiles& files) {
  TableSchema s = modbusReadRequestSchema(type);
  // Only the Position drop-down's items change: 1900 choices when the project sends DM1, 2000
  // otherwise.
  s.columns[tcpRead::Position].items = numbers(readPositionCount(dm1Sending(files)));
  return s;
}

TableSchema modbusReadRequestDM1Schema(ProductType type) {
  TableSchema s = readSchema(type, kDm1DataBytes);
  s.window = kModbusReadRequestDM1;
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.file = ProjectFile::ModbusReadReqDM1;
  s.rootName = "ModbusReadRequest_DM1";
  // This table has fewer rows than the 481 of the other request tables. It also has its own
  // caption and description, and a width of 834 instead of 833.
  s.gridRows = 101;
  s.captionText = 721;
  s.descriptionText = 722;
  s.clientWidth = 834;
  return s;
}

TableSchema modbusWriteRequestSchema(ProductType type) {
  TableSchema s = requestSchema();
  s.window = kModbusWriteRequest;
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridName = "ACG_Modbus_Write";
  s.file = ProjectFile::ModbusWriteReq;
  s.rootName = "ModbusWriteRequest";
  s.columns = {rowNumberColumn(251, 35),
               textColumn(attr::IP_Address, 324, 100),
               textColumn(attr::Port, 325, 45),
               textColumn(attr::SlaveID, 252, 52),
               dropDownColumn(attr::Type, 253, 108, {"Coil Status", "Holding Register"}),
               textColumn(attr::Address, 254, 55),
               textColumn(attr::NPoint, 255, 52),
               textColumn(attr::PollTime, 256, 60),
               checkBoxColumn(attr::OnChange, 257, 68),
               textColumn(attr::MaxError, 258, 60),
               dropDownColumn(attr::Position, 259, 58, numbers(kDataAreaBytes)),
               dropDownColumn(attr::StartBit, 260, 52, numbers(8)),
               optionalColumn(checkBoxColumn(attr::Swap, 711, 42), "N"),  // newer than the file format
               textColumn(attr::Mnemonic, 261, 78)};
  s.captionText = 249;
  s.descriptionText = 250;
  s.okText = 262;
  s.cancelText = 263;
  s.deleteRowText = 264;
  s.deleteQuestionText = 265;
  s.deleteQuestionSuffixText = 266;
  s.errorPrefixText = 267;
  s.clientWidth = 884;
  return s;
}

std::optional<ValidationError> validateModbusReadRequest(const TableGrid& grid, const TextTable& texts,
                                                         ProductType type) {
  // Checks against the cached rules built for 2000 positions, without looking at the project.
  return validateRequests(modbusReadRequestRules(), modbusReadRequestSchema(type), grid, texts);
}

std::optional<ValidationError> validateModbusReadRequestInProject(const TableGrid& grid, const TextTable& texts,
                                                                  ProductType type, const ProjectFiles& files) {
  // The rules are built on each call from the project's DM1 setting, while the schema stays the
  // project-less one.
  return validateRequests(readRules(readPositionCount(dm1Sending(files))), modbusReadRequestSchema(type), grid, texts);
}

std::optional<ValidationError> validateModbusWriteRequest(const TableGrid& grid, const TextTable& texts,
                                                          ProductType type) {
  return validateRequests(modbusWriteRequestRules(), modbusWriteRequestSchema(type), grid, texts);
}

std::optional<ValidationError> validateModbusReadRequestDM1(const TableGrid& grid, const TextTable& texts,
                                                            ProductType type) {
  return validateRequests(modbusReadRequestDM1Rules(), modbusReadRequestDM1Schema(type), grid, texts);
}

}  // namespace tessaro
