#pragma once
// The integer reader and the small text rules every table, dialog and the
// compiler share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Reads decimal, or hexadecimal after "$", "x", "X", "0x" or "0X", with
// leading spaces and one sign allowed. Hexadecimal is a 32-bit pattern
// (0xFFFFFFFF is -1). Anything else (a trailing blank included) is invalid.
std::optional<std::int32_t> textToIntStrict(std::string_view text);
// The same notation widened to 64 bits: decimal within the signed 64-bit
// range, up to 16 hexadecimal digits as a 64-bit pattern.
std::optional<std::int64_t> textToInt64Strict(std::string_view text);

// `Text_To_Int`: the strict reading, or `fallback` when the text is invalid.
std::int32_t Text_To_Int(std::string_view text, std::int32_t fallback);

// True when the text holds nothing but characters with codes 0..32.
bool isBlank(std::string_view text);

// Removes characters with codes 0..32 from both ends.
std::string_view trimView(std::string_view text);
std::string trim(std::string_view text);

// Upper case for ASCII letters only; other bytes (UTF-8 included) unchanged.
std::string toUpperAscii(std::string_view text);

// ASCII case-insensitive equality.
bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b);

// A value in double quotes for a message: whole when it is short, else its
// start and how long it was ("\"1234...\" (5000 characters)"), so that a
// message about a huge value stays a message.
std::string quotedForMessage(std::string_view text);

// The first character of `text` that an XML file cannot hold: a NUL byte or
// another control character but tab, line feed and carriage return, a byte
// that is not UTF-8, a UTF-16 surrogate, U+FFFE or U+FFFF. `at` is its byte
// index, `what` says which it is and why it cannot stand ("the control
// character 0x01, which XML does not allow").
struct CharacterProblem {
  std::size_t at = 0;
  std::string what;
};
std::optional<CharacterProblem> xmlCharacterProblem(std::string_view text);

}  // namespace tessaro
