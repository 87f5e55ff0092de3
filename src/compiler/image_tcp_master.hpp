#pragma once
// The image of the Modbus TCP master gateway (product type 2).
#include <cstdint>

#include "compiler/bank_set.hpp"
#include "compiler/project_source.hpp"

namespace tessaro::tcp_master {

// Reads ParGen.xml, the two J1939 frame tables, the read, DM1 read and write
// request tables and the DM1 alarm table (the two DM1 files only while
// J1939_Send_DM1 is "1"), and returns bank1.bin and bank2.bin. Throws
// BuildError, also for a project beyond a table's capacity (960 requests,
// 512 receive frames, 512 transmit frames, 128 DM1 alarms).
BankSet buildImage(const ProjectSource& project);

// The diagnostic trouble code word of a DM1 alarm: SPN, FMI and the SPN's
// conversion method with its version, laid out as the gateway sends them.
std::uint32_t troubleCodeWord(std::int32_t spn, std::int32_t fmi, std::int32_t cm, std::int32_t verCm);

}  // namespace tessaro::tcp_master
