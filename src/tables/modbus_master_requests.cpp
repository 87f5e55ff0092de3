/*
 * Describes the Modbus read and write request tables of the master gateway and checks their rows.
 * Both validators run the same `validateRequests`, which is driven by a `RequestTableRules` that
 * gives the column indices, limits and message texts. The read rules are the default values, while
 * the write rules override them. `requestKind` decides whether a row is a bit or a register
 * request, which then picks the point limit and the map check. `canEditMap` and `mapRequestOf`
 * pass one row on to the map editor.
 */
#include "tables/modbus_master_requests.hpp"

#include "common/text.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

namespace {

// Settings shared by both request tables.
TableSchema requestSchema() {
  // This is the shared base. Each table's schema copies it and then adds its window, file, grid
  // name and columns.
  TableSchema s;
  s.rootName = "ModbusWriteRequest";  // both files use this root
  s.gridRows = 481;
  s.keyColumn = 1;
  s.extent = TableExtent::SkipBlankKeyRows;
  s.deleteQuestionText = 291;
  s.deleteQuestionSuffixText = 292;
  s.clientHeight = 337;
  return s;
}

// The map column is optional, so files that lack the Regs_Status_Map attribute still load.
ColumnSchema mapColumn(int header) { return optionalColumn(textColumn(attr::Regs_Status_Map, header, 150)); }

}  // namespace

// What a map code means, for the message box and the status line: which
// check failed and the pair at fault.
std::string mapDetail(const TextTable& texts, const MapCheck& m, MapKind kind, int points) {
  // Code 2 with pair 0 means an empty map. Codes 2 and 3 name the faulty pair by number and text.
  // Any other code reports the pairs counted against the points expected.
  std::string what;
  if (m.code == 2)
    what = m.pair == 0 ? texts[TextId::MapEmpty]
                       : formatText(texts[TextId::MapMalformedPair], {std::to_string(m.pair), m.text});
  else if (m.code == 3)
    what = formatText(texts[kind == StatusMap ? TextId::MapStatusPairOutOfRange : TextId::MapRegisterPairOutOfRange],
                      {std::to_string(m.pair), m.text});
  else
    what = formatText(texts[TextId::MapPairCount], {std::to_string(m.pairs), std::to_string(points)});
  return what;
}

