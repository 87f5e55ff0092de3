// Runs the CAN updater's automatic sequence (the console front end: the
// worker's block transfers and retries, the read-back comparison, the steps
// and waits of the sequence) against the simulator's device model, in
// process and in virtual time. A header of four bytes says what runs:
//   0  bits 0-3: the steps FW, FR, PW, PR; bits 4-5: no fault, or every Nth
//      block reply dropped, corrupted or refused; bit 6: other devices'
//      frames before every reply; bit 7: a memory cell that reads back wrong
//   1  N - 1 (0..15 used); the bad cell's offset in the first file written,
//      in units of 8 bytes
//   2  bits 6-7: the device falls silent (1), the bus starts chattering (2),
//      or both (3), once the device has given bits 0-5 block replies
//   3  the firmware's length in units of 16 bytes
// The rest is the firmware, then bank 1 and bank 2 (halves of what is left).
// Checked besides "no crash" and "it ends":
// - a run that reports success has each file it wrote in the device's memory;
// - a fault-free run of a write succeeds;
// - a bad cell inside a file that was read back never passes;
// - no read-back file is left behind.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "canupdate/boot_protocol.hpp"
#include "canupdate/console.hpp"
#include "common/atomic_file.hpp"
#include "fuzz_files.hpp"
#include "gateway_sim/model_transport.hpp"

using namespace tessaro;
using namespace tessaro::canupdate;

namespace {

// Virtual time, as the tests' clock, but only the fuzzing thread (the one
// that polls the worker) really pauses when it waits: the worker's polls of
// the link then run without a system call each, and the poller leaves it the
// processor.
class PollerPausingClock final : public Clock {
 public:
  void sleepMs(int ms) override {
    now_ = now_.load() + ms;
    if (std::this_thread::get_id() == poller_) std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  double nowMs() override { return now_.load(); }

 private:
  std::atomic<double> now_{0};
  const std::thread::id poller_ = std::this_thread::get_id();
};

struct Written {
  bool asked, verified;
  std::uint32_t address;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const bool fw = data[0] & 1, fr = data[0] & 2, pw = data[0] & 4, pr = data[0] & 8;
  const int every = 1 + (data[1] & 15);
  gatewaysim::Faults faults;
  switch ((data[0] >> 4) & 3) {
    case 1: faults.dropEvery = every; break;
    case 2: faults.corruptEvery = every; break;
    case 3: faults.refuseEvery = every; break;
    default: break;
  }
  faults.busNoise = data[0] & 0x40;
  if (data[2] & 0x40) faults.silentAfter = data[2] & 0x3F;
  if (data[2] & 0x80) faults.chatterAfter = data[2] & 0x3F;

  const std::uint8_t* rest = data + 4;
  const std::size_t restSize = size - 4;
  const std::size_t fwSize = std::min<std::size_t>(data[3] * 16u, restSize);
  const std::size_t b1Size = (restSize - fwSize) / 2;
  Written files[] = {
      {fw, fw && fr, kFirmwareAddress, {rest, rest + fwSize}},
      {pw, pw && pr, kBank1Address, {rest + fwSize, rest + fwSize + b1Size}},
      {pw, pw && pr, kBank2Address, {rest + fwSize + b1Size, rest + restSize}},
  };
  const Written& first = fw ? files[0] : files[1];
  if (data[0] & 0x80) faults.badCell = first.address + data[1] * 8u;

  const std::filesystem::path dir = fuzz::scratchFolder() / "updater";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "bin");
  const std::filesystem::path firmware = dir / "fw.sim";
  if (!writeFileAtomic(firmware, files[0].bytes) || !writeFileAtomic(dir / "bin" / "bank1.bin", files[1].bytes) ||
      !writeFileAtomic(dir / "bin" / "bank2.bin", files[2].bytes))
    std::abort();

  gatewaysim::GatewayModel model(250000, faults);
  PollerPausingClock clock;
  std::ostringstream out, err;
  const int exit = runConsole({"sim", "8", fw ? "FW" : "NO", fr ? "FR" : "NO", pw ? "PW" : "NO", pr ? "PR" : "NO",
                               firmware.string(), (dir / "bin").string() + "/"},
                              gatewaysim::modelTransportFactory(model), clock, out, err);

  const bool anyFault = faults.dropEvery || faults.corruptEvery || faults.refuseEvery || faults.silentAfter >= 0 ||
                        faults.chatterAfter >= 0 || faults.badCell >= 0;
  if ((fw || pw) && !anyFault && exit != 0) std::abort();
  for (const Written& w : files) {
    if (!w.asked) continue;
    if (exit == 0 && model.memoryAt(w.address, w.bytes.size()) != w.bytes) std::abort();
    const bool badCellInside = faults.badCell >= static_cast<long>(w.address) &&
                               faults.badCell < static_cast<long>(w.address + w.bytes.size());
    if (exit == 0 && w.verified && badCellInside) std::abort();
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.path().extension() == ".b79") std::abort();
  return 0;
}
