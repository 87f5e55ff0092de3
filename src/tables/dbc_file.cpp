/*
 * Reads CAN database (DBC) text into DbcFile messages with their signals, comments, cycle times
 * and frame formats, and splits 29-bit identifiers into J1939 fields. readDbcFile loads the bytes
 * within a size limit. parseDbc refuses NUL bytes and passes the tokens to Parser, whose run reads
 * one statement after another. Its finish then fills in attribute defaults for messages that set
 * none. Any syntax or range problem throws ParseFailure, which parseDbc turns into the result's
 * error text. Statements the tables do not use are skipped up to their ";" or to the end of their
 * line.
 */
#include "tables/dbc_file.hpp"

#include "common/atomic_file.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace tessaro {

namespace {

// Passed to readExistingFile as the most bytes it may read: 16 MiB.
constexpr std::uintmax_t kMaxDbcBytes = 16u * 1024u * 1024u;
// Identifier of the pseudo-message that holds signals placed in no message.
constexpr std::uint32_t kIndependentSignals = 0xC0000000u;

struct Token {
  enum Kind { Word, Number, String, Punct } kind = Word;
  std::string text;
  // The line the token starts on, used in error messages. A quoted text spanning lines keeps its
  // first line.
  int line = 0;
};

// Thrown anywhere in tokenizing or parsing and caught only in parseDbc. A line of 0 means the
// error is not tied to a line.
struct ParseFailure {
  int line;
  std::string reason;
};

bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits the text into tokens; quoted strings may span lines ("\"" and "\\"
// escape inside them). A number is what strtod takes, with its sign.
std::vector<Token> tokenize(std::string_view text) {
  std::vector<Token> out;
  int line = 1;
  std::size_t i = 0;
  // Only '\n' advances the line count, so "\r\n" files count lines correctly.
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {  // a comment to the end of the line
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    Token t;
    t.line = line;
    if (c == '"') {
      t.kind = Token::String;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        const char d = text[i];
        if (d == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
          t.text += text[i + 1];
          i += 2;
          continue;
        }
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d == '\n') ++line;
        t.text += d;
        ++i;
      }
      if (!closed) throw ParseFailure{t.line, "a quoted text is not closed"};
    } else if (isWordStart(c)) {
      t.kind = Token::Word;
      while (i < text.size() && isWordChar(text[i])) t.text += text[i++];
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               ((c == '-' || c == '+' || c == '.') && i + 1 < text.size() &&
                (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '.'))) {
      // The token is one run of letters, digits, dots, and signs that follow an 'e' or 'E'. So
      // "-3.5e-2" is one token, while "0|8@1+" splits into the number 0, "|", 8, "@", 1 and "+".
      // Checking the token's value is left to number and integer.
      t.kind = Token::Number;
      std::size_t j = i + 1;
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '.' ||
                                 ((text[j] == '-' || text[j] == '+') && (text[j - 1] == 'e' || text[j - 1] == 'E'))))
        ++j;
      t.text.assign(text.substr(i, j - i));
      i = j;
    } else {
      // Every other character becomes a one-character Punct token. atPunct relies on this when it
      // looks only at text[0].
      t.kind = Token::Punct;
      t.text = std::string(1, c);
      ++i;
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Statement keywords whose statement ends with ";" and which the tables do
// not need: skipped whole.
const std::set<std::string>& skippedStatements() {
  static const std::set<std::string> k = {
      "VAL_TABLE_", "VAL_",   "BA_DEF_REL_",  "BA_REL_",          "BA_DEF_DEF_REL_", "SIG_GROUP_",    "SIG_VALTYPE_",
      "BO_TX_BU_",  "EV_",    "ENVVAR_DATA_", "SGTYPE_",          "SGTYPE_VAL_",     "SIG_TYPE_REF_", "CAT_DEF_",
      "CAT_",       "FILTER", "SG_MUL_VAL_",  "SIGTYPE_VALTYPE_", "BA_SGTYPE_",      "BA_DEF_SGTYPE_"};
  return k;
}

// Keywords that open a DBC section or statement: one of them must be the
// file's first word for it to be a database at all.
bool isDbcKeyword(const std::string& w) {
  return w == "VERSION" || w == "NS_" || w == "BS_" || w == "BU_" || w == "BO_" || w == "CM_" || w == "BA_DEF_" ||
         w == "BA_" || w == "BA_DEF_DEF_" || w == "VAL_TABLE_" || w == "VAL_" || w == "SG_" || w == "EV_" ||
         skippedStatements().count(w) != 0;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  DbcFile run() {
    if (t_.empty()) throw ParseFailure{0, "the file is empty: not a CAN database (DBC) file"};
    if (t_[0].kind != Token::Word || !isDbcKeyword(t_[0].text))
      throw ParseFailure{0, "not a CAN database (DBC) file: it does not begin with a DBC keyword"};
    while (i_ < t_.size()) statement();
    return finish();
  }

 private:
  const Token& peek(std::size_t ahead = 0) const {
    // Past the end, this returns an empty Punct token, so kind checks for Word or String fail
    // there instead of reading out of range.
    static const Token end{Token::Punct, "", 0};
    return i_ + ahead < t_.size() ? t_[i_ + ahead] : end;
  }
  int lastLine() const { return t_.empty() ? 0 : t_.back().line; }
  int here() const { return i_ < t_.size() ? t_[i_].line : lastLine(); }
  bool atPunct(char c) const { return i_ < t_.size() && t_[i_].kind == Token::Punct && t_[i_].text[0] == c; }
  const Token& next(const char* what) {
    // Running out of tokens is reported at the last token's line.
    if (i_ >= t_.size()) throw ParseFailure{lastLine(), std::string("the file ends where ") + what + " should stand"};
    return t_[i_++];
  }
  void expect(char c) {
    if (!atPunct(c))
      throw ParseFailure{here(), std::string("\"") + c + "\" expected" +
                                     (i_ < t_.size() ? ", found " + inQuotes(t_[i_].text) : std::string())};
    ++i_;
  }
  std::string word(const char* what) {
    const Token& t = next(what);
    if (t.kind != Token::Word) throw ParseFailure{t.line, std::string(what) + " expected, found " + inQuotes(t.text)};
    return t.text;
  }
  std::string string(const char* what) {
    const Token& t = next(what);
    if (t.kind != Token::String)
      throw ParseFailure{t.line, std::string(what) + " (a quoted text) expected, found " + inQuotes(t.text)};
    return t.text;
  }
  double number(const char* what) {
    const Token& t = next(what);
    if (t.kind == Token::Number) {
      char* end = nullptr;
      errno = 0;
      const double v = std::strtod(t.text.c_str(), &end);
      // The whole token must be consumed and the value must not overflow, otherwise the token is
      // refused.
      if (end && *end == '\0' && errno != ERANGE) return v;
    }
    throw ParseFailure{t.line, std::string(what) + " expected, found " + inQuotes(t.text)};
  }
  long long integer(const char* what, long long lo, long long hi) {
    const Token& t = next(what);
    long long v = 0;
    const char* b = t.text.data();
    const char* e = b + t.text.size();
    // A leading '+' is stripped because std::from_chars does not accept one. The token must then
    // parse completely and fall within [lo, hi].
    if (!t.text.empty() && *b == '+') ++b;
    const auto r = std::from_chars(b, e, v);
    if (t.kind != Token::Number || r.ec != std::errc() || r.ptr != e)
      throw ParseFailure{t.line, std::string(what) + " expected, found " + inQuotes(t.text)};
    if (v < lo || v > hi)
      throw ParseFailure{
          t.line, std::string(what) + " " + t.text + " is outside " + std::to_string(lo) + " to " + std::to_string(hi)};
    return v;
  }
  // Skips to the ";" that ends the statement begun at `line`.
  void skipStatement(int line) {
    while (i_ < t_.size() && !atPunct(';')) ++i_;
    if (i_ >= t_.size()) throw ParseFailure{line, "the statement has no closing \";\""};
    ++i_;
  }
  // Skips the rest of a statement that ends with its line (no ";").
  void skipLine(int line) {
    while (i_ < t_.size() && t_[i_].line == line) ++i_;
  }

  void statement() {
    const Token& t = next("a keyword");
    const int line = t.line;
    if (t.kind != Token::Word) throw ParseFailure{line, inQuotes(t.text) + " where a keyword should stand"};
    const std::string kw = t.text;
    if (kw == "VERSION") {
      string("the version");
    } else if (kw == "NS_") {
      // The list of new symbols: names on the lines below, up to the next section.
      expect(':');
      while (i_ < t_.size() && t_[i_].kind == Token::Word && t_[i_].text != "BS_" && t_[i_].text != "BU_") ++i_;
    } else if (kw == "BS_" || kw == "BU_") {
      // Bit timing and the nodes: nothing a frame table takes.
      expect(':');
      skipLine(line);
    } else if (kw == "BO_") {
      message(line);
    } else if (kw == "SG_") {
      signal(line);
    } else if (kw == "CM_") {
      comment(line);
    } else if (kw == "BA_DEF_") {
      attributeDefinition(line);
    } else if (kw == "BA_DEF_DEF_") {
      const std::string name = string("the attribute name");
      const Token& v = next("the default value");
      // A later default for the same attribute replaces an earlier one. The raw token is kept, and
      // finish reads it.
      defaults_[name] = v;
      expect(';');
    } else if (kw == "BA_") {
      attribute(line);
    } else if (skippedStatements().count(kw)) {
      skipStatement(line);
    } else {
      throw ParseFailure{line, "unknown keyword " + inQuotes(kw)};
    }
  }

  void message(int line) {
    DbcMessage m;
    m.line = line;
    m.rawId = static_cast<std::uint32_t>(integer("the message identifier", 0, 0xFFFFFFFFLL));
    m.name = word("the message name");
    expect(':');
    m.length = static_cast<int>(integer("the message length", 0, 1785));
    m.transmitter = word("the transmitting node");
    // The pseudo-message is neither stored nor checked for a duplicate identifier. Its signals are
    // parsed and then dropped.
    if (m.rawId == kIndependentSignals) {
      inIndependent_ = true;
      return;
    }
    inIndependent_ = false;
    // A second message with the same identifier stops the whole parse.
    if (!idsSeen_.insert(m.rawId).second)
      throw ParseFailure{line, "message " + m.name + ": its identifier " + std::to_string(m.rawId) +
                                   " is given to another message already"};
    messages_.push_back(std::move(m));
  }

  void signal(int line) {
    // Signals belong to the message read last, or to the pseudo-message while it is current.
    if (messages_.empty() && !inIndependent_) throw ParseFailure{line, "a signal (SG_) before any message (BO_)"};
    DbcSignal s;
    s.line = line;
    s.name = word("the signal name");
    if (peek().kind == Token::Word) s.multiplex = word("the multiplexer indicator");
    expect(':');
    s.startBit = static_cast<int>(integer("the start bit", 0, 14279));
    expect('|');
    s.length = static_cast<int>(integer("the signal length", 1, 14280));
    expect('@');
    // "@1+" arrives as a number "1" and "+", or "1+"-less forms like "@0-".
    const Token& order = next("the byte order");
    std::string rest = order.text;
    // The tokenizer delivers "@1+" as the number "1" and the punct "+", so the sign is read as a
    // separate token and joined on.
    if (rest.size() == 1 && (atPunct('+') || atPunct('-'))) rest += next("the sign").text;
    if (rest.size() != 2 || (rest[0] != '0' && rest[0] != '1') || (rest[1] != '+' && rest[1] != '-'))
      throw ParseFailure{order.line, "byte order and sign (\"@1+\", \"@0-\" ...) expected, found " + inQuotes(rest)};
    s.littleEndian = rest[0] == '1';
    s.isSigned = rest[1] == '-';
    expect('(');
    s.factor = number("the factor");
    expect(',');
    s.offset = number("the offset");
    expect(')');
    expect('[');
    s.minimum = number("the minimum");
    expect('|');
    s.maximum = number("the maximum");
    expect(']');
    s.unit = string("the unit");
    // Receivers: names separated by commas, to the end of the line.
    skipLine(line);
    if (inIndependent_) return;
    DbcMessage& m = messages_.back();
    // A message of length 0 counts as one byte here. Example: with length 8, a little-endian
    // signal at start bit 56 with length 16 covers bytes 7 and 8, and byte 8 is refused.
    if (!s.bytes().empty() && s.bytes().back() >= std::max(m.length, 1))
      throw ParseFailure{
          line, "signal " + s.name + " lies beyond the " + std::to_string(m.length) + " bytes of message " + m.name};
    m.signalList.push_back(std::move(s));
  }

  DbcMessage* messageById(std::uint32_t id) {
    for (DbcMessage& m : messages_)
      if (m.rawId == id) return &m;
    return nullptr;
  }

  // Comments on the database, a node or an environment variable are read and dropped. Comments on
  // a message or signal are kept only if the identifier belongs to a message already read. A
  // signal comment goes to every signal of that name in that message.
  void comment(int line) {
    if (peek().kind == Token::String) {  // a comment on the database
      next("the comment");
      expect(';');
      return;
    }
    const std::string on = word("BU_, BO_, SG_ or EV_");
    if (on == "BO_") {
      const auto id = static_cast<std::uint32_t>(integer("the message identifier", 0, 0xFFFFFFFFLL));
      const std::string text = string("the comment");
      if (DbcMessage* m = messageById(id)) m->comment = text;
    } else if (on == "SG_") {
      const auto id = static_cast<std::uint32_t>(integer("the message identifier", 0, 0xFFFFFFFFLL));
      const std::string name = word("the signal name");
      const std::string text = string("the comment");
      if (DbcMessage* m = messageById(id))
        for (DbcSignal& s : m->signalList)
          if (s.name == name) s.comment = text;
    } else if (on == "BU_" || on == "EV_") {
      word("the name");
      string("the comment");
    } else {
      throw ParseFailure{line, "a comment on " + inQuotes(on) + ": BU_, BO_, SG_ or EV_ expected"};
    }
    expect(';');
  }

  // For ENUM types, the quoted values are recorded in order so that enumText can turn an index
  // into text. Any other type is skipped to its ";".
  void attributeDefinition(int line) {
    if (peek().kind == Token::Word) word("the object kind");
    const std::string name = string("the attribute name");
    const std::string type = word("the attribute type");
    if (type == "ENUM") {
      std::vector<std::string> values;
      while (peek().kind == Token::String) {
        values.push_back(string("an enumeration value"));
        if (!atPunct(',')) break;
        ++i_;
      }
      enums_[name] = std::move(values);
      expect(';');
      return;
    }
    skipStatement(line);
  }

  // Only attributes on a message already read are applied. Attributes on signals, nodes,
  // environment variables or the database itself are parsed and dropped.
  void attribute(int line) {
    const std::string name = string("the attribute name");
    DbcMessage* target = nullptr;
    if (peek().kind == Token::Word) {
      const std::string on = word("the object kind");
      if (on == "BO_") {
        target = messageById(static_cast<std::uint32_t>(integer("the message identifier", 0, 0xFFFFFFFFLL)));
      } else if (on == "SG_") {
        integer("the message identifier", 0, 0xFFFFFFFFLL);
        word("the signal name");
      } else if (on == "BU_" || on == "EV_") {
        word("the name");
      } else {
        throw ParseFailure{line, "an attribute on " + inQuotes(on) + ": BU_, BO_, SG_ or EV_ expected"};
      }
    }
    const Token& value = next("the attribute value");
    expect(';');
    if (target) apply(*target, name, value);
  }

  void apply(DbcMessage& m, const std::string& name, const Token& value) {
    // A cycle time must be a number from 0 to 2147483647. It is truncated to an int, so 10.7
    // becomes 10.
    if (name == "GenMsgCycleTime") {
      if (value.kind != Token::Number) throw ParseFailure{value.line, "GenMsgCycleTime is not a number"};
      const double v = std::strtod(value.text.c_str(), nullptr);
      if (!(v >= 0 && v <= 2147483647.0))
        throw ParseFailure{value.line, "GenMsgCycleTime " + value.text + " is not a cycle time in ms"};
      m.cycleTime = static_cast<int>(v);
    } else if (name == "VFrameFormat") {
      m.frameFormat = enumText(name, value);
    }
  }

  // A quoted value is used as it is. A number picks that entry of the attribute's ENUM values:
  // with values "A","B", the value 1 gives "B". Anything else, an index out of range included,
  // keeps the token's text.
  std::string enumText(const std::string& name, const Token& value) const {
    if (value.kind == Token::String) return value.text;
    const auto e = enums_.find(name);
    const long long k = std::atoll(value.text.c_str());
    if (e != enums_.end() && k >= 0 && k < static_cast<long long>(e->second.size()))
      return e->second[static_cast<std::size_t>(k)];
    return value.text;
  }

  // Only messages without their own value take the BA_DEF_DEF_ default. A cycle time of 0, whether
  // given or taken from the default, leaves no cycle time. A default that is not a valid cycle
  // time makes the whole parse fail at the default's line.
  DbcFile finish() {
    for (DbcMessage& m : messages_) {
      if (!m.cycleTime) {
        const auto d = defaults_.find("GenMsgCycleTime");
        if (d != defaults_.end()) apply(m, d->first, d->second);
        if (m.cycleTime == 0) m.cycleTime.reset();  // 0: not sent cyclically
      }
      if (!m.frameFormat) {
        const auto d = defaults_.find("VFrameFormat");
        if (d != defaults_.end()) m.frameFormat = enumText(d->first, d->second);
      }
    }
    DbcFile f;
    f.messages = std::move(messages_);
    return f;
  }

  std::vector<Token> t_;
  std::size_t i_ = 0;
  std::vector<DbcMessage> messages_;
  std::set<std::uint32_t> idsSeen_;
  bool inIndependent_ = false;
  std::map<std::string, std::vector<std::string>> enums_;
  std::map<std::string, Token> defaults_;
};

}  // namespace