std::optional<ValidationError> validateRequests(const RequestTableRules& rules, const TableSchema& schema,
                                                const TableGrid& grid, const TextTable& texts) {
  auto fail = [&](int row, int column, int text) { return rowError(schema, texts, row, column, text); };
  auto value = [&](int row, int col) { return Text_To_Int(grid.cell(row, col), -1); };
  // Row 0 is the header.
  for (int r = 1; r < grid.rows(); ++r) {
    if (isBlank(grid.cell(r, rules.key))) {
      // The write table treats its first blank key as the end of the data, while the read table
      // skips the row and goes on.
      if (rules.validationStopsAtBlankKey) return std::nullopt;
      continue;
    }
    // `Check_IP_Address` returns true when the address is bad.
    if (rules.ipAddress >= 0 && Check_IP_Address(grid.cell(r, rules.ipAddress)))
      return fail(r, rules.ipAddress, rules.ipText);
    if (rules.port >= 0 && !cellInRange(grid.cell(r, rules.port), -1, 1, 65535))
      return fail(r, rules.port, rules.portText);
    // Text that is not a number becomes -1, which is below every lower bound checked here.
    const int slave = value(r, rules.slaveId);
    if (slave < 1 || slave > 247) return fail(r, rules.slaveId, rules.slaveText);
    if (isBlank(grid.cell(r, rules.type))) return fail(r, rules.type, rules.typeText);
    const int address = value(r, rules.address);
    if (address < 0 || address > 65535) return fail(r, rules.address, rules.addressText);
    const MapKind kind = requestKind(rules, grid.cell(r, rules.type));
    const int points = value(r, rules.nPoint);
    const int pointsMax = kind == StatusMap ? rules.statusPointsMax : rules.registerPointsMax;
    if (points < 1 || points > pointsMax) {
      // The message ends before its limit; the status line gives it.
      ValidationError e = fail(r, rules.nPoint, rules.nPointText);
      // The row error's detail ends with the limit, for example 1968 for a write request of status
      // points.
      e.detail += std::to_string(pointsMax);
      return e;
    }
    const int poll = value(r, rules.pollTime);
    if (poll < rules.pollTimeMin || poll > 100000000) return fail(r, rules.pollTime, rules.pollText);
    const int maxError = value(r, rules.maxError);
    if (maxError < 0 || maxError > 100000000) return fail(r, rules.maxError, rules.maxErrorText);
    if (rules.map >= 0) {
      const MapCheck map = checkMap(grid.cell(r, rules.map), points, kind);
      if (map.code >= 2) {
        ValidationError e;
        e.row = r;
        e.message = std::to_string(map.code);
        // A map error is reported in an information box. Its message is the check code, and
        // `mapDetail` supplies the explanation.
        e.informationBox = true;
        e.column = rules.map;
        e.detail = mapDetail(texts, map, kind, points);
        return e;
      }
    }
    if (rules.position >= 0 && !cellInRange(grid.cell(r, rules.position), -1, 0, rules.positionCount - 1)) {
      ValidationError e = fail(r, rules.position, rules.positionText);
      // Some rules put the position count after the message text, and the range ends one below
      // that count.
      if (rules.positionTextNamesLimit) e.message += std::to_string(rules.positionCount);
      return e;
    }
    // A bit request needs its bit; a register request ignores the cell.
    if (rules.startBit >= 0 && kind == StatusMap && isBlank(grid.cell(r, rules.startBit)))
      return fail(r, rules.startBit, rules.startBitText);
  }
  return std::nullopt;
}

bool Check_IP_Address(std::string_view text) {
  if (text.empty()) return true;
  std::string_view rest = text;
  for (int part = 1; part <= 4; ++part) {
    std::string_view piece = rest;
    if (part < 4) {
      // No dot left: the part is empty, and so not a number.
      const std::size_t dot = rest.find('.');
      piece = dot == std::string_view::npos ? std::string_view{} : rest.substr(0, dot);
      if (dot != std::string_view::npos) rest.remove_prefix(dot + 1);
    }
    const int v = Text_To_Int(piece, -1);
    if (v < 0 || v > 255) return true;
  }
  return false;
}

const RequestTableRules& modbusReadReq806Rules() {
  // The read table uses every default of `RequestTableRules`.
  static const RequestTableRules rules{};
  return rules;
}

const RequestTableRules& modbusWriteReq806Rules() {
  static const RequestTableRules rules = [] {
    RequestTableRules r;
    // These rules stop at the first blank key, allow a poll time of 0 and use the write table's
    // own message texts.
    r.read = false;
    r.maxError = 8;
    // Indices 8 and 9 assume the OnCMD column sits at index 7, which it does even when hidden.
    r.map = 9;
    r.statusPointsMax = 1968;
    r.registerPointsMax = 123;
    r.pollTimeMin = 0;
    r.validationStopsAtBlankKey = true;
    r.slaveText = 268;
    r.typeText = 269;
    r.addressText = 270;
    r.nPointText = 271;
    r.pollText = 272;
    r.maxErrorText = 273;
    r.orientation = MapOrientation::Write;
    return r;
  }();
  return rules;
}

