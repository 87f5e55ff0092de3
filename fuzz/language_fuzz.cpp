// Feeds arbitrary bytes to the language-file reader: the decoder, then the
// text table's line rules. Checked besides "no crash":
// - without a UTF-8 byte-order mark the decoded text is valid UTF-8 (a UTF-16
//   file or a Windows-1252 file is converted, never passed through);
// - the table keeps all its entries, and no entry holds a line break;
// - applying the same file twice gives the table applying it once gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/texts.hpp"

using namespace tessaro;

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int n = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (s.size() - i <= static_cast<std::size_t>(n)) return false;
    for (int k = 1; k <= n; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3F);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = decodeTextFile(bytes);
#ifndef _WIN32
  if (bytes.substr(0, 3) != "\xEF\xBB\xBF" && !validUtf8(text)) std::abort();
#endif

  TextTable once;
  once.applyLanguageText(text);
  if (once.count() != kTextCount) std::abort();
  for (int i = 0; i < kTextCount; ++i)
    if (once[i].find_first_of("\r\n") != std::string::npos) std::abort();

  TextTable twice = once;
  twice.applyLanguageText(text);
  for (int i = 0; i < kTextCount; ++i)
    if (twice[i] != once[i]) std::abort();

  // The undecoded bytes go through the line reader as well.
  TextTable raw;
  raw.applyLanguageText(bytes);
  if (raw.count() != kTextCount) std::abort();
  return 0;
}
