// How long the Modbus slave gateways (product types 0, 1 and 7) take to build
// the largest project their editors allow and their images hold: 250 receive
// and 250 transmit frames, and as many register mappings as the bank files
// take. Beside each build, the time `xmllint --noout` takes to parse the same
// input files (when xmllint is installed), as the yardstick for the build.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "compiler/bank.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

// Builds one table file: the root element, `n` rows whose attributes come from `row(i)` for i =
// 0..n-1, then the SW_VERSION comment after the closing tag. For example, rows("R", 2, f, "1.0")
// gives "<R><row f(0)/><row f(1)/></R><!--SW_VERSION = 1.0-->". With n = 0 the root is left empty.
std::string rows(const std::string& root, int n, const std::function<std::string(int)>& row,
                 const std::string& version) {
  std::string x = "<" + root + ">";
  for (int i = 0; i < n; ++i) x += "<row " + row(i) + "/>";
  return x + "</" + root + "><!--SW_VERSION = " + version + "-->";
}

// A short name for std::to_string, used inside the row lambdas.
std::string n(int v) { return std::to_string(v); }

// Type 0: 250 + 250 frames and 2 x 3748 map entries fill bank.bin's 100000 bytes.
Files largestType0() {
  Files f;
  f["ParGen.xml"] =
      "<Par_Gen><J1939_BAUDRATE>5</J1939_BAUDRATE><MODBUS_SLAVE_IDDEVICE>10</MODBUS_SLAVE_IDDEVICE></Par_Gen>";
  // Every tenth receive row (i = 0, 10, 20, …) is a transport-protocol frame with StartByte 1 and
  // 100 bytes. The others leave StartByte and NumBytes empty.
  f["J1939_Receive.xml"] = rows(
      "ReceiveJ1939", 250,
      [](int i) {
        return "DataPage=\"0\" PGN=\"" + n(0xF000 + i) + "\" SourceAddress=\"0\" TransportProtocol=\"" +
               (i % 10 == 0 ? "Y\" StartByte=\"1\" NumBytes=\"100\"" : "N\" StartByte=\"\" NumBytes=\"\"") +
               " CancelData=\"Y\" Mnemonic=\"frame " + n(i) + "\"";
      },
      "1.101");
  f["J1939_Transmit.xml"] = rows(
      "TransmitJ1939", 250,
      [](int i) {
        // Odd rows are sent on a 100 timer and even rows on data change with an empty SendTimer,
        // so both kinds are built.
        return "Priority=\"6\" DataPage=\"0\" PGN=\"" + n(0xFF00 + i) + "\" SourceAddress=\"17\" TransmitionType=\"" +
               (i % 2 ? "On Timer\" SendTimer=\"100\"" : "On Data Change\" SendTimer=\"\"") + " Mnemonic=\"\"";
      },
      "1.101");
  f["Define_J1939_Rec.xml"] = rows(
      "DefineRecJ1939", 3748,
      [](int i) {
        // Num_Frame cycles through the 250 frames (i = 251 maps to frame 1), while Mod_Index stays
        // unique from 0 to 3747.
        return "Num_Frame=\"" + n(i % 250) + "\" Mod_Index=\"" + n(i) + "\" Byte_HiPart=\"2\" Byte_LoPart=\"1\"";
      },
      "1.101");
  f["Define_J1939_Tra.xml"] = rows(
      "DefineTransJ1939", 3748,
      [](int i) {
        return "Num_Frame=\"" + n(i % 250) + "\" Mod_Index=\"" + n(i) +
               "\" Byte_HiPart=\"2\" Byte_LoPart=\"1\" Send_on_Write=\"1\"";
      },
      "1.101");
  return f;
}

// Type 7: 250 + 250 frames, 3750 receive map records (bank_data.bin) and 4096
// transmit map entries (bank.bin).
Files largestType7() {
  Files f;
  std::string settings = "<Par_Gen>";
  // The settings are written in this order as <name>value</name> elements.
  const std::pair<const char*, const char*> elements[] = {
      {"Device_Type", "0"}, {"BaudRateCAN", "5"}, {"TimeOut_Data", "3"}, {"TO_ModReg", "0"}, {"Peer_to_Peer", "0"},
      {"IP1", "192"},       {"IP2", "168"},       {"IP3", "0"},          {"IP4", "10"},      {"SN1", "255"},
      {"SN2", "255"},       {"SN3", "255"},       {"SN4", "0"},          {"PORT", "502"}};
  for (const auto& [k, v] : elements) settings += std::string("<") + k + ">" + v + "</" + k + ">";
  f["ParGen.xml"] = settings + "</Par_Gen>";
  f["RCobDef.xml"] = rows(
      "COBID", 250,
      [](int i) {
        // With i below 250, i % 256 is just i, so each receive frame gets its own ID_DEV.
        return "DataPage=\"0\" PGN=\"" + n(0xF000 + i) + "\" ID_DEV=\"" + n(i % 256) + "\" MultiFrame=\"" +
               (i % 10 == 0 ? "Y\" StartByte=\"1\" NByte=\"100\"" : "N\" StartByte=\"\" NByte=\"\"") +
               " Delete=\"N\" Mnemonic=\"\"";
      },
      "3.122");
  f["TCobDef.xml"] = rows(
      "COBID", 250,
      [](int i) { return "Priority=\"6\" DP=\"0\" PGN=\"" + n(0xFF00 + i) + "\" ID_DEV=\"17\" Mnemonic=\"\""; },
      "3.122");
  f["RInfoCob.xml"] = rows(
      "RInfoCob", 3750,
      [](int i) { return "Index=\"" + n(i) + "\" NrPdo=\"" + n(i % 250 + 1) + "\" PosComp=\"131073\""; }, "3.122");
  f["TInfoCob.xml"] = rows(
      "TInfoCob", 4096,
      [](int i) {
        return "Index=\"" + n(i) + "\" NrPdo=\"" + n(i % 250 + 1) +
               "\" PosComp=\"33\" Write_J1939=\"1\" Byte_HiPart=\"2\" Byte_LoPart=\"1\"";
      },
      "3.122");
  return f;
}

