#pragma once
// The image of the CANopen gateway (product type 4): one bank.bin.
#include "compiler/bank_set.hpp"
#include "compiler/project_source.hpp"

namespace tessaro {
class TableFile;
}

namespace tessaro::canopen {

// Reads ParGen.xml, the two J1939 frame tables, the server SDO, PDO, SDO
// client and node-guarding files and returns bank.bin. Throws BuildError:
// malformed XML, a receive frame whose start byte, byte count or data offset
// does not fit its 16-bit field, more receive frames than the device keeps
// data offsets for, more PDO rows than a PDO table holds, a bank larger than
// the device's buffer.
BankSet buildImage(const ProjectSource& project);

// Stops the build (BuildError naming the file and the first row too many)
// when a PDO table has more rows than the device and its EDS file describe.
void checkPdoRowCount(const TableFile& table);

}  // namespace tessaro::canopen
