#pragma once
// The PDO tables of the CANopen gateway (product type 4): which bytes of a
// received J1939 frame each transmit PDO carries (CANopen_TPDO.xml), and
// into which bytes of a transmitted J1939 frame each receive PDO goes
// (CANopen_RPDO.xml). At most 10 PDOs each.
#include <optional>

#include "tables/table.hpp"

namespace tessaro {

inline constexpr const char* kDefineTPDO = "TFDefine_TPDO";
inline constexpr const char* kDefineRPDO = "TFDefine_RPDO";

// The PDOs a table holds at most (its grid has one header row more).
inline constexpr int kMaxPdos = 10;

namespace tpdo {
enum : int { CobId = 1, Dimension, StartByte, Frame, DataChange, OnCAN, OnTimer, SendTimer, Mnemonic };
}
namespace rpdo {
enum : int { CobId = 1, Dimension, StartByte, Frame, Mnemonic };
}

TableSchema tpdoSchema(ProductType type);
TableSchema rpdoSchema(ProductType type);

// `Controllo_dati` of the two tables.
std::optional<ValidationError> validateTPDO(const TableGrid& grid, const TextTable& texts, ProductType type);
std::optional<ValidationError> validateRPDO(const TableGrid& grid, const TextTable& texts, ProductType type);

}  // namespace tessaro
