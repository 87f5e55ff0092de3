// The delivered slice through its real programs, as a production line runs
// it: the bytes tessaro-cli compiles from a project are the bytes that end up
// in the gateway, next to the firmware from MASTER.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <fstream>

#include "canupdate/boot_protocol.hpp"
#include "common/atomic_file.hpp"
#include "production_line.hpp"

namespace fs = std::filesystem;

namespace tessaro::e2e {
namespace {

constexpr std::size_t kMemorySize = 512 * 1024;
// 64 KiB and a tail that fills only part of a block.
constexpr std::size_t kFirmwareSize = 64 * 1024 + 5;
constexpr int kBitRateIndex = 9;

std::vector<std::uint8_t> fileBytes(const fs::path& p) {
  auto b = readFileBytes(p);
  return b ? std::vector<std::uint8_t>(b->begin(), b->end()) : std::vector<std::uint8_t>{};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// True when `lines` appear in `text` in this order (other lines may lie between).
bool inOrder(const std::string& text, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& l : lines) {
    at = text.find(l + "\n", at);
    if (at == std::string::npos) return false;
    at += l.size();
  }
  return true;
}

std::vector<fs::path> readBackFilesUnder(const fs::path& root) {
  std::vector<fs::path> found;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().extension() == ".b79") found.push_back(e.path());
  return found;
}

std::string describe(const std::optional<ProgramResult>& r) {
  if (!r) return "(did not run)";
  return "exit " + std::to_string(r->code) + (r->finished ? "" : " (hang guard)") + "\n--- out\n" + r->out +
         "--- err\n" + r->err;
}

// The whole line on the example project; `settings` choose how the updater runs.
void deliverExamplePump(const LineSettings& settings) {
  const std::vector<std::uint8_t> firmware = firmwareImage(kFirmwareSize);
  Station station(firmware, canupdate::bitRateOfIndex(kBitRateIndex));
  const fs::path project = station.addProject(station.installedExample("Pump"));
  const fs::path bin = project / "bin";

  LineRun run = station.runLine(project, settings);
  ASSERT_EQ(run.steps, (std::vector<std::string>{"build", "update-command", "updater"}))
      << "build: " << describe(run.build) << "\nupdate-command: " << describe(run.updateCommand);

  // The build: both banks written, each listed with its size.
  const std::vector<std::uint8_t> bank1 = fileBytes(bin / "bank1.bin");
  const std::vector<std::uint8_t> bank2 = fileBytes(bin / "bank2.bin");
  ASSERT_EQ(bank1.size(), 4096u);
  ASSERT_FALSE(bank2.empty());
  EXPECT_TRUE(contains(run.build->out, "bank1.bin  4096 bytes")) << run.build->out;
  EXPECT_TRUE(contains(run.build->out, "bank2.bin  " + std::to_string(bank2.size()) + " bytes")) << run.build->out;

  // The start the update dialog would make: the updater beside tessaro-cli,
  // the firmware from that folder's MASTER, the project's bin folder. The
  // program folder is where tessaro-cli lies, not where its link was started.
  EXPECT_EQ(fs::path(run.program), station.programFolder() / "CAN_40806_Update");
  EXPECT_TRUE(fs::is_regular_file(run.program));
  const std::vector<std::string> expectedArgs{
      station.device().device(), std::to_string(kBitRateIndex), "FW", "FR", "PW", "PR", station.firmwareFile().string(),
      bin.string() + "/"};
  EXPECT_EQ(run.updaterArgs, expectedArgs) << run.commandLine;

  // The update.
  ASSERT_TRUE(run.updater->finished) << describe(run.updater);
  EXPECT_EQ(run.updater->code, 0) << describe(run.updater);
  const std::string console = run.updater->out;
  EXPECT_TRUE(inOrder(
      console, {"INIT : OK", "FIRMWARE : Write in Progress...", "FIRMWARE : Read in Progress...", "FIRMWARE : OK",
                "PROJECT : Write in Progress...", "PROJECT : Read in Progress...", "PROJECT : OK",
                "Summary: INIT : OK | FIRMWARE : OK | PROJECT : OK", "Command to start the application sent"}))
      << console;
  EXPECT_TRUE(readBackFilesUnder(station.root()).empty()) << "read-back files were left behind";

  // What the gateway holds.
  const canupdate::test::SimProcess& device = station.stopDevice();
  EXPECT_TRUE(device.memoryAt(*canupdate::sectionAddress(0), firmware.size()) == firmware) << "firmware";
  EXPECT_TRUE(device.memoryAt(*canupdate::sectionAddress(1), bank1.size()) == bank1) << "bank1.bin";
  EXPECT_TRUE(device.memoryAt(*canupdate::sectionAddress(2), bank2.size()) == bank2) << "bank2.bin";
  std::uint32_t sum = 0;
  for (std::uint8_t b : firmware) sum += b;
  EXPECT_EQ(device.state("check_record"), "1");
  EXPECT_EQ(device.state("check_start"), std::to_string(canupdate::kFirmwareAddress));
  EXPECT_EQ(device.state("check_end"), std::to_string(canupdate::kFirmwareAddress + firmware.size()));
  EXPECT_EQ(device.state("check_sum"), std::to_string(sum));
  EXPECT_EQ(device.state("boot_entries"), "1");
  EXPECT_EQ(device.state("go_to_app"), "1");
  EXPECT_EQ(device.state("mode"), "application");

  // The project's banks are what was built: the update only read them.
  EXPECT_EQ(fileBytes(bin / "bank1.bin"), bank1);
  EXPECT_EQ(fileBytes(bin / "bank2.bin"), bank2);
}

TEST(ProductionLine, BuiltBanksAndFirmwareEndUpInTheGatewayByteForByte) { deliverExamplePump(LineSettings{}); }

// The same line with the installed updater program at the protocol's real
// timing: a few minutes, so only on request (--gtest_also_run_disabled_tests).
TEST(ProductionLine, DISABLED_ShippedUpdaterAtRealTiming) {
  LineSettings settings;
  settings.shippedUpdater = true;
  deliverExamplePump(settings);
}

TEST(ProductionLine, FailedBuildStopsTheLineBeforeTheDevice) {
  Station station(firmwareImage(kFirmwareSize), canupdate::bitRateOfIndex(kBitRateIndex));
  const fs::path project = station.addProject(station.installedExample("Pump"));
  // A table file cut off in the middle of a row, as an interrupted copy leaves it.
  const auto text = fileBytes(project / "J1939_Receive.xml");
  ASSERT_GT(text.size(), 300u);
  ASSERT_TRUE(
      writeFileAtomic(project / "J1939_Receive.xml", std::vector<std::uint8_t>(text.begin(), text.begin() + 300)));

  LineRun run = station.runLine(project, LineSettings{});
  EXPECT_EQ(run.steps, std::vector<std::string>{"build"});
  ASSERT_TRUE(run.build && run.build->finished);
  EXPECT_EQ(run.build->code, 1) << describe(run.build);
  EXPECT_TRUE(contains(run.build->err, "J1939_Receive.xml")) << describe(run.build);
  EXPECT_FALSE(fs::exists(project / "bin" / "bank1.bin"));
  EXPECT_FALSE(fs::exists(project / "bin" / "bank2.bin"));
  EXPECT_FALSE(run.updateCommand);
  EXPECT_FALSE(run.updater);

  // The gateway was never touched.
  const canupdate::test::SimProcess& device = station.stopDevice();
  EXPECT_EQ(device.state("boot_entries"), "0");
  EXPECT_EQ(device.state("block_commands"), "0");
  EXPECT_EQ(device.state("mode"), "application");
  const std::vector<std::uint8_t> memory = device.memoryAt(0, kMemorySize);
  ASSERT_EQ(memory.size(), kMemorySize);
  EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](std::uint8_t b) { return b == 0xFF; }));
}

}  // namespace
}  // namespace tessaro::e2e

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
