// How long a build of a large project takes: 250
// receive and 250 transmit frames, 480 write and 480 read requests of 10
// points each, from memory and to disk; and the dump of its banks. Then the
// same project with both request tables at the size limit of project files,
// with the peak memory of the process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <sys/resource.h>

#include "common/xml_file.hpp"
#include "compiler/bank.hpp"
#include "compiler/modbus_master_dump.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> largeProject() {
  std::string rx = "<ReceiveJ1939>", tx = "<TransmitJ1939>";
  for (int i = 0; i < 250; ++i) {
    rx += "<row DataPage=\"0\" PGN=\"" + std::to_string(0xFE00 + i) +
          "\" SourceAddress=\"1\" TransportProtocol=\"N\" StartByte=\"\" NumBytes=\"\" CancelData=\"Y\" "
          "Mnemonic=\"rx\"/>";
    tx += "<row Priority=\"6\" DataPage=\"0\" PGN=\"" + std::to_string(0xFF00 + i) +
          "\" SourceAddress=\"128\" NumByte=\"8\" Request=\"N\" DataChange=\"Y\" OnTimer=\"Y\" SendTimer=\"100\" "
          "DefaultValues=\"1,2,3,4,5,6,7,8\" Mnemonic=\"tx\"/>";
  }
  rx += "</ReceiveJ1939>";
  tx += "</TransmitJ1939>";
  std::string map;
  for (int k = 0; k < 10; ++k) map += "[" + std::to_string(2 * k + 1) + "," + std::to_string(2 * k + 2) + "]";
  std::string requests = "<ModbusWriteRequest>";
  for (int i = 0; i < 480; ++i)
    requests += "<row SlaveID=\"1\" Type=\"Holding Register\" Address=\"" + std::to_string(i * 10) +
                "\" NPoint=\"10\" PollTime=\"100\" OnChange=\"Y\" OnCMD=\"N\" MaxError=\"3\" Regs_Status_Map=\"" + map +
                "\" Mnemonic=\"\"/>";
  requests += "</ModbusWriteRequest>";
  return {{"ParGen.xml", "<Par_Gen><J1939_BAUDRATE>5</J1939_BAUDRATE></Par_Gen>"},
          {"J1939_Receive.xml", rx},
          {"J1939_Transmit.xml", tx},
          {"Modbus_Write_Req.xml", requests},
          {"Modbus_Read_Req.xml", requests}};
}

void BM_BuildLargestProjectInMemory(benchmark::State& state) {
  ProjectInMemory project(largeProject());
  std::size_t bytes = 0;
  for (auto _ : state) {
    BankSet banks = Build_Bank(project, 5);
    bytes = banks[1].bytes.size();
    benchmark::DoNotOptimize(banks);
  }
  state.counters["bank2_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildLargestProjectInMemory)->Unit(benchmark::kMillisecond);

void BM_BuildAndSaveLargestProject(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("tessaro-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir / "bin");
  for (const auto& [name, text] : largeProject()) std::ofstream(dir / name, std::ios::binary) << text;
  for (auto _ : state) {
    BuildOutcome out = buildAndSave(dir, 5);
    if (!out.ok) state.SkipWithError(out.message.c_str());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_BuildAndSaveLargestProject)->Unit(benchmark::kMillisecond);

void BM_DumpLargestProject(benchmark::State& state) {
  BankSet banks = Build_Bank(ProjectInMemory(largeProject()), 5);
  const std::vector<BankInput> inputs = {{"bank1.bin", "bank1.bin", banks[0].bytes},
                                         {"bank2.bin", "bank2.bin", banks[1].bytes}};
  for (auto _ : state) {
    auto text = modbus_master::dumpBanks(inputs, DumpFormat::Text);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_DumpLargestProject)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Peak resident memory of this process so far, in MB.
double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The largest table file the program reads (just under the limit on
// project files): 480 rows whose mnemonics are as long as it takes. Reading
// it is the bound of what any project file costs the build, check and the
// windows.
std::string tableAtTheLimit() {
  const std::size_t rows = 480;
  const std::string head =
      "<row SlaveID=\"1\" Type=\"Holding Register\" Address=\"1\" NPoint=\"1\" PollTime=\"100\" "
      "OnChange=\"Y\" OnCMD=\"N\" MaxError=\"3\" Regs_Status_Map=\"[1,2]\" Mnemonic=\"";
  const std::size_t room = kMaxProjectFileBytes - 64;
  const std::size_t mnemonic = room / rows - head.size() - 3;
  std::string t = "<ModbusWriteRequest>";
  for (std::size_t i = 0; i < rows; ++i) t += head + std::string(mnemonic, 'm') + "\"/>";
  return t + "</ModbusWriteRequest><!--SW_VERSION = 1.402-->";
}

void BM_BuildWithTablesAtTheSizeLimit(benchmark::State& state) {
  std::map<std::string, std::string> files = largeProject();
  files["Modbus_Write_Req.xml"] = files["Modbus_Read_Req.xml"] = tableAtTheLimit();
  const ProjectInMemory project(files);
  for (auto _ : state) {
    BankSet banks = Build_Bank(project, 5);
    benchmark::DoNotOptimize(banks);
  }
  state.counters["file_MB"] = static_cast<double>(files["Modbus_Write_Req.xml"].size()) / (1 << 20);
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_BuildWithTablesAtTheSizeLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