// Returns the distinct byte indices, in ascending order. Intel example: start bit 8 with length 16
// gives bytes 1 and 2.
std::vector<int> DbcSignal::bytes() const {
  std::set<int> out;
  if (littleEndian) {
    for (int b = startBit; b < startBit + length; ++b) out.insert(b / 8);
  } else {
    // Motorola: the start bit is the most significant; bits run down within a
    // byte, then on to the next byte's bit 7.
    int bit = startBit;
    for (int k = 0; k < length; ++k) {
      out.insert(bit / 8);
      // Motorola example: start bit 7 with length 12 runs through bits 7 down to 0, then 15 down
      // to 12, so bytes 0 and 1.
      bit = (bit % 8 == 0) ? bit + 15 : bit - 1;
    }
  }
  return {out.begin(), out.end()};
}

// If names repeat, the first message with the name is returned.
const DbcMessage* DbcFile::find(std::string_view name) const {
  for (const DbcMessage& m : messages)
    if (m.name == name) return &m;
  return nullptr;
}

DbcReadResult parseDbc(std::string_view text) {
  DbcReadResult r;
  if (text.find('\0') != std::string_view::npos) {
    r.error = "not a CAN database (DBC) file: it holds NUL bytes";
    return r;
  }
  try {
    r.file = Parser(tokenize(text)).run();
  } catch (const ParseFailure& f) {
    // Known lines are prefixed as "line N: ".
    r.error = f.line > 0 ? "line " + std::to_string(f.line) + ": " + f.reason : f.reason;
  }
  return r;
}

