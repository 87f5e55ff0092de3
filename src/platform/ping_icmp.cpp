/*
 * Sends one ICMP echo request and waits for its reply. On Windows this goes through the ICMP
 * helper functions. On Linux it builds the packet itself, sends it over a datagram ICMP socket or,
 * failing that, a raw socket, and polls until a matching reply arrives or the deadline passes. The
 * sequence counter is shared across calls so each reply can be matched to its own request.
 */
#include "platform/ping_icmp.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#ifdef _WIN32
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tessaro {

#ifdef _WIN32

EchoResult icmpEcho(const std::string& ipv4, int timeoutMs, int packetSize) {
  IN_ADDR addr{};
  if (InetPtonA(AF_INET, ipv4.c_str(), &addr) != 1)
    return {EchoResult::Error, 0, "\"" + ipv4 + "\" is not an IPv4 address"};
  HANDLE h = IcmpCreateFile();
  if (h == INVALID_HANDLE_VALUE) return {EchoResult::Error, 0, "the ICMP service cannot be opened"};
  // The payload is packetSize bytes of 'a'.
  std::vector<char> data(static_cast<std::size_t>(packetSize), 'a');
  // The reply buffer holds the reply structure, the echoed data and spare room.
  std::vector<char> reply(sizeof(ICMP_ECHO_REPLY) + data.size() + 8 + 64);
  DWORD n = IcmpSendEcho(h, addr.S_un.S_addr, data.data(), static_cast<WORD>(data.size()), nullptr, reply.data(),
                         static_cast<DWORD>(reply.size()), static_cast<DWORD>(timeoutMs));
  // r stays default-constructed unless a successful reply arrives. That is the same value the
  // Linux code returns for no reply.
  EchoResult r;
  if (n > 0) {
    auto* e = reinterpret_cast<ICMP_ECHO_REPLY*>(reply.data());
    if (e->Status == IP_SUCCESS) r = {EchoResult::Reply, static_cast<int>(e->DataSize), {}};
  }
  IcmpCloseHandle(h);
  return r;
}

#else

namespace {

// Sums big-endian 16-bit words, padding an odd last byte with a zero low byte. It then folds the
// carries back into 16 bits and returns the one's complement.
std::uint16_t checksum(const std::uint8_t* p, std::size_t n) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < n; i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
  if (n & 1) sum += static_cast<std::uint32_t>(p[n - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

// Closes the socket on every return path.
struct Socket {
  int fd = -1;
  bool raw = false;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

std::atomic<std::uint16_t> nextSequence{1};

}  // namespace

EchoResult icmpEcho(const std::string& ipv4, int timeoutMs, int packetSize) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed before any setup, so timeoutMs covers the whole call.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  if (::inet_pton(AF_INET, ipv4.c_str(), &to.sin_addr) != 1)
    return {EchoResult::Error, 0, "\"" + ipv4 + "\" is not an IPv4 address"};

  Socket s;
  s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (s.fd < 0) {
    // The datagram error is kept for the message because the raw attempt overwrites errno.
    const int dgramError = errno;
    s.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    s.raw = true;
    if (s.fd < 0) {
      return {EchoResult::Error, 0,
              std::string("no ICMP socket: ") + std::strerror(dgramError) +
                  " (unprivileged ICMP needs net.ipv4.ping_group_range to include the user's group; "
                  "raw sockets need CAP_NET_RAW)"};
    }
  }

  const std::uint16_t id = static_cast<std::uint16_t>(::getpid());
  // The shared atomic gives back-to-back or concurrent calls different sequence numbers.
  const std::uint16_t seq = nextSequence++;
  // The packet is never shorter than the 8-byte ICMP header.
  std::vector<std::uint8_t> packet(static_cast<std::size_t>(packetSize < 8 ? 8 : packetSize));
  packet[0] = 8;  // echo request
  packet[4] = static_cast<std::uint8_t>(id >> 8);
  packet[5] = static_cast<std::uint8_t>(id);
  packet[6] = static_cast<std::uint8_t>(seq >> 8);
  packet[7] = static_cast<std::uint8_t>(seq);
  for (std::size_t i = 8; i < packet.size(); ++i) packet[i] = static_cast<std::uint8_t>(i);
  // The checksum is taken while bytes 2 and 3 are still zero from the vector's initialisation, and
  // only then written into them.
  const std::uint16_t sum = checksum(packet.data(), packet.size());
  packet[2] = static_cast<std::uint8_t>(sum >> 8);
  packet[3] = static_cast<std::uint8_t>(sum);

  auto waitOut = [&] {
    // Sleeping to the deadline makes an unreachable address take as long as a time-out and give
    // the same result.
    std::this_thread::sleep_until(deadline);
    return EchoResult{};
  };

  if (::sendto(s.fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
    const int e = errno;
    // No route or no neighbour: nobody answers, which is what the caller asks.
    if (e == ENETUNREACH || e == EHOSTUNREACH || e == EHOSTDOWN || e == ENETDOWN) return waitOut();
    return {EchoResult::Error, 0, std::string("cannot send the echo request: ") + std::strerror(e)};
  }

  // The extra room holds the IP header that a raw socket delivers in front of the ICMP message.
  std::vector<std::uint8_t> buf(packet.size() + 128);
  for (;;) {
    // The remaining time is recomputed on each pass, so ignored packets do not extend the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {};
    pollfd p{s.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return {};
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = ::recvfrom(s.fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) continue;  // an ICMP error queued for the socket: keep waiting
    std::size_t at = 0;
    if (s.raw) {
      if (n < 20) continue;
      // A raw socket delivers the IP header first; its length is the low nibble of the first byte
      // times 4.
      at = static_cast<std::size_t>(buf[0] & 0x0F) * 4;
    }
    if (static_cast<std::size_t>(n) < at + 8) continue;
    const std::uint8_t* icmp = buf.data() + at;
    const std::uint16_t replySeq = static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]);
    const std::uint16_t replyId = static_cast<std::uint16_t>(icmp[4] << 8 | icmp[5]);
    if (icmp[0] != 0 || replySeq != seq) continue;  // not our echo reply
    // The identifier is checked only on raw sockets, because Linux datagram ICMP sockets set the
    // identifier themselves.
    if (from.sin_addr.s_addr != to.sin_addr.s_addr || (s.raw && replyId != id)) continue;
    // The size reported is the ICMP message without any IP header.
    return {EchoResult::Reply, static_cast<int>(static_cast<std::size_t>(n) - at), {}};
  }
}

#endif

}  // namespace tessaro