// Type 1: 250 + 250 frames and 4096 map entries per direction.
Files largestType1() {
  Files f;
  f["ParGen.xml"] = "<Par_Gen><J1939_BAUDRATE>5</J1939_BAUDRATE></Par_Gen>";
  f["J1939_Receive.xml"] = rows(
      "ReceiveNMEA2000", 250,
      [](int i) {
        return "DataPage=\"0\" PGN=\"" + n(0xF000 + i) +
               "\" SourceAddress=\"0\" TransportProtocol=\"N\" StartByte=\"\" "
               "NumBytes=\"\" CancelData=\"N\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"\"";
      },
      "1.001");
  f["J1939_Transmit.xml"] = rows(
      "ReceiveNMEA2000", 250,
      [](int i) {
        return "Priority=\"6\" DataPage=\"0\" PGN=\"" + n(0xFF00 + i) +
               "\" SourceAddress=\"17\" NumByte=\"8\" "
               "OnRequest=\"N\" DataChange=\"Y\" OnTimer=\"N\" OnTimer_Time=\"1000\" Mnemonic=\"\"";
      },
      "1.001");
  for (const char* file : {"Define_J1939_Rec.xml", "Define_J1939_Tra.xml"}) {
    // The two define files share one lambda. `tx` picks the root element and adds
    // Send_on_Write="0" only to the transmit rows.
    const bool tx = std::string(file) == "Define_J1939_Tra.xml";
    f[file] = rows(
        tx ? "DefineTransJ1939" : "DefineRecJ1939", 4096,
        [tx](int i) {
          return "Num_Frame=\"" + n(i % 250) + "\" Mod_Index=\"" + n(i) + "\" Byte_HiPart=\"2\" Byte_LoPart=\"1\"" +
                 (tx ? " Send_on_Write=\"0\"" : "");
        },
        "1.001");
  }
  return f;
}

// Any type other than 0 or 1 gets the type 7 project.
Files largest(int type) { return type == 0 ? largestType0() : type == 1 ? largestType1() : largestType7(); }

// The project written to a fresh folder; removed when the benchmark ends.
struct ProjectOnDisk {
  // The random number in the folder name makes it unlikely that two runs share a folder.
  fs::path dir = fs::temp_directory_path() / ("tessaro-bench-slave-" + std::to_string(std::random_device{}()));
  explicit ProjectOnDisk(const Files& files) {
    fs::create_directories(dir / "bin");
    // The ofstream is a temporary that closes at the end of the statement, so each file is
    // complete on disk before any build reads it.
    for (const auto& [name, text] : files) std::ofstream(dir / name, std::ios::binary) << text;
  }
  ~ProjectOnDisk() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_BuildLargestSlaveProject(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  ProjectOnDisk project(largest(type));
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A fresh ProjectFolder is made in every iteration, so the timed build works from the files on
    // disk.
    BankSet banks = Build_Bank(ProjectFolder(project.dir), type);
    // Reset in each iteration, so the counter holds the total size of all bank files from the last
    // build only.
    bytes = 0;
    for (const BankFile& b : banks) bytes += b.bytes.size();
    benchmark::DoNotOptimize(banks);
  }
  state.counters["bank_bytes"] = static_cast<double>(bytes);
}
// Real time is used because the build reads files, and CPU time would leave out the waits on the
// disk.
BENCHMARK(BM_BuildLargestSlaveProject)->Arg(0)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildAndSaveLargestSlaveProject(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  ProjectOnDisk project(largest(type));
  for (auto _ : state) {
    // The banks are written into the project's own folder again in every iteration. A failed
    // outcome marks the run with its message.
    const BuildOutcome out = buildAndSave(project.dir, type);
    if (!out.ok) state.SkipWithError(out.message.c_str());
  }
}
BENCHMARK(BM_BuildAndSaveLargestSlaveProject)->Arg(0)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: xmllint parsing the same files, process start included.
void BM_XmllintParsesTheSameFiles(benchmark::State& state) {
  // A single probe before any files are written: a nonzero result means xmllint is absent or
  // fails, and the benchmark is skipped.
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) {
    state.SkipWithError("xmllint is not installed");
    return;
  }
  const int type = static_cast<int>(state.range(0));
  const Files files = largest(type);
  ProjectOnDisk project(files);
  std::string command = "xmllint --noout";
  // Each path is single-quoted for the shell, so spaces in the temporary folder survive. The
  // command is built once, outside the timed loop.
  for (const auto& [name, text] : files) command += " '" + (project.dir / name).string() + "'";
  // Each iteration times a whole shell and xmllint process. A nonzero exit marks the run as
  // refused.
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint refused the files");
}
BENCHMARK(BM_XmllintParsesTheSameFiles)->Arg(0)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
