#pragma once
// A USB-to-CAN converter with a gateway behind it, as the updater sees them:
// converter command lines in, "PR=" reports out. The gateway runs its
// application at one CAN bit rate until three wake-up frames and the boot
// request arrive at that rate; its boot loader then answers at 1 Mbit/s.
// Pure C++: the simulator program puts it behind a pseudo-terminal, tests use
// it in-process.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "canupdate/boot_protocol.hpp"

namespace tessaro::gatewaysim {

// Faults applied to the replies of block commands (read, write, internal
// write), counted 1, 2, 3 ... over the whole run. 0 = off.
struct Faults {
  int dropEvery = 0;      // no reply at all (a write is still carried out)
  int corruptEvery = 0;   // read: last frame cut short; write: "O.K." damaged
  int refuseEvery = 0;    // a write is refused ("ERR.") and not stored
  int silentAfter = -1;   // after this many block replies the device answers nothing
  bool busNoise = false;  // other devices' frames in front of every reply
  long badCell = -1;      // a memory address whose byte always reads back inverted
  // Once the device has answered this many block commands (0: from the start),
  // the bus never goes quiet: another device's frame is reported at every
  // poll, for ever. The device itself goes on answering.
  int chatterAfter = -1;
};

class GatewayModel {
 public:
  static constexpr std::uint32_t kMemorySize = 0x80000;

  explicit GatewayModel(std::uint32_t applicationBitRate = 250000, Faults faults = {});

  // Bytes from the PC; returns the converter's reports.
  std::string feed(std::string_view bytes);

  bool inBootLoader() const { return bootLoader_; }
  int goToAppCount() const { return goToApp_; }
  int bootEntries() const { return bootEntries_; }
  const std::vector<std::uint8_t>& memory() const { return memory_; }
  std::vector<std::uint8_t> memoryAt(std::uint32_t address, std::size_t n) const;
  bool checkRecordWritten() const { return checkRecordWritten_; }
  std::uint32_t checkRecordWord(int i) const;  // 0 start, 1 end, 2 byte sum
  int blockCommands() const { return blockCommands_; }
  int dropped() const { return dropped_; }
  int corrupted() const { return corrupted_; }
  int refused() const { return refused_; }
  int incompleteCommands() const { return incomplete_; }
  bool silent() const;
  bool chattering() const;
  // What the converter reports between commands: one frame of another device
  // while the bus chatters, else nothing. The in-process link asks at every
  // poll of its queue, the simulator program whenever the line has room.
  std::string chatter();
  int chatterReports() const { return chatterReports_; }
  std::uint32_t converterBitRate() const { return canRate_; }

  // One "key=value" line per fact, for tests that look at a simulator process.
  std::string stateText() const;

 private:
  std::string line(std::string_view text);
  std::string busFrame(std::uint32_t id, std::string_view data);
  std::string execute(std::string_view command);
  std::string reply(const std::vector<canupdate::Frame>& frames, bool blockCommand, bool isRead);

  std::uint32_t appRate_;
  Faults faults_;
  std::vector<std::uint8_t> memory_;
  std::string pending_;  // partial line
  std::uint32_t canRate_ = 0;
  bool rxtx_ = false;
  bool bootLoader_ = false;
  int wakeUps_ = 0;
  std::string command_;
  std::vector<bool> received_;  // data frames of the command being assembled
  int incomplete_ = 0;
  int goToApp_ = 0;
  int bootEntries_ = 0;
  bool checkRecordWritten_ = false;
  int blockCommands_ = 0;
  int dropped_ = 0, corrupted_ = 0, refused_ = 0;
  int chatterReports_ = 0;
};

}  // namespace tessaro::gatewaysim
