#pragma once
// The converter's serial link on a Qt serial port. Created, used and
// destroyed on the updater's worker thread.
#include <memory>
#include <string>

#include "canupdate/transport.hpp"
#include "canupdate/usb_can.hpp"

class QSerialPort;
class QEventLoop;

namespace tessaro::platform {

// The name the OS opens for a port name: "\\.\COM3" for "COM3" on Windows;
// on Linux a full device path as given, a bare name under /dev.
std::string serialDeviceName(const std::string& portName);

class SerialTransport final : public canupdate::Transport {
 public:
  // nullptr when the port cannot be opened; `error` then says why. On POSIX
  // the device itself is locked (an advisory lock on it and exclusive use of
  // the terminal), not its name: the same converter reached through another
  // name (a link under /dev/serial/by-id) is refused while one program holds
  // it, with "the port <name> is in use by another program".
  static std::unique_ptr<SerialTransport> open(const std::string& portName, std::string* error = nullptr);
  ~SerialTransport() override;

  bool setBaudRate(int baud) override;
  void purge(bool receive, bool transmit) override;
  bool write(std::string_view bytes) override;
  std::size_t bytesQueued() override;
  std::string readAll() override;

 private:
  SerialTransport();
  std::unique_ptr<QEventLoop> dispatcherHolder_;
  std::unique_ptr<QSerialPort> port_;
  int lockFd_ = -1;  // holds the advisory lock on the device while the port is open
  bool failedWrite_ = false;
};

// Opens a SerialTransport with the converter's settings (3 000 000 baud, 8N1,
// no flow control).
canupdate::TransportFactory serialTransportFactory();

}  // namespace tessaro::platform
