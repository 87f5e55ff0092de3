/*
 * Parses and formats dotted IPv4 text: Valid_IP splits on the first three dots and checks each
 * trimmed part as 0..255, while addressFromFields joins four edit texts and returns them in plain
 * form.
 */
#include "update/ip_address.hpp"

#include <algorithm>

#include "common/text.hpp"

namespace tessaro {

namespace {

std::optional<int> octet(std::string_view text) {
  std::string_view t = trimView(text);
  if (t.empty()) return std::nullopt;
  // Leading zeros are allowed ("0010" is 10); stop counting past 255.
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    // Clamping at 256 keeps long digit runs from overflowing int while still failing the range
    // check; for example, 99999 stops at 256.
    v = std::min(v * 10 + (c - '0'), 256);
  }
  if (v > 255) return std::nullopt;
  return v;
}

}  // namespace

std::optional<IpFields> Valid_IP(std::string_view ip) {
  IpFields f{};
  for (int i = 0; i < 3; ++i) {
    auto dot = ip.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    auto v = octet(ip.substr(0, dot));
    if (!v) return std::nullopt;
    f[i] = *v;
    ip.remove_prefix(dot + 1);
  }
  // For example, "1.2.3.4.5" leaves "4.5" here, which holds a dot and fails.
  auto last = octet(ip);  // the whole rest, so a fifth field makes it invalid
  if (!last) return std::nullopt;
  f[3] = *last;
  return f;
}

std::string formatIp(const IpFields& f) {
  return std::to_string(f[0]) + "." + std::to_string(f[1]) + "." + std::to_string(f[2]) + "." + std::to_string(f[3]);
}

std::optional<std::string> addressFromFields(const std::array<std::string, 4>& edits) {
  auto f = Valid_IP(edits[0] + "." + edits[1] + "." + edits[2] + "." + edits[3]);
  if (!f) return std::nullopt;
  return formatIp(*f);
}

}  // namespace tessaro
