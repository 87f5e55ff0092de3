// The largest projects the frame-table editors allow, built and saved as
// "Update Device" does (files read from disk; then also the banks written), and the GSD
// file of the largest PROFIBUS project; beside each, the time `xmllint
// --noout` takes to parse the same input files (the reference: a build
// should take no longer than parsing its input).
//
//   type 3: 250 receive frames (2000 bytes, the receive budget)
//   type 9: the same in RCobDef.xml with its settings; both images
//   type 8: 30 receive and 30 transmit frames (244 bytes with status bytes)
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "compiler/bank.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "descriptors/gsd_writer.hpp"

extern char** environ;

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

std::mt19937& rng() {
  static std::mt19937 r(20240611);
  return r;
}
std::string number(int lo, int hi) { return std::to_string(std::uniform_int_distribution<int>(lo, hi)(rng())); }

// Receive rows with the attribute names of `type`; every row is a single
// frame (8 bytes), so 250 rows use the 2000-byte budget, 30 rows 240 of 244.
std::string receiveTable(int type, int rows) {
  const bool cob = type == 9;
  std::string x = cob ? "<COBID>" : "<ReceiveNMEA2000>";
  for (int i = 0; i < rows; ++i) {
    x += "<row DataPage=\"" + number(0, 1) + "\" PGN=\"" + number(0, 65535) + "\" " +
         (cob ? "ID_DEV" : "SourceAddress") + "=\"" + number(0, 255) + "\" " +
         (cob ? "MultiFrame" : "TransportProtocol") + "=\"N\" StartByte=\"\" " + (cob ? "NByte" : "NumBytes") +
         "=\"\" " + (cob ? "Delete" : "CancelData") + "=\"Y\" OnRequest=\"" + (i % 3 ? "N" : "Y") + "\" OnReq_Time=\"" +
         number(2, 100000) + "\" Mnemonic=\"frame " + std::to_string(i) + " of the engine controller\"/>";
  }
  return x + (cob ? "</COBID><!--SW_VERSION = 2.001-->" : "</ReceiveNMEA2000><!--SW_VERSION = 1.100-->");
}

std::string transmitTable(int rows) {
  std::string x = "<ReceiveNMEA2000>";
  for (int i = 0; i < rows; ++i)
    x += "<row Priority=\"" + number(0, 7) + "\" DataPage=\"0\" PGN=\"" + number(0, 131071) + "\" SourceAddress=\"" +
         number(0, 255) + "\" NumByte=\"8\" OnRequest=\"N\" DataChange=\"Y\" OnTimer=\"Y\" OnTimer_Time=\"" +
         number(1, 10000000) + "\" Mnemonic=\"PLC frame " + std::to_string(i) + "\"/>";
  return x + "</ReceiveNMEA2000><!--SW_VERSION = 1.000-->";
}

struct Project {
  fs::path dir;
  std::vector<fs::path> inputs;
};

