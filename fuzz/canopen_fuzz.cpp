// Feeds arbitrary project files to the CANopen gateway's compiler and EDS
// writer. The input is split at NUL bytes into the settings file, the two
// frame tables and the seven CANopen files. A build or an EDS file may stop
// with a BuildError, never otherwise; a bank that is built must be one its
// dump finds consistent, and an EDS file that is written is ASCII with CR LF
// line ends. The whole input also goes, as it is, to the bank dump and to the
// EDS conformance check, which must take any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "compiler/canopen_dump.hpp"
#include "descriptors/eds_canopen.hpp"
#include "descriptors/eds_check.hpp"
#include "project_input.hpp"

using namespace tessaro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> names = {"ParGen.xml",
                                          "J1939_Receive.xml",
                                          "J1939_Transmit.xml",
                                          "CANopen_Define_Server_SDO_Read.xml",
                                          "CANopen_Define_Server_SDO_Write.xml",
                                          "CANopen_TPDO.xml",
                                          "CANopen_RPDO.xml",
                                          "CANopen_Define_NodeGuard.xml",
                                          "CANopen_Define_Client_SDO.xml",
                                          "CANopen_Define_NG_J1939_Frames.xml"};
  const ProjectInMemory project = fuzz::inMemory(fuzz::splitAtNul(data, size, names.size()), names);
  try {
    const BankSet banks = Build_Bank(project, 4);
    const DumpReport d = canopen::dumpBanks({{"bank.bin", "bank.bin", banks.at(0).bytes}}, DumpFormat::Json);
    if (!d.ok) std::abort();
  } catch (const BuildError&) {
  }
  try {
    const std::string eds = canopen::writeEds(project);
    for (std::size_t i = 0; i < eds.size(); ++i) {
      if (static_cast<unsigned char>(eds[i]) >= 0x80) std::abort();
      if (eds[i] == '\n' && (i == 0 || eds[i - 1] != '\r')) std::abort();
    }
    (void)checkEds(eds);
  } catch (const BuildError&) {
  }
  const std::string raw(reinterpret_cast<const char*>(data), size);
  (void)formatEdsProblems(checkEds(raw));
  (void)canopen::dumpBanks({{"bank.bin", "bank.bin", {data, data + size}}}, DumpFormat::Text);
  return 0;
}
