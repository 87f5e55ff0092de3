// How long a build of a large project takes: 250
// receive and 250 transmit frames, 480 write and 480 read requests of 10
// points each, from memory and to disk; and the dump of its banks.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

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
  const modbus_master::DumpInput b1{"bank1.bin", banks[0].bytes}, b2{"bank2.bin", banks[1].bytes};
  for (auto _ : state) {
    auto text = modbus_master::dumpText(modbus_master::decodeBanks(b1, b2));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_DumpLargestProject)->Unit(benchmark::kMillisecond);

}  // namespace
