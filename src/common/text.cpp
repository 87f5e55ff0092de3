#include "common/text.hpp"

#include <algorithm>

namespace tessaro {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

namespace {

// The reading of textToIntStrict for a `bits`-wide integer (32 or 64): the
// value as a two's complement pattern in the low `bits` bits.
std::optional<std::uint64_t> readInteger(std::string_view s, unsigned bits) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == s.size()) return std::nullopt;  // empty or a lone sign / prefix

  const std::uint64_t mask = bits >= 64 ? ~0ull : (1ull << bits) - 1;
  std::uint64_t v = 0;
  if (hex) {
    for (; i < s.size(); ++i) {
      const int d = hexDigit(s[i]);
      if (d < 0 || v > mask >> 4) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(d);
    }
  } else {
    const std::uint64_t limit = (1ull << (bits - 1)) - (negative ? 0 : 1);
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      const unsigned d = static_cast<unsigned>(s[i] - '0');
      if (v > (limit - d) / 10) return std::nullopt;
      v = v * 10 + d;
    }
  }
  if (negative) v = 0u - v;
  return v & mask;
}

}  // namespace

std::optional<std::int32_t> textToIntStrict(std::string_view s) {
  const auto v = readInteger(s, 32);
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
}

std::optional<std::int64_t> textToInt64Strict(std::string_view s) {
  const auto v = readInteger(s, 64);
  if (!v) return std::nullopt;
  return static_cast<std::int64_t>(*v);
}

std::int32_t Text_To_Int(std::string_view text, std::int32_t fallback) {
  return textToIntStrict(text).value_or(fallback);
}

bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::string_view trimView(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

std::string toUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b) {
  return a.size() == b.size() && toUpperAscii(a) == toUpperAscii(b);
}

}  // namespace tessaro
