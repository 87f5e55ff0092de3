#pragma once
// ICMP echo to an IPv4 address: one request, one wait for its reply.
#include <string>

#include "update/ping_check.hpp"

namespace tessaro {

inline constexpr int kEchoTimeoutMs = 400;
inline constexpr int kEchoPacketSize = 1024;

// Sends one echo request of `packetSize` bytes and waits up to `timeoutMs`
// for the matching reply. An address without a route counts as no reply;
// Error when the text is not an IPv4 address or no ICMP facility is usable
// (on Linux: an unprivileged datagram ICMP socket when
// net.ipv4.ping_group_range admits our group, else a raw socket).
EchoResult icmpEcho(const std::string& ipv4, int timeoutMs = kEchoTimeoutMs, int packetSize = kEchoPacketSize);

}  // namespace tessaro
