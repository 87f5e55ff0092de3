#pragma once
// The DM1 alarm table of the Modbus TCP master gateway (product type 2),
// Define_Alarms_DM1.xml: one row per alarm, naming the bit of the DM1 data
// area that raises it, its diagnostic trouble code and its lamp states.
#include <optional>

#include "tables/table.hpp"

namespace tessaro {

inline constexpr const char* kDefineDM1 = "TFDefineDM1_J1939";

namespace dm1Alarm {
enum : int { Position = 1, Bit_Pos, SNP, FMI, CM, Ver_CM, MIL, RSL, AWL, PL, FMIL, FRSL, FAWL, FPL, Mnemonic };
}

TableSchema defineDM1Schema(ProductType type);

// `Controllo_dati`: rows with a blank Position are skipped.
std::optional<ValidationError> validateDefineDM1(const TableGrid& grid, const TextTable& texts, ProductType type);

}  // namespace tessaro
