#pragma once
// The J1939 receive and transmit tables of the Modbus slave gateways
// (product type 0; the receive table also serves types 7 and 9 while their
// device kind is not 1): J1939_Receive.xml (types 7, 9: RCobDef.xml) and
// J1939_Transmit.xml.
#include <optional>

#include "tables/table.hpp"

namespace tessaro {

inline constexpr const char* kReceiveJ1939 = "TFReceiveJ1939";
inline constexpr const char* kTransmitJ1939 = "TFTransmitJ1939";

// Columns of the receive table.
namespace rxSlave {
enum : int { DataPage = 1, PGN, SourceAddress, TransportProtocol, StartByte, NumBytes, CancelData, Mnemonic };
}
// Columns of the transmit table.
namespace txSlave {
enum : int { Priority = 1, DataPage, PGN, SourceAddress, TransmitionType, SendTimer, Mnemonic };
}

TableSchema receiveJ1939Schema(ProductType type);
TableSchema transmitJ1939Schema(ProductType type);

// `Controllo_dati` of the two tables.
std::optional<ValidationError> validateReceiveJ1939(const TableGrid& grid, const TextTable& texts, ProductType type);
std::optional<ValidationError> validateTransmitJ1939(const TableGrid& grid, const TextTable& texts, ProductType type);

}  // namespace tessaro
