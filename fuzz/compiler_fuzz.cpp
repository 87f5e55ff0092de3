// Feeds arbitrary project files to the compiler. The input is split at NUL
// bytes into the settings file, the two frame tables and the two request
// tables. A build may stop with a BuildError, never otherwise; a build that
// succeeds must produce banks that the dump finds consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "compiler/modbus_master_dump.hpp"
#include "max_len.hpp"
#include "project_input.hpp"

using namespace tessaro;

// Maximal projects (fuzz/corpus/compiler/maximal.bin) are about 150 KB.
TESSARO_FUZZ_MAX_LEN(200 * 1024)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ProjectInMemory project = fuzz::inMemory(
      fuzz::splitAtNul(data, size, 5),
      {"ParGen.xml", "J1939_Receive.xml", "J1939_Transmit.xml", "Modbus_Write_Req.xml", "Modbus_Read_Req.xml"});
  BankSet banks;
  try {
    banks = Build_Bank(project, 5);
  } catch (const BuildError&) {
    return 0;
  }
  const DumpReport dump = modbus_master::dumpBanks(
      {{banks[0].name, banks[0].name, banks[0].bytes}, {banks[1].name, banks[1].name, banks[1].bytes}},
      DumpFormat::Json);
  if (!dump.ok) std::abort();
  return 0;
}