Project largestProject(int type) {
  Project p;
  p.dir = fs::temp_directory_path() / ("tessaro-bench-frames-" + std::to_string(type));
  fs::remove_all(p.dir);
  fs::create_directories(p.dir / "bin");
  auto put = [&](const char* name, const std::string& text) {
    std::ofstream(p.dir / name, std::ios::binary) << text;
    p.inputs.push_back(p.dir / name);
  };
  switch (type) {
    case 3:
      put("ParGen.xml",
          "<Par_Gen><J1939_BAUDRATE>5</J1939_BAUDRATE><J1939_TIMEOUT>5</J1939_TIMEOUT><J1939_PEER_TO_PEER>0"
          "</J1939_PEER_TO_PEER><J1939_Device_ID>200</J1939_Device_ID><ETHERNET_IP1>192</ETHERNET_IP1>"
          "<ETHERNET_IP2>168</ETHERNET_IP2><ETHERNET_IP3>1</ETHERNET_IP3><ETHERNET_IP4>50</ETHERNET_IP4>"
          "<ETHERNET_SM1>255</ETHERNET_SM1><ETHERNET_SM2>255</ETHERNET_SM2><ETHERNET_SM3>255</ETHERNET_SM3>"
          "<ETHERNET_SM4>0</ETHERNET_SM4><ETHERNET_EN_GAT>1</ETHERNET_EN_GAT><ETHERNET_GAT1>192"
          "</ETHERNET_GAT1><ETHERNET_GAT2>168</ETHERNET_GAT2><ETHERNET_GAT3>1</ETHERNET_GAT3><ETHERNET_GAT4>1"
          "</ETHERNET_GAT4><ETHERNET_Port>502</ETHERNET_Port></Par_Gen><!--SW_VERSION = 1.100-->");
      put("J1939_Receive.xml", receiveTable(3, 250));
      break;
    case 9:
      put("ParGen.xml",
          "<Par_Gen><Device_Type>1</Device_Type><BaudRateCAN>5</BaudRateCAN><CANType>1</CANType>"
          "<TimeOut_Data>5</TimeOut_Data><Peer_to_Peer>1</Peer_to_Peer><Filter_FECA>0</Filter_FECA>"
          "<TimeOut_FECA>50</TimeOut_FECA><J1939_Device_ID>200</J1939_Device_ID><IP1>192</IP1><IP2>168</IP2>"
          "<IP3>1</IP3><IP4>60</IP4><SN1>255</SN1><SN2>255</SN2><SN3>255</SN3><SN4>0</SN4><Enable_GAT>1"
          "</Enable_GAT><GAT1>192</GAT1><GAT2>168</GAT2><GAT3>1</GAT3><GAT4>1</GAT4><PORT>5000</PORT>"
          "<Protocol>0</Protocol></Par_Gen><!--SW_VERSION = 2.001-->");
      put("RCobDef.xml", receiveTable(9, 250));
      break;
    case 8:
      put("ParGen.xml",
          "<Par_Gen><Can_Baud>5</Can_Baud><Can_TimeOut>5</Can_TimeOut><Can_Peer>0</Can_Peer><Filter_FECA>0"
          "</Filter_FECA><TimeOut_FECA>0</TimeOut_FECA><J1939_Device_ID>128</J1939_Device_ID><Profi_ID>10"
          "</Profi_ID><Profi_Baud>0</Profi_Baud><Profi_Module>1</Profi_Module><Profi_Send_J1939>1"
          "</Profi_Send_J1939></Par_Gen><!--SW_VERSION = 1.000-->");
      put("J1939_Receive.xml", receiveTable(8, 30));
      put("J1939_Transmit.xml", transmitTable(30));
      break;
  }
  return p;
}

// The build: the project's files read from disk, parsed and packed.
void BM_Build(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const Project p = largestProject(type);
  const ProjectFolder source(p.dir);
  for (auto _ : state) {
    BankSet banks = Build_Bank(source, type);
    benchmark::DoNotOptimize(banks);
  }
  fs::remove_all(p.dir);
}
BENCHMARK(BM_Build)->Arg(3)->Arg(8)->Arg(9)->Unit(benchmark::kMicrosecond);

// The build and the atomic write of the banks (temporary files flushed to
// disk, then renamed), as "Update Device" runs it.
void BM_BuildAndSave(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const Project p = largestProject(type);
  for (auto _ : state) {
    const BuildOutcome out = buildAndSave(p.dir, type);
    if (!out.ok) state.SkipWithError(out.message.c_str());
  }
  fs::remove_all(p.dir);
}
BENCHMARK(BM_BuildAndSave)->Arg(3)->Arg(8)->Arg(9)->Unit(benchmark::kMicrosecond);

void BM_GsdText(benchmark::State& state) {
  const Project p = largestProject(8);
  const ProjectFolder source(p.dir);
  for (auto _ : state) {
    std::string text = gsd::writeGsd(source);
    benchmark::DoNotOptimize(text);
  }
  fs::remove_all(p.dir);
}
BENCHMARK(BM_GsdText)->Unit(benchmark::kMicrosecond);

void BM_WriteGsd(benchmark::State& state) {
  const Project p = largestProject(8);
  const DescriptorRecord* gsd = findDescriptor(8, DeviceFileKind::GSD);
  for (auto _ : state) {
    const IoResult r = writeDeviceFile(*gsd, p.dir, p.dir / "largest.gsd");
    if (!r) state.SkipWithError(r.message.c_str());
  }
  fs::remove_all(p.dir);
}
BENCHMARK(BM_WriteGsd)->Unit(benchmark::kMicrosecond);

// xmllint --noout over the same input files, as a separate process (start-up included).
void BM_XmllintNoout(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const Project p = largestProject(type);
  std::vector<std::string> args{"xmllint", "--noout"};
  for (const fs::path& f : p.inputs) args.push_back(f.string());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("xmllint is not installed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("xmllint refused an input file");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  fs::remove_all(p.dir);
}
BENCHMARK(BM_XmllintNoout)->Arg(3)->Arg(8)->Arg(9)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
