#pragma once
// The device model as an in-process link: what the updater writes goes to the
// model, its reports wait in a receive queue. For tests and benchmarks that
// run the protocol without a pseudo-terminal.
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "canupdate/transport.hpp"
#include "canupdate/usb_can.hpp"
#include "gateway_sim/gateway_model.hpp"

namespace tessaro::gatewaysim {

class ModelTransport final : public canupdate::Transport {
 public:
  explicit ModelTransport(GatewayModel& model) : model_(model) {}
  bool setBaudRate(int baud) override {
    baud_ = baud;
    return true;
  }
  void purge(bool receive, bool) override {
    std::lock_guard lk(mutex_);
    if (receive) rx_.clear();
  }
  bool write(std::string_view bytes) override {
    std::lock_guard lk(mutex_);
    rx_ += model_.feed(bytes);
    return true;
  }
  // Each call is one poll of the queue; a chattering bus adds a frame to it.
  std::size_t bytesQueued() override {
    std::lock_guard lk(mutex_);
    rx_ += model_.chatter();
    return rx_.size();
  }
  std::string readAll() override {
    std::lock_guard lk(mutex_);
    return std::exchange(rx_, {});
  }
  int baud() const { return baud_; }

 private:
  GatewayModel& model_;
  std::mutex mutex_;
  std::string rx_;
  int baud_ = 0;
};

// Opens a ModelTransport on `model` for any port name but "missing".
inline canupdate::TransportFactory modelTransportFactory(GatewayModel& model) {
  return [&model](const std::string& port, std::string& error) -> std::unique_ptr<canupdate::Transport> {
    if (port == "missing") {
      error = "The port missing cannot be opened";
      return nullptr;
    }
    return std::make_unique<ModelTransport>(model);
  };
}

}  // namespace tessaro::gatewaysim
