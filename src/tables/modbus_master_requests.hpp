#pragma once
// The Modbus master request tables of product type 5: read requests
// (Modbus_Read_Req.xml) and write requests (Modbus_Write_Req.xml). The two
// tables are twins; one description per table drives schema and validation.
#include <optional>
#include <string>

#include "tables/map_string.hpp"
#include "tables/table.hpp"

namespace tessaro {

inline constexpr const char* kModbusReadReq_806 = "TFModbusReadReq_806";
inline constexpr const char* kModbusWriteReq_806 = "TFModbusWriteReq_806";

// Which J1939 table the map dialog offers: a read request places its points
// in transmitted frames, a write request takes them from received frames.
// The values are the map dialog's `Show_Type`.
enum class MapOrientation : int { Write = 0, Read = 1 };

// What differs between the two request tables.
struct RequestTableRules {
  bool read = true;
  // Columns.
  int slaveId = 1, type = 2, address = 3, nPoint = 4, pollTime = 5, maxError = 6, map = 7;
  // Limits.
  int statusPointsMax = 2000, registerPointsMax = 125;
  int pollTimeMin = 1;
  // A blank Slave ID: the read table skips the row, the write table ends
  // validation there (rows below are saved all the same).
  bool validationStopsAtBlankSlave = false;
  // Messages.
  int slaveText = 294, typeText = 295, addressText = 296, nPointText = 297, pollText = 298, maxErrorText = 299;
  MapOrientation orientation = MapOrientation::Read;
};

const RequestTableRules& modbusReadReq806Rules();
const RequestTableRules& modbusWriteReq806Rules();

TableSchema modbusReadReq806Schema(ProductType type);
TableSchema modbusWriteReq806Schema(ProductType type);

// `Controllo_dati`. A bad map gives an information box whose whole text is
// the `Check_Map` code; its row is still named in the result.
std::optional<ValidationError> validateModbusReadReq806(const TableGrid& grid, const TextTable& texts,
                                                        ProductType type);
std::optional<ValidationError> validateModbusWriteReq806(const TableGrid& grid, const TextTable& texts,
                                                         ProductType type);

// What `Set_Map` hands the map dialog for one row.
struct MapRequest {
  MapOrientation orientation = MapOrientation::Read;
  std::string slaveId, type, address, nPoint, map;
};
// Point kind of a row's Type cell under the table's rules: the one reading
// of the table check, the map dialog and the compiler. A read request reads
// bits for "Coil Status" and "Input Status" (function codes 1 and 2); a write
// request writes registers only for "Holding Register" (6 and 16) and coils,
// with a bit map, for any other type (5 and 15), a hand-edited "Input
// Status" included.
MapKind requestKind(const RequestTableRules& rules, const std::string& typeCell);

// The map dialog may be opened for a row whose Slave ID is not blank.
bool canEditMap(const RequestTableRules& rules, const TableGrid& grid, int row);
MapRequest mapRequestOf(const RequestTableRules& rules, const TableGrid& grid, int row);

}  // namespace tessaro
