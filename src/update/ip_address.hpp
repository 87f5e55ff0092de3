#pragma once
// IPv4 address text as the update dialogs take it: four decimal fields.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

using IpFields = std::array<int, 4>;

// `Valid_IP`: at least three dots, and the text before the first dot, the
// texts between the first three dots and the rest after the third dot are,
// each trimmed, decimal integers 0..255. Returns the four fields.
std::optional<IpFields> Valid_IP(std::string_view ip);

// "a.b.c.d" in plain decimal.
std::string formatIp(const IpFields& f);

// The four edits joined with dots, as the address the user typed; nullopt
// when that is not a valid address. The result is the plain form, so blanks
// typed around a field never reach a command line.
std::optional<std::string> addressFromFields(const std::array<std::string, 4>& edits);

}  // namespace tessaro
