#pragma once
// The J1939 frame tables of the gateways that are not Modbus masters:
// receive and transmit frames with an on-request option and a limit on the
// frame data the gateway holds (J1939_Receive.xml / J1939_Transmit.xml;
// RCobDef.xml / TCobDef.xml in product types 7 and 9), and the simple
// transmit table of product type 7's earlier hardware.
#include <optional>

#include "tables/table.hpp"

namespace tessaro {

inline constexpr const char* kReceiveJ1939Frame805 = "TFReceive_J1939_Frame_805";
inline constexpr const char* kTransmitJ1939Frame805 = "TFTransmit_J1939_Frame_805";
inline constexpr const char* kTransmitJ1939FrameAtmel808 = "TFTransmit_J1939_Frame_Atmel_808";

// Columns of the receive table.
namespace rx805 {
enum : int {
  DataPage = 1,
  PGN,
  SourceAddress,
  TransportProtocol,
  StartByte,
  NumBytes,
  CancelData,
  OnRequest,
  OnReqTime,
  Mnemonic
};
}
// Columns of the transmit table.
namespace tx805 {
enum : int {
  Priority = 1,
  DataPage,
  PGN,
  SourceAddress,
  NumByte,
  OnRequest,
  DataChange,
  OnTimer,
  OnTimerTime,
  Mnemonic
};
}
// Columns of the simple transmit table.
namespace tx808 {
enum : int { Priority = 1, DataPage, PGN, SourceAddress, Mnemonic };
}

// The frame data the gateway holds: receive frames count 8 bytes each, or
// their Num Bytes when they use the transport protocol. A type's record may
// set a smaller budget of its own.
inline constexpr int kReceiveByteBudget = 2000;
// Transmit data of the types whose frames carry their own byte count (7, 10).
inline constexpr int kTransmitByteBudget = 2048;

// The receive table's rows, from the type's record (250, or 30 in the
// PROFIBUS slave).
int receiveFrameRows(ProductType type);
// The transmit dialog shows and checks Num Byte only in these types; the
// others save "8".
bool transmitHasNumByte(ProductType type);

TableSchema receiveJ1939Frame805Schema(ProductType type);
TableSchema transmitJ1939Frame805Schema(ProductType type);
TableSchema transmitJ1939FrameAtmel808Schema(ProductType type);

// `Controllo_dati` of the three tables.
std::optional<ValidationError> validateReceiveJ1939Frame805(const TableGrid& grid, const TextTable& texts,
                                                            ProductType type);
std::optional<ValidationError> validateTransmitJ1939Frame805(const TableGrid& grid, const TextTable& texts,
                                                             ProductType type);
std::optional<ValidationError> validateTransmitJ1939FrameAtmel808(const TableGrid& grid, const TextTable& texts,
                                                                  ProductType type);

}  // namespace tessaro
