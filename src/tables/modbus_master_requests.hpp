#pragma once
// The Modbus master request tables of product type 5: read requests
// (Modbus_Read_Req.xml) and write requests (Modbus_Write_Req.xml). The two
// tables are twins; one description per table drives schema and validation.
// The same description serves the Modbus TCP request tables, which address
// their slave by IP address and port and place the data at one Position
// instead of a map (tcp_master_requests.hpp).
#include <optional>
#include <string>
#include <string_view>

#include "tables/map_string.hpp"
#include "tables/table.hpp"

namespace tessaro {

inline constexpr const char* kModbusReadReq_806 = "TFModbusReadReq_806";
inline constexpr const char* kModbusWriteReq_806 = "TFModbusWriteReq_806";

// Which J1939 table the map dialog offers: a read request places its points
// in transmitted frames, a write request takes them from received frames.
// The values are the map dialog's `Show_Type`.
enum class MapOrientation : int { Write = 0, Read = 1 };

// What differs between the request tables. Checks run in this order: IP
// address, port, Slave ID, Type, Address, NPoint, Poll Time, Max Error, then
// the map, or the position and start bit; a column of -1 is not there.
struct RequestTableRules {
  bool read = true;
  // Columns.
  int slaveId = 1, type = 2, address = 3, nPoint = 4, pollTime = 5, maxError = 6, map = 7;
  int ipAddress = -1, port = -1;     // the slave's IP address and port (Modbus TCP)
  int position = -1, startBit = -1;  // where the data go instead of a map (Modbus TCP)
  // The column whose blank cell leaves a row out: the Slave ID, or the
  // slave's IP address.
  int key = 1;
  // Limits.
  int statusPointsMax = 2000, registerPointsMax = 125;
  int pollTimeMin = 1;
  int positionCount = 0;  // positions 0 .. positionCount - 1 pass
  // A blank key: the read table skips the row, the write table ends
  // validation there (rows below are saved all the same).
  bool validationStopsAtBlankKey = false;
  // Messages.
  int slaveText = 294, typeText = 295, addressText = 296, nPointText = 297, pollText = 298, maxErrorText = 299;
  int ipText = -1, portText = -1, positionText = -1, startBitText = -1;
  bool positionTextNamesLimit = false;  // the position message ends with positionCount
  MapOrientation orientation = MapOrientation::Read;
};

// `Controllo_dati` of a request table. A bad map gives an information box
// whose whole text is the `Check_Map` code; its row is still named.
std::optional<ValidationError> validateRequests(const RequestTableRules& rules, const TableSchema& schema,
                                                const TableGrid& grid, const TextTable& texts);

// `Check_IP_Address`: true when `text` is NOT a valid address. Fields 1 to 3
// are the text before each of the first three dots, field 4 the rest; each
// must read as 0..255 with Text_To_Int.
bool Check_IP_Address(std::string_view text);

const RequestTableRules& modbusReadReq806Rules();
const RequestTableRules& modbusWriteReq806Rules();

TableSchema modbusReadReq806Schema(ProductType type);
TableSchema modbusWriteReq806Schema(ProductType type);

// `Controllo_dati` of the two tables.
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
