#pragma once
// The J1939 receive and transmit tables of the Modbus master gateways
// (product types 2 and 5): J1939_Receive.xml and J1939_Transmit.xml.
#include <optional>
#include <string_view>

#include "tables/table.hpp"

namespace tessaro {

inline constexpr const char* kReceiveJ1939_803 = "TFReceive_J1939_803";
inline constexpr const char* kTransmitJ1939_803 = "TFTransmit_J1939_803";

// Columns of the receive table.
namespace rx803 {
enum : int { DataPage = 1, PGN, SourceAddress, TransportProtocol, StartByte, NumBytes, CancelData, Mnemonic };
}
// Columns of the transmit table.
namespace tx803 {
enum : int {
  Priority = 1,
  DataPage,
  PGN,
  SourceAddress,
  NumByte,
  Request,
  DataChange,
  OnTimer,
  SendTimer,
  DefaultValues,
  Mnemonic
};
}

TableSchema receiveJ1939_803Schema(ProductType type);
TableSchema transmitJ1939_803Schema(ProductType type);

// `Controllo_dati` of the two tables.
std::optional<ValidationError> validateReceiveJ1939_803(const TableGrid& grid, const TextTable& texts,
                                                        ProductType type);
std::optional<ValidationError> validateTransmitJ1939_803(const TableGrid& grid, const TextTable& texts,
                                                         ProductType type);

// `Check_Default_Values`: 1 valid, 2 a value outside 0..255 or not a number,
// 3 the count differs from Num_Byte. Empty items (doubled or trailing commas)
// are skipped.
int Check_Default_Values(std::string_view text, int Num_Byte);

// Data bytes a receive row contributes to the J1939 byte positions: its
// Num Bytes, 8 when the cell is blank, 0 when it is not a number.
int receiveRowByteCount(std::string_view numBytesCell);

}  // namespace tessaro
