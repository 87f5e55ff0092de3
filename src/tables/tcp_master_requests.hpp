#pragma once
// The Modbus TCP request tables of the Modbus TCP master gateway (product
// type 2): read requests (Modbus_Read_Req.xml), write requests
// (Modbus_Write_Req.xml) and the read requests whose data feed the DM1
// alarms (Modbus_Read_Req_DM1.xml). Each request names its slave by IP
// address and port and places its data at one Position of the gateway's
// 2000-byte data area, with a Start Bit for bit data. The three tables share
// the request-table rules of the Modbus master (modbus_master_requests.hpp).
#include <optional>

#include "tables/modbus_master_requests.hpp"
#include "tables/table.hpp"

namespace tessaro {

inline constexpr const char* kModbusReadRequest = "TFModbusReadRequest";
inline constexpr const char* kModbusWriteRequest = "TFModbusWriteRequest";
inline constexpr const char* kModbusReadRequestDM1 = "TFModbusReadRequest_DM1_J1939";

// The data area: 2000 bytes, of which the last 100 hold the DM1 data while
// the gateway sends DM1 messages.
inline constexpr int kDataAreaBytes = 2000;
inline constexpr int kDm1DataBytes = 100;

// Columns of the read tables (the DM1 table has the same).
namespace tcpRead {
enum : int {
  IP_Address = 1,
  Port,
  SlaveID,
  Type,
  Address,
  NPoint,
  PollTime,
  MaxError,
  Position,
  StartBit,
  Swap,
  Mnemonic
};
}
// Columns of the write table.
namespace tcpWrite {
enum : int {
  IP_Address = 1,
  Port,
  SlaveID,
  Type,
  Address,
  NPoint,
  PollTime,
  OnChange,
  MaxError,
  Position,
  StartBit,
  Swap,
  Mnemonic
};
}

// Positions a read request may use: the whole data area, or all but the
// DM1 data while DM1 sending is on.
int readPositionCount(bool dm1Sending);

const RequestTableRules& modbusReadRequestRules();
const RequestTableRules& modbusWriteRequestRules();
const RequestTableRules& modbusReadRequestDM1Rules();

// The read table's Position choices follow the project's J1939_Send_DM1;
// without a project (or settings) all 2000 positions are offered.
TableSchema modbusReadRequestSchema(ProductType type);
TableSchema modbusReadRequestSchemaInProject(ProductType type, const ProjectFiles& files);
TableSchema modbusWriteRequestSchema(ProductType type);
TableSchema modbusReadRequestDM1Schema(ProductType type);

// `Controllo_dati` of the three tables.
std::optional<ValidationError> validateModbusReadRequest(const TableGrid& grid, const TextTable& texts,
                                                         ProductType type);
std::optional<ValidationError> validateModbusReadRequestInProject(const TableGrid& grid, const TextTable& texts,
                                                                  ProductType type, const ProjectFiles& files);
std::optional<ValidationError> validateModbusWriteRequest(const TableGrid& grid, const TextTable& texts,
                                                          ProductType type);
std::optional<ValidationError> validateModbusReadRequestDM1(const TableGrid& grid, const TextTable& texts,
                                                            ProductType type);

}  // namespace tessaro