TableSchema modbusReadReq806Schema(ProductType type) {
  TableSchema s = requestSchema();
  s.window = kModbusReadReq_806;
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridName = "ACG_Modbus_Read";
  s.file = ProjectFile::ModbusReadReq;
  s.columns = {
      rowNumberColumn(278),
      textColumn(attr::SlaveID, 279, 60),
      dropDownColumn(attr::Type, 280, 115, {"Coil Status", "Input Status", "Holding Register", "Input Register"}),
      textColumn(attr::Address, 281, 65),
      textColumn(attr::NPoint, 282, 60),
      textColumn(attr::PollTime, 283, 70),
      textColumn(attr::MaxError, 284, 70),
      mapColumn(710),
      textColumn(attr::Mnemonic, 287, 100)};
  s.captionText = 276;
  s.descriptionText = 277;
  s.okText = 288;
  s.cancelText = 289;
  s.deleteRowText = 290;
  s.insertRowText = 377;
  s.errorPrefixText = 293;
  s.clientWidth = 750;
  return s;
}

TableSchema modbusWriteReq806Schema(ProductType type) {
  TableSchema s = requestSchema();
  s.window = kModbusWriteReq_806;
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridName = "ACG_Modbus_Write";
  s.file = ProjectFile::ModbusWriteReq;
  // A file without OnCMD reads as "N". The column is hidden unless the product has transmit
  // default values, but it keeps its place in the list.
  ColumnSchema onCmd = optionalColumn(checkBoxColumn(attr::OnCMD, 822, 60), "N");  // newer than the file format
  onCmd.hidden = !productRules(type).transmitDefaultValues;
  s.columns = {rowNumberColumn(251),
               textColumn(attr::SlaveID, 252, 60),
               dropDownColumn(attr::Type, 253, 115, {"Coil Status", "Holding Register"}),
               textColumn(attr::Address, 254, 65),
               textColumn(attr::NPoint, 255, 60),
               textColumn(attr::PollTime, 256, 70),
               checkBoxColumn(attr::OnChange, 257, 70),
               onCmd,
               textColumn(attr::MaxError, 258, 70),
               mapColumn(709),
               textColumn(attr::Mnemonic, 261, 100)};
  s.captionText = 249;
  s.descriptionText = 250;
  s.okText = 262;
  s.cancelText = 263;
  s.deleteRowText = 264;
  s.insertRowText = 378;
  s.errorPrefixText = 267;
  s.clientWidth = 880;
  return s;
}

std::optional<ValidationError> validateModbusReadReq806(const TableGrid& grid, const TextTable& texts,
                                                        ProductType type) {
  // The schema is rebuilt for the product type on each call, so its texts and hidden columns match
  // the current product.
  return validateRequests(modbusReadReq806Rules(), modbusReadReq806Schema(type), grid, texts);
}

std::optional<ValidationError> validateModbusWriteReq806(const TableGrid& grid, const TextTable& texts,
                                                         ProductType type) {
  return validateRequests(modbusWriteReq806Rules(), modbusWriteReq806Schema(type), grid, texts);
}

MapKind requestKind(const RequestTableRules& rules, const std::string& typeCell) {
  // Read tables treat only the two status types as bit points. Write tables treat only "Holding
  // Register" as a register, so any other type, including a blank one, is a bit request.
  if (rules.read) return mapKindOfType(typeCell);
  return toUpperAscii(trimView(typeCell)) == "HOLDING REGISTER" ? RegisterMap : StatusMap;
}

bool canEditMap(const RequestTableRules& rules, const TableGrid& grid, int row) {
  // A row is editable only if it lies inside the grid and has a slave ID. The other cells may
  // still be invalid.
  return row >= 1 && row < grid.rows() && !isBlank(grid.cell(row, rules.slaveId));
}

MapRequest mapRequestOf(const RequestTableRules& rules, const TableGrid& grid, int row) {
  // The cells are copied as written, untrimmed and unchecked. `canEditMap` is the row check that
  // goes with this.
  MapRequest m;
  m.orientation = rules.orientation;
  m.slaveId = grid.cell(row, rules.slaveId);
  m.type = grid.cell(row, rules.type);
  m.address = grid.cell(row, rules.address);
  m.nPoint = grid.cell(row, rules.nPoint);
  m.map = grid.cell(row, rules.map);
  return m;
}

}  // namespace tessaro