DbcReadResult readDbcFile(const std::filesystem::path& path) {
  DbcReadResult r;
  const ExistingFile f = readExistingFile(path, kMaxDbcBytes);
  if (f.status != ExistingFile::Status::Ok) {
    r.error =
        displayPath(path) + ": " + (f.status == ExistingFile::Status::Missing ? "the file does not exist" : f.error);
    return r;
  }
  r = parseDbc(f.bytes);
  // The path goes before parse errors as well as read errors. A missing file has its own message.
  if (!r.file) r.error = displayPath(path) + ": " + r.error;
  return r;
}

// Fields by bit position: priority 26-28, extended data page 25, data page 24, PDU format 16-23,
// PDU specific 8-15, source address 0-7. Example: 0x18FEF100 gives priority 6, both page bits 0,
// format 0xFE, specific 0xF1 and source 0x00.
J1939Id splitJ1939Id(std::uint32_t id29) {
  J1939Id j;
  j.priority = static_cast<int>((id29 >> 26) & 7u);
  j.extendedDataPage = static_cast<int>((id29 >> 25) & 1u);
  j.dataPage = static_cast<int>((id29 >> 24) & 1u);
  j.pduFormat = static_cast<int>((id29 >> 16) & 0xFFu);
  j.pduSpecific = static_cast<int>((id29 >> 8) & 0xFFu);
  j.sourceAddress = static_cast<int>(id29 & 0xFFu);
  return j;
}

// The checks run in order and the first one that fails is returned. An empty string means the
// message can be taken as a J1939 frame. A frame format is refused when it starts with
// "StandardCAN".
std::string j1939Refusal(const DbcMessage& m) {
  if (!m.extended()) return "a standard 11-bit identifier: not a J1939 frame";
  if (m.frameFormat && (m.frameFormat->rfind("StandardCAN", 0) == 0))
    return "its frame format is " + *m.frameFormat + ": not a J1939 frame";
  if (splitJ1939Id(m.id()).extendedDataPage != 0) return "the extended data page bit is set: not a J1939 frame";
  if (m.length < 1) return "no data bytes";
  return {};
}

}  // namespace tessaro
