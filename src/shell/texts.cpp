/*
 * Turns language files in several encodings into UTF-8 and overlays their STR entries on the
 * built-in English table. decodeTextFile picks the decoder from a byte order mark or, without one,
 * by platform. applyLanguageText then replaces entries by index and leaves unlisted ones
 * unchanged. Init_Lang is the entry point: it resets to English, then loads the chosen file or the
 * English one. languageFileText writes the table back in the same line format, and
 * seedLanguageFolder copies the shipped English file into the language folder once.
 */
#include "shell/texts.hpp"

#include "common/atomic_file.hpp"
#include "common/text.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tessaro {

namespace {

// Returned by operator[] for an index out of range, so the reference it hands out always refers to
// a live string.
const std::string kEmpty;
constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6 in UTF-8

// Encodes one code point in one to four bytes. For example, 0xE9 gives C3 A9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string fromUtf16(std::string_view b, bool bigEndian) {
  std::string out;
  auto unit = [&](std::size_t i) -> char16_t {
    auto hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
    auto lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
    return static_cast<char16_t>(hi << 8 | lo);
  };
  // An odd trailing byte is ignored.
  for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.size()) {
      char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Example: the pair D83D, DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both
        // units are consumed.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // A high surrogate followed by anything else becomes U+FFFD, and the following unit is
        // then decoded on its own. A lone low surrogate, or a high one with no room for a partner,
        // falls to the branch below.
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

bool isValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // All n continuation bytes after the lead byte must lie inside the string.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3F);
    }
    // Rejects overlong forms, surrogates and values above 0x10FFFF. For example, C0 80 decodes to
    // 0, which is below 0x80, so it is refused.
    if ((n == 1 && cp < 0x80) || (n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
        (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return true;
}

std::string fromWindows1252(std::string_view b) {
  static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::string out;
  for (char ch : b) {
    auto c = static_cast<unsigned char>(ch);
    // Bytes 0x80 to 0x9F go through the table; every other byte becomes the code point of the same
    // value.
    appendUtf8(out, c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c);
  }
  return out;
}

#ifdef _WIN32
std::string fromAnsiCodePage(std::string_view b) {
  if (b.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, b.data(), static_cast<int>(b.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, b.data(), static_cast<int>(b.size()), w.data(), n);
  // The wide string's bytes are passed as little-endian UTF-16 so that fromUtf16 does the
  // conversion to UTF-8.
  std::string bytes(reinterpret_cast<const char*>(w.data()), w.size() * 2);
  return fromUtf16(bytes, false);
}
#endif

// The decimal index field of a language line; -1 when it is not a number.
int parseIndexField(std::string_view field) {
  field = trimView(field);
  // More than nine digits is refused, so the value cannot overflow an int.
  if (field.empty() || field.size() > 9) return -1;
  int v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

std::string decodeTextFile(std::string_view b) {
  // After a UTF-8 mark the rest is taken as is, without checking. The two UTF-16 marks select the
  // byte order.
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") return std::string(b.substr(3));
  if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") return fromUtf16(b.substr(2), false);
  if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") return fromUtf16(b.substr(2), true);
#ifdef _WIN32
  // Without a mark, Windows reads the bytes in the system ANSI code page. Elsewhere, valid UTF-8
  // is kept and anything else is read as Windows-1252.
  return fromAnsiCodePage(b);
#else
  if (isValidUtf8(b)) return std::string(b);
  return fromWindows1252(b);
#endif
}

void TextTable::Load_Default_Lang() {
  texts_.assign(kEnglishTexts.begin(), kEnglishTexts.end());
  count_ = static_cast<int>(texts_.size());
}

const std::string& TextTable::operator[](int index) const {
  if (index < 0 || index >= static_cast<int>(texts_.size())) return kEmpty;
  return texts_[static_cast<std::size_t>(index)];
}

void TextTable::applyLanguageText(std::string_view text) {
  std::size_t pos = 0;
  // After a final line break pos equals text.size(), which gives one last empty line that is
  // skipped.
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trimView(text.substr(pos, end - pos));
    // CR LF ends one line, not two.
    pos = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);

    if (line.substr(0, 3) != "STR") continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The index field ends one character before "=": "STR12 = x" is index 12,
    // "STR12=x" is index 1.
    if (eq < 4) continue;
    const int index = parseIndexField(line.substr(3, eq - 4));
    // An index beyond the built-in table is ignored, so a language file can never grow the table.
    if (index < 0 || index >= count_) continue;

    std::string_view value = trimView(line.substr(eq + 1));
    if (value.empty()) continue;
    if (auto c = value.find("/#/"); c != std::string_view::npos) {
      value = trimView(value.substr(0, c));
      // Only a comment after "=": the entry keeps its text.
      if (value.empty()) continue;
    }
    // A leading pilcrow is dropped and the text ends at the next one, so "¶  Next ¶" keeps its
    // blanks, matching what languageFileText writes. The trims above run before this, so blanks
    // inside the pilcrows survive.
    if (value.substr(0, kPilcrow.size()) == kPilcrow) value.remove_prefix(kPilcrow.size());
    if (auto c = value.find(kPilcrow); c != std::string_view::npos) value = value.substr(0, c);
    texts_[static_cast<std::size_t>(index)] = std::string(value);
  }
}

// Returns false only when the file cannot be read. Entries the file lacks keep their current text.
bool TextTable::Load_Lang_File(const std::filesystem::path& path) {
  auto bytes = readFileBytes(path);
  if (!bytes) return false;
  applyLanguageText(decodeTextFile(*bytes));
  return true;
}

std::string TextTable::Init_Lang(const std::filesystem::path& folder, const std::string& language) {
  // Resetting first means entries missing from the file show English rather than text left from a
  // previously loaded language.
  Load_Default_Lang();
  std::error_code ec;
  const auto chosen = folder / (language + ".lng");
  if (!language.empty() && std::filesystem::is_regular_file(chosen, ec)) {
    Load_Lang_File(chosen);
    return language;
  }
  const auto english = folder / "English.lng";
  if (std::filesystem::is_regular_file(english, ec)) Load_Lang_File(english);
  // The returned name is the language in use, "English" here whether or not English.lng exists.
  // Without that file the built-in texts stay.
  return "English";
}

std::string formatText(std::string_view pattern, std::initializer_list<std::string> args) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    // Only %1 to %9 are placeholders. A number past the argument count, %0 and %% are copied as
    // written, and inserted text is not scanned again. For example, "%2-%1" with {"a","b"} gives
    // "b-a".
    if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < args.size()) {
        out += *(args.begin() + n);
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::string languageFileText(const TextTable& texts) {
  std::string out = "\xEF\xBB\xBF";
  out += "; English texts of the configurator, one entry per text: STR<index> = <text>.\r\n";
  out += "; Written from the program's own table; a text with blanks at either end stands between pilcrows.\r\n";
  for (int i = 0; i < texts.count(); ++i) {
    const std::string& t = texts[i];
    // A text that starts or ends with a blank or control byte is wrapped in pilcrows, so the
    // reader's trim cannot remove its edges.
    const bool padded =
        !t.empty() && (static_cast<unsigned char>(t.front()) <= 32 || static_cast<unsigned char>(t.back()) <= 32);
    out += "STR" + std::to_string(i) + " = ";
    out += padded ? std::string(kPilcrow) + t + std::string(kPilcrow) : t;
    out += "\r\n";
  }
  return out;
}

IoResult seedLanguageFolder(const std::filesystem::path& shippedFolder, const std::filesystem::path& languageFolder) {
  std::error_code ec;
  const auto target = languageFolder / kEnglishLanguageFile;
  const auto shipped = shippedFolder / kEnglishLanguageFile;
  // Copies only when the language folder has no English file yet and the shipped one exists.
  // Otherwise nothing is touched and an empty result is returned.
  if (std::filesystem::exists(target, ec) || !std::filesystem::is_regular_file(shipped, ec)) return {};
  if (std::filesystem::equivalent(shippedFolder, languageFolder, ec)) return {};
  const std::optional<std::string> bytes = readFileBytes(shipped);
  if (!bytes) return IoResult::failure("The file " + displayPath(shipped) + " cannot be read.");
  return writeFileAtomic(target, *bytes);
}

}  // namespace tessaro
