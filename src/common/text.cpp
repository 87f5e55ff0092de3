/*
 * Implements the shared text helpers: one strict integer reader behind both integer entry points,
 * ASCII trimming and case handling, and a UTF-8 decoder. readInteger yields an unsigned bit
 * pattern that each caller reinterprets as its signed type. utf8Sequence is the one decoder behind
 * both quotedForMessage and xmlCharacterProblem.
 */
#include "common/text.hpp"

#include <algorithm>
#include <cstdio>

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
  // A single $, x or X is a prefix on its own, so "x1F" reads as 31.
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == s.size()) return std::nullopt;  // empty or a lone sign / prefix

  // mask keeps the low `bits` bits; for 64 the shift would be undefined, hence the full mask.
  const std::uint64_t mask = bits >= 64 ? ~0ull : (1ull << bits) - 1;
  std::uint64_t v = 0;
  if (hex) {
    for (; i < s.size(); ++i) {
      const int d = hexDigit(s[i]);
      // Before each digit, v must fit in mask >> 4, so at most bits/4 significant digits are taken
      // (8 for 32 bits). Leading zeros cost nothing because v stays 0.
      if (d < 0 || v > mask >> 4) return std::nullopt;
      v = v * 16 + static_cast<unsigned>(d);
    }
  } else {
    // A decimal magnitude may reach 2^(bits-1) when negative and one less otherwise: for 32 bits,
    // -2147483648 and 2147483647.
    const std::uint64_t limit = (1ull << (bits - 1)) - (negative ? 0 : 1);
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      const unsigned d = static_cast<unsigned>(s[i] - '0');
      // Tests v*10+d <= limit without computing a value that could overflow.
      if (v > (limit - d) / 10) return std::nullopt;
      v = v * 10 + d;
    }
  }
  // Negation wraps modulo 2^64 and the mask then gives the two's complement pattern: "-1" becomes
  // 0xFFFFFFFF for 32 bits.
  if (negative) v = 0u - v;
  return v & mask;
}

}  // namespace

std::optional<std::int32_t> textToIntStrict(std::string_view s) {
  const auto v = readInteger(s, 32);
  if (!v) return std::nullopt;
  // The 32-bit pattern is reinterpreted as signed, so $FFFFFFFF yields -1.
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
  // An empty text counts as blank.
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
  // Sizes are compared first; uppercasing only ASCII never changes byte lengths.
  return a.size() == b.size() && toUpperAscii(a) == toUpperAscii(b);
}

namespace {

// Length of the UTF-8 sequence at `i` and its code point; 0 when the bytes
// there are not UTF-8 (overlong forms and values beyond U+10FFFF included).
std::size_t utf8Sequence(std::string_view s, std::size_t i, std::uint32_t& cp) {
  // The caller must ensure i < s.size().
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t n = 0;
  std::uint32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, cp = b0 & 0x1Fu, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0Fu, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  // Rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum 0x80.
  if (cp < min || cp > 0x10FFFF) return 0;
  return n;
}

std::string hexByte(unsigned char b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", b);
  return buf;
}

}  // namespace

std::string quotedForMessage(std::string_view text) {
  constexpr std::size_t kKeep = 40;  // characters shown of a long value
  std::size_t characters = 0, cut = 0;
  // Counts code points, taking each invalid byte as one character. It records the byte offset
  // where the 41st character starts as the cut.
  for (std::size_t i = 0; i < text.size(); ++characters) {
    if (characters == kKeep) cut = i;
    std::uint32_t cp = 0;
    const std::size_t n = utf8Sequence(text, i, cp);
    i += n == 0 ? 1 : n;
  }
  // A value a few characters over the limit is shown whole: cutting it would save nothing.
  if (characters <= kKeep + 20) return "\"" + std::string(text) + "\"";
  // A 61-character value shows its first 40 characters and the count 61; a value of 60 characters
  // is shown whole.
  return "\"" + std::string(text.substr(0, cut)) + "...\" (" + std::to_string(characters) + " characters)";
}

std::optional<CharacterProblem> xmlCharacterProblem(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x80) {  // the common case first
      ++i;
      continue;
    }
    if (b == 0) return CharacterProblem{i, "a NUL byte, which XML does not allow"};
    if (b < 0x20) {
      if (b == '\t' || b == '\n' || b == '\r') {
        ++i;
        continue;
      }
      return CharacterProblem{i, "the control character " + hexByte(b) + ", which XML does not allow"};
    }
    std::uint32_t cp = 0;
    const std::size_t n = utf8Sequence(text, i, cp);
    if (n == 0) return CharacterProblem{i, "the byte " + hexByte(b) + ", which is not UTF-8 text"};
    // utf8Sequence accepts surrogates, U+FFFE and U+FFFF as valid UTF-8, so they are refused here
    // separately.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) {
      char buf[16];
      // At least four hexadecimal digits, as in U+D800.
      std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
      return CharacterProblem{i, std::string("the character ") + buf + ", which XML does not allow"};
    }
    i += n;
  }
  return std::nullopt;
}

}  // namespace tessaro
