#include "platform/serial_port.hpp"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QSerialPort>

#ifndef _WIN32
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace tessaro::platform {

std::string serialDeviceName(const std::string& portName) {
#ifdef _WIN32
  if (portName.rfind("\\\\.\\", 0) == 0) return portName;
  return "\\\\.\\" + portName;
#else
  if (!portName.empty() && portName.front() == '/') return portName;
  return "/dev/" + portName;
#endif
}

SerialTransport::SerialTransport() {
  // A serial port needs an event dispatcher in its thread, even though this
  // one is only used through the blocking calls.
  if (!QAbstractEventDispatcher::instance()) dispatcherHolder_ = std::make_unique<QEventLoop>();
  port_ = std::make_unique<QSerialPort>();
}

SerialTransport::~SerialTransport() {
  if (port_ && port_->isOpen()) port_->close();
#ifndef _WIN32
  if (lockFd_ >= 0) {
    // A terminal that stays open elsewhere (the simulator holds its side)
    // would otherwise stay exclusive after we are gone.
    ::ioctl(lockFd_, TIOCNXCL);
    ::close(lockFd_);
  }
#endif
}

namespace {

std::string inUse(const std::string& portName) { return "the port " + portName + " is in use by another program"; }

}  // namespace

std::unique_ptr<SerialTransport> SerialTransport::open(const std::string& portName, std::string* error) {
  std::unique_ptr<SerialTransport> t(new SerialTransport());
  auto fail = [&](const std::string& why) -> std::unique_ptr<SerialTransport> {
    if (error) *error = why;
    return nullptr;
  };
  const std::string device = serialDeviceName(portName);
#ifndef _WIN32
  // The lock belongs to the device (its inode), so every name that leads to
  // it sees the same lock. A terminal another program holds exclusively
  // refuses the open with EBUSY.
  t->lockFd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (t->lockFd_ < 0)
    return fail(errno == EBUSY ? inUse(portName)
                               : "The port " + portName + " cannot be opened: " + std::strerror(errno));
  if (::flock(t->lockFd_, LOCK_EX | LOCK_NB) != 0)
    return fail(errno == EWOULDBLOCK ? inUse(portName)
                                     : "The port " + portName + " cannot be locked: " + std::strerror(errno));
#endif
  QSerialPort& p = *t->port_;
  p.setPortName(QString::fromStdString(device));
  if (!p.open(QIODevice::ReadWrite)) {
    // On POSIX the device itself opened above, so a permission error here is
    // the lock file another program keeps under the port's name; on Windows
    // it is the port opened by another program.
    if (p.error() == QSerialPort::PermissionError) return fail(inUse(portName));
    return fail("The port " + portName + " cannot be opened: " + p.errorString().toStdString());
  }
#ifndef _WIN32
  // No other program may open the terminal while we drive it.
  ::ioctl(t->lockFd_, TIOCEXCL);
#endif
  const bool ok = p.setBaudRate(canupdate::kLinkBaud) && p.setDataBits(QSerialPort::Data8) &&
                  p.setParity(QSerialPort::NoParity) && p.setStopBits(QSerialPort::OneStop) &&
                  p.setFlowControl(QSerialPort::NoFlowControl);
  if (!ok) return fail("The port " + portName + " cannot be set up: " + p.errorString().toStdString());
  p.clear();
  return t;
}

bool SerialTransport::setBaudRate(int baud) { return port_->setBaudRate(baud); }

void SerialTransport::purge(bool receive, bool transmit) {
  if (receive) port_->clear(QSerialPort::Input);
  // Every write waits until its bytes are handed to the driver, so output is
  // only left behind by a write that failed: then it is thrown away. Flushing
  // the driver's queue otherwise could only cut a line the converter has not
  // finished reading.
  if (transmit && (port_->bytesToWrite() > 0 || failedWrite_)) {
    port_->clear(QSerialPort::Output);
    failedWrite_ = false;
  }
}

bool SerialTransport::write(std::string_view bytes) {
  if (port_->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
    failedWrite_ = true;
    return false;
  }
  while (port_->bytesToWrite() > 0) {
    if (!port_->waitForBytesWritten(2000)) {  // the link's write time-out
      failedWrite_ = true;
      return false;
    }
  }
  return true;
}

std::size_t SerialTransport::bytesQueued() {
  // Pull whatever the OS holds into the port's buffer, without waiting.
  port_->waitForReadyRead(0);
  port_->clearError();
  return static_cast<std::size_t>(port_->bytesAvailable());
}

std::string SerialTransport::readAll() { return port_->readAll().toStdString(); }

canupdate::TransportFactory serialTransportFactory() {
  return [](const std::string& port, std::string& error) -> std::unique_ptr<canupdate::Transport> {
    return SerialTransport::open(port, &error);
  };
}

}  // namespace tessaro::platform
