// Feeds arbitrary bank files to the bank dump (tessaro-cli dump). The first
// two bytes (little-endian) give the length of bank1; the rest after it is
// bank2. A third byte's bit 0 leaves bank2 out. Checked besides "no crash":
// a dump that finds the banks consistent has a bank1 of its full size, and
// the text and JSON renderings agree on it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "compiler/modbus_master_dump.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "max_len.hpp"

using namespace tessaro;
using namespace tessaro::modbus_master;

// A full pair of banks (fuzz/corpus/bank_dump/maximal.bin) is about 100 KB.
TESSARO_FUZZ_MAX_LEN(200 * 1024)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t rest = size - 3;
  const std::size_t n1 = std::min<std::size_t>(data[0] | data[1] << 8, rest);
  const bool withBank2 = !(data[2] & 1);
  const std::uint8_t* p = data + 3;
  std::vector<BankInput> banks = {{"bank1.bin", "bank1.bin", {p, p + n1}}};
  if (withBank2) banks.push_back({"bank2.bin", "bank2.bin", {p + n1, p + rest}});
  const DumpReport text = dumpBanks(banks, DumpFormat::Text);
  if (text.ok && banks[0].bytes.size() != kBank1Size) std::abort();
  if (dumpBanks(banks, DumpFormat::Json).ok != text.ok) std::abort();
  return 0;
}
