#pragma once
// The CAN frame tables of the J1939 / CAN gateways (product types 6 and 10):
// the plain CAN frames received and transmitted on the second CAN port,
// CAN_Define_Receive.xml and CAN_Define_Transmit.xml.
#include <optional>

#include "tables/table.hpp"

namespace tessaro {

inline constexpr const char* kReceiveCANFrames = "TFReceive_CAN_Frames";
inline constexpr const char* kTransmitCANFrames = "TFTransmit_CAN_Frames";

// Columns shared by both tables; Byte k is column Byte1 + k - 1.
namespace canframe {
enum : int { CobID = 1, Type, Dimension, Byte1, Byte8 = Byte1 + 7 };
}
// Columns after the bytes.
namespace canrx {
enum : int { TimeOut = canframe::Byte8 + 1, Mnemonic };
}
namespace cantx {
enum : int { DataChange = canframe::Byte8 + 1, Time, Time_ms, Mnemonic };
}

TableSchema receiveCANFramesSchema(ProductType type);
TableSchema transmitCANFramesSchema(ProductType type);

// `Controllo_dati` of the two tables.
std::optional<ValidationError> validateReceiveCANFrames(const TableGrid& grid, const TextTable& texts,
                                                        ProductType type);
std::optional<ValidationError> validateTransmitCANFrames(const TableGrid& grid, const TextTable& texts,
                                                         ProductType type);

}  // namespace tessaro
