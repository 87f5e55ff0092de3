/*
 * Checks EDS text for form and consistency and returns the problems found, each tied to the line
 * it concerns, or 0 for the whole file. Checker parses the text in its constructor into sections
 * found by upper-case name, with keys stored in lower case, and reports unreadable lines during
 * parsing. run then checks the object lists, each object section, DeviceInfo and the PDO mappings
 * in that order. It stable-sorts the problems by line, so whole-file problems lead and problems on
 * one line keep their order. run moves the list out, so checkEds builds a fresh Checker for each
 * call.
 */
#include "descriptors/eds_check.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "common/text.hpp"

namespace tessaro {

namespace {

// A key's trimmed value, with the line it came from for messages.
struct Key {
  std::string value;
  int line = 0;
};

struct Section {
  std::string name;  // as written
  int line = 0;
  std::map<std::string, Key> keys;  // by lower-case key
  // Takes the key in lower case, as keys are stored, e.g. find("datatype").
  const Key* find(const char* key) const {
    const auto it = keys.find(key);
    return it == keys.end() ? nullptr : &it->second;
  }
};

std::string lower(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

std::string upper(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return o;
}

// Trims spaces and tabs only.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// An EDS number: decimal, "0x" hexadecimal, or octal with a leading 0.
std::optional<std::uint64_t> number(std::string_view s) {
  s = trimmed(s);
  if (s.empty()) return std::nullopt;
  int base = 10;
  // Needs a digit after 0x; a bare "0x" falls to the octal branch and fails on the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '0') {
    base = 8;
    s.remove_prefix(1);
  }
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    // Letters are read for every base and then refused by the d >= base test, so "1A" without 0x
    // is not a number.
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    if (d >= base) return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // Stops once the value passes max/16, so the next multiplication by at most 16 cannot
    // overflow; such values are refused rather than wrapped.
    if (v > 0xFFFFFFFFFFFFFFFFull / 16) return std::nullopt;
  }
  return v;
}

// "1A00" (object) or "1A00sub3" (sub-index, hexadecimal).
struct ObjectName {
  unsigned index = 0;
  std::optional<unsigned> sub;
};
// Needs four hex digits, then optionally "sub" in any case with one to four hex digits up to 0xFF.
// So "1A00SUB10" is 0x1A00 sub 0x10, while FileInfo fails on its second character.
std::optional<ObjectName> objectName(std::string_view name) {
  auto hexOf = [](std::string_view h) -> std::optional<unsigned> {
    if (h.empty() || h.size() > 4) return std::nullopt;
    unsigned v = 0;
    for (char c : h) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
      // toupper turns a to f into A to F before the letter arithmetic.
      v = v * 16 +
          static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return v;
  };
  if (name.size() < 4) return std::nullopt;
  const auto index = hexOf(name.substr(0, 4));
  if (!index) return std::nullopt;
  ObjectName o{*index, std::nullopt};
  if (name.size() == 4) return o;
  if (lower(name.substr(4, 3)) != "sub") return std::nullopt;
  const auto sub = hexOf(name.substr(7));
  // A sub-index above 0xFF, e.g. in 1000sub100, makes the name not an object name.
  if (!sub || *sub > 0xFF) return std::nullopt;
  o.sub = *sub;
  return o;
}

std::string hex4(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v);
  return b;
}

// Bits of the basic data types whose size is fixed; 0 for others.
unsigned bitsOf(unsigned dataType) {
  // A table of sizes: equal sizes stand side by side.
  // NOLINTBEGIN(bugprone-branch-clone)
  switch (dataType) {
    case 0x0001: return 1;   // BOOLEAN
    case 0x0002: return 8;   // INTEGER8
    case 0x0003: return 16;  // INTEGER16
    case 0x0004: return 32;  // INTEGER32
    case 0x0005: return 8;   // UNSIGNED8
    case 0x0006: return 16;  // UNSIGNED16
    case 0x0007: return 32;  // UNSIGNED32
    case 0x0008: return 32;  // REAL32
    case 0x0010: return 24;  // INTEGER24
    case 0x0011: return 64;  // REAL64
    case 0x0012: return 40;
    case 0x0013: return 48;
    case 0x0014: return 56;
    case 0x0015: return 64;  // INTEGER64
    case 0x0016: return 24;  // UNSIGNED24
    case 0x0018: return 40;
    case 0x0019: return 48;
    case 0x001A: return 56;
    case 0x001B: return 64;  // UNSIGNED64
    default: return 0;
  }
  // NOLINTEND(bugprone-branch-clone)
}
// The unsigned types among those bitsOf sizes; only these get their limits and default checked
// against a range.
bool isUnsigned(unsigned dataType) {
  return dataType == 0x0005 || dataType == 0x0006 || dataType == 0x0007 || dataType == 0x0016 ||
         (dataType >= 0x0018 && dataType <= 0x001B);
}

// Holds the parsed sections and the problem list; every check reads sections through section() and
// reports through add().
class Checker {
 public:
  explicit Checker(std::string_view text) { parse(text); }

  std::vector<EdsProblem> run() {
    // The no-sections problem is added only when parsing reported nothing either, e.g. for a file
    // of only comments and blank lines.
    if (sections_.empty() && problems_.empty()) add(0, "the file has no sections");
    for (const char* required : {"FileInfo", "DeviceInfo", "MandatoryObjects"})
      if (!section(required)) add(0, std::string("the section [") + required + "] is missing");
    checkObjectLists();
    checkObjects();
    checkDeviceInfo();
    checkMappings();
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const EdsProblem& a, const EdsProblem& b) { return a.line < b.line; });
    return std::move(problems_);
  }

 private:
  void add(int line, std::string message) { problems_.push_back({line, std::move(message)}); }

  // Case-insensitive: the name is upper-cased as the keys of byName_ are, so [deviceinfo] finds
  // DeviceInfo.
  const Section* section(const std::string& name) const {
    const auto it = byName_.find(upper(name));
    return it == byName_.end() ? nullptr : &sections_[it->second];
  }

  void parse(std::string_view text) {
    int lineNo = 0;
    Section* current = nullptr;
    while (!text.empty()) {
      ++lineNo;
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      // A last line without a newline takes the rest of the text and ends the loop.
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      // CR LF and LF endings are both accepted.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // A byte above 0x7E or a control character other than tab skips the whole line; a header
      // skipped this way opens nothing, so the entries below it land in the section before.
      if (std::any_of(line.begin(), line.end(),
                      [](char c) { return static_cast<unsigned char>(c) > 0x7E || (c < 0x20 && c != '\t'); })) {
        add(lineNo, "a character outside printable ASCII");
        continue;
      }
      const std::string_view t = trimmed(line);
      // Blank lines and lines starting with ';' after leading blanks are ignored.
      if (t.empty() || t.front() == ';') continue;
      if (t.front() == '[') {
        // "[]" fails the size test; current becomes null, so each entry under the bad line is
        // reported as outside any section.
        if (t.back() != ']' || t.size() < 3) {
          add(lineNo, "a section line that is not \"[name]\"");
          current = nullptr;
          continue;
        }
        const std::string name(trimmed(t.substr(1, t.size() - 2)));
        // A repeated name is parsed into duplicate_, which the next duplicate overwrites, so its
        // lines are still checked for form but never reach the later checks.
        if (byName_.count(upper(name))) {
          add(lineNo, "the section [" + name + "] appears a second time (first at line " +
                          std::to_string(sections_[byName_[upper(name)]].line) + ")");
          duplicate_ = {name, lineNo, {}};  // its entries are read but not used
          current = &duplicate_;
          continue;
        }
        // byName_ keeps indices rather than pointers because push_back may move sections_; current
        // is re-pointed at the new last element right after.
        byName_[upper(name)] = sections_.size();
        sections_.push_back({name, lineNo, {}});
        current = &sections_.back();
        continue;
      }
      const std::size_t eq = t.find('=');
      // eq == 0 refuses a line such as "=5" that has no key.
      if (eq == std::string_view::npos || eq == 0) {
        add(lineNo, "a line that is neither a section, a key=value entry nor a comment");
        continue;
      }
      if (!current) {
        add(lineNo, "an entry outside any section");
        continue;
      }
      const std::string key = lower(trimmed(t.substr(0, eq)));
      // A repeated key, compared case-insensitively, is reported and the first value kept.
      if (current->keys.count(key)) {
        add(lineNo, "the key " + std::string(trimmed(t.substr(0, eq))) + " appears twice in [" + current->name + "]");
        continue;
      }
      current->keys[key] = {std::string(trimmed(t.substr(eq + 1))), lineNo};
    }
  }

  void checkObjectLists() {
    // listed gathers indices across all three lists, so a duplicate between lists is caught and
    // later tests can ask whether an object is listed anywhere.
    std::set<unsigned> listed;
    for (const char* listName : {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"}) {
      const Section* s = section(listName);
      if (!s) continue;
      const Key* count = s->find("supportedobjects");
      if (!count) {
        add(s->line, std::string("[") + listName + "] has no SupportedObjects");
        continue;
      }
      const auto n = number(count->value);
      // A count above 0xFFFF is refused, which bounds the loop below.
      if (!n || *n > 0xFFFF) {
        add(count->line, "SupportedObjects is not a number");
        continue;
      }
      for (const auto& [key, value] : s->keys) {
        if (key == "supportedobjects") continue;
        const auto k = number(key);
        // With SupportedObjects=3, an entry 4=0x1005 is reported here.
        if (!k || *k < 1 || *k > *n)
          add(value.line, "the entry " + key + " of [" + listName + "] is outside 1 to SupportedObjects (" +
                              std::to_string(*n) + ")");
      }
      // Each number from 1 to the count is looked up by its plain decimal text.
      for (std::uint64_t k = 1; k <= *n; ++k) {
        const Key* entry = s->find(std::to_string(k).c_str());
        if (!entry) {
          add(count->line,
              "[" + std::string(listName) + "] has no entry " + std::to_string(k) + " of its " + std::to_string(*n));
          continue;
        }
        const auto index = number(entry->value);
        if (!index || *index > 0xFFFF) {
          add(entry->line, quotedForMessage(entry->value) + " is not an object index");
          continue;
        }
        const unsigned i = static_cast<unsigned>(*index);
        if (!listed.insert(i).second) add(entry->line, "the object 0x" + hex4(i) + " is listed twice");
        if (!section(hex4(i)))
          add(entry->line, "the object 0x" + hex4(i) + " is listed but has no section [" + hex4(i) + "]");
        // Indices 0x2000 to 0x5FFF belong only in ManufacturerObjects, and every other index only
        // in the other two lists.
        const bool manufacturer = i >= 0x2000 && i <= 0x5FFF;
        if (std::string(listName) == "ManufacturerObjects" ? !manufacturer : manufacturer)
          add(entry->line, "the object 0x" + hex4(i) + " does not belong in [" + listName + "]");
      }
    }
    // The mandatory objects may sit in any list; they are checked only when MandatoryObjects
    // exists, which gives the line to report.
    for (unsigned m : {0x1000u, 0x1001u, 0x1018u})
      if (const Section* s = section("MandatoryObjects"); s && !listed.count(m))
        add(s->line, "the mandatory object 0x" + hex4(m) + " is not listed");
    // Only object sections without a sub-index must be listed.
    for (const Section& s : sections_) {
      const auto o = objectName(s.name);
      if (o && !o->sub && !listed.count(o->index))
        add(s.line, "the object [" + s.name + "] is not named in any object list");
    }
  }

  // A missing DataType, a non-numeric one or one above 0xFFFF gives nothing, which callers treat
  // as unknown.
  std::optional<unsigned> dataTypeOf(const Section& s) const {
    const Key* k = s.find("datatype");
    if (!k) return std::nullopt;
    const auto v = number(k->value);
    if (!v || *v > 0xFFFF) return std::nullopt;
    return static_cast<unsigned>(*v);
  }

  // An entry that holds a value: ParameterName, DataType, AccessType,
  // PDOMapping, and values that fit the type.
  void checkVariable(const Section& s) {
    const Key* dt = s.find("datatype");
    const Key* access = s.find("accesstype");
    if (!dt) add(s.line, "[" + s.name + "] has no DataType");
    if (!access) add(s.line, "[" + s.name + "] has no AccessType");
    std::optional<unsigned> type;
    if (dt) {
      type = dataTypeOf(s);
      // Basic types 0x0001 to 0x001B always pass; 0x0020 to 0x025F pass only when the text has a
      // section of that number.
      const bool basic = type && *type >= 0x0001 && *type <= 0x001B;
      const bool defined = type && *type >= 0x0020 && *type <= 0x025F && section(hex4(*type));
      if (!basic && !defined) add(dt->line, "DataType " + dt->value + " is not a data type of the dictionary");
    }
    if (access) {
      // Compared in lower case, so RW and Const pass.
      static const std::set<std::string> allowed = {"ro", "wo", "rw", "rwr", "rww", "const"};
      if (!allowed.count(lower(access->value))) add(access->line, "AccessType " + access->value + " is not allowed");
    }
    // PDOMapping must be exactly the text 0 or 1, so "0x1" is refused.
    if (const Key* m = s.find("pdomapping"); m && m->value != "0" && m->value != "1")
      add(m->line, "PDOMapping " + m->value + " is neither 0 nor 1");
    // Range checks run only for known unsigned types; signed, real and defined types stop here.
    if (!type || !isUnsigned(*type)) return;
    const unsigned bits = bitsOf(*type);
    // The 64-bit case is kept apart because a shift by 64 is undefined; UNSIGNED8 gives 255 and
    // UNSIGNED24 0xFFFFFF.
    const std::uint64_t max = bits >= 64 ? ~0ull : (1ull << bits) - 1;
    std::optional<std::uint64_t> low, high;
    // Both limits are read before DefaultValue, so the default can be compared with them; a value
    // containing $NODEID is skipped because it depends on the node.
    for (const char* name : {"lowlimit", "highlimit", "defaultvalue"}) {
      const Key* k = s.find(name);
      if (!k || lower(k->value).find("$nodeid") != std::string::npos) continue;
      const auto v = number(k->value);
      if (!v) {
        add(k->line, quotedForMessage(k->value) + " is not a number");
        continue;
      }
      // "0x100" in an UNSIGNED8 entry exceeds 255 and is reported.
      if (*v > max) add(k->line, k->value + " does not fit the data type " + (dt ? dt->value : ""));
      if (std::string(name) == "lowlimit")
        low = v;
      else if (std::string(name) == "highlimit")
        high = v;
      else if ((low && *v < *low) || (high && *v > *high))
        add(k->line, "DefaultValue " + k->value + " is outside its limits");
    }
  }

  void checkObjects() {
    // Sub-index sections per object.
    std::map<unsigned, std::set<unsigned>> subs;
    for (const Section& s : sections_)
      if (const auto o = objectName(s.name); o && o->sub) subs[o->index].insert(*o->sub);
    for (const Section& s : sections_) {
      const auto o = objectName(s.name);
      if (!o) continue;
      if (!s.find("parametername")) add(s.line, "[" + s.name + "] has no ParameterName");
      const Key* ot = s.find("objecttype");
      std::optional<std::uint64_t> objectType = ot ? number(ot->value) : std::nullopt;
      if (!ot) {
        if (!o->sub) add(s.line, "[" + s.name + "] has no ObjectType");
        // A sub-index section without ObjectType goes on as a variable and is not reported.
        objectType = 0x7;  // a sub-index entry without it is a variable
      } else if (!objectType || (*objectType != 0x2 && *objectType != 0x5 && *objectType != 0x6 && *objectType != 0x7 &&
                                 *objectType != 0x8 && *objectType != 0x9)) {
        // An invalid code skips every later check of the section, the COB-ID check included.
        add(ot->line, "ObjectType " + ot->value + " is not allowed");
        continue;
      }
      if (*objectType == 0x8 || *objectType == 0x9) {
        if (o->sub) {
          add(ot->line, "the sub-index entry [" + s.name + "] cannot be an array or a record");
          continue;
        }
        const Key* sn = s.find("subnumber");
        const auto n = sn ? number(sn->value) : std::nullopt;
        if (!n) {
          add(s.line, "[" + s.name + "] has no valid SubNumber");
          continue;
        }
        const std::set<unsigned>& present = subs[o->index];
        // SubNumber counts the sub-index sections present: 1018 with sub0 to sub4 needs
        // SubNumber=5.
        if (present.size() != *n)
          add(sn->line, "SubNumber=" + sn->value + " but [" + s.name + "] has " + std::to_string(present.size()) +
                            " sub-index sections");
        if (!present.count(0))
          add(s.line, "[" + s.name + "] has no sub-index 0");
        else if (const Section* sub0 = section(s.name + "sub0")) {
          const Key* dv = sub0->find("defaultvalue");
          const auto v = dv ? number(dv->value) : std::nullopt;
          // sub0's DefaultValue may not exceed the highest sub-index present: with subs up to 4, a
          // value of 4 passes and 5 is reported.
          if (v && present.size() > 0 && *v > *std::prev(present.end()))
            add(dv->line, "sub-index 0 says " + dv->value + " but the highest sub-index is " +
                              std::to_string(*std::prev(present.end())));
        }
      } else if (*objectType == 0x7 || (o->sub && *objectType != 0x2)) {
        // An object written as a plain variable must not also have sub-index sections.
        if (!o->sub && !subs[o->index].empty()) add(s.line, "the variable [" + s.name + "] has sub-index sections");
        checkVariable(s);
      }
      checkCobId(s, *o);
    }
  }

  void checkCobId(const Section& s, const ObjectName& o) {
    // An empty sub compares false with 1u and as less than 1u, so object sections themselves can
    // match only the single-object case.
    const bool pdoCobId =
        o.sub == 1u && ((o.index >= 0x1400 && o.index <= 0x15FF) || (o.index >= 0x1800 && o.index <= 0x19FF));
    const bool sdoCobId = o.sub >= 1u && o.sub <= 2u && o.index >= 0x1200 && o.index <= 0x12FF;
    const bool single = !o.sub && (o.index == 0x1005 || o.index == 0x1012 || o.index == 0x1014);
    if (!pdoCobId && !sdoCobId && !single) return;
    const Key* dv = s.find("defaultvalue");
    // A default containing $NODEID depends on the node and is not checked.
    if (!dv || lower(dv->value).find("$nodeid") != std::string::npos) return;
    const auto v = number(dv->value);
    if (!v || *v > 0xFFFFFFFF) return;  // reported with the value
    // With bit 29 set the identifier is a 29-bit one and passes; otherwise bits 11 to 28 must be
    // clear. 0x40000181 and 0x80000080 pass, 0x00000800 fails, and bits 30 and 31 are ignored.
    const bool extended = (*v >> 29) & 1;
    if (!extended && (*v & 0x1FFFF800) != 0)
      add(dv->line, "the COB-ID in " + dv->value + " is outside 0 to 0x7FF (11-bit identifier)");
  }

  void checkDeviceInfo() {
    const Section* d = section("DeviceInfo");
    if (!d) return;
    // Counts the sections present for each index in a range, looked up through hex4.
    auto count = [&](unsigned from, unsigned to) {
      std::size_t n = 0;
      for (unsigned i = from; i <= to; ++i) n += section(hex4(i)) != nullptr;
      return n;
    };
    const std::pair<const char*, std::size_t> pdos[] = {{"nrofrxpdo", count(0x1400, 0x15FF)},
                                                        {"nroftxpdo", count(0x1800, 0x19FF)}};
    for (const auto& [key, present] : pdos) {
      const Key* k = d->find(key);
      if (!k) continue;
      const auto n = number(k->value);
      // A missing NrOfRXPDO or NrOfTXPDO is not reported; a present one must match, so two 14xx
      // sections need NrOfRXPDO=2.
      if (!n || *n != present)
        add(k->line, std::string(key == std::string("nrofrxpdo") ? "NrOfRXPDO=" : "NrOfTXPDO=") + k->value + " but " +
                         std::to_string(present) + " PDO communication objects are there");
    }
    for (const auto& [key, value] : d->keys)
      if (key.rfind("baudrate_", 0) == 0 && value.value != "0" && value.value != "1")
        add(value.line, "a BaudRate entry is neither 0 nor 1");
  }

  void checkMappings() {
    for (const Section& s : sections_) {
      const auto o = objectName(s.name);
      if (!o || o->sub) continue;
      const bool mapping = (o->index >= 0x1600 && o->index <= 0x17FF) || (o->index >= 0x1A00 && o->index <= 0x1BFF);
      if (!mapping) continue;
      // sub0's DefaultValue gives the number of entries; a mapping object without it is skipped.
      const Section* sub0 = section(s.name + "sub0");
      const Key* n = sub0 ? sub0->find("defaultvalue") : nullptr;
      const auto entries = n ? number(n->value) : std::nullopt;
      if (!entries) continue;
      std::uint64_t bits = 0;
      // At most 0x40 entries are visited, whatever sub0 says; entry sections are looked up with
      // the sub-index in hex, formatted into buf_.
      for (unsigned k = 1; k <= *entries && k <= 0x40; ++k) {
        const Section* e = section(s.name + "sub" + (std::snprintf(buf_, sizeof buf_, "%X", k), std::string(buf_)));
        if (!e) {
          add(n->line, "[" + s.name + "] maps " + n->value + " objects but has no sub-index " + std::to_string(k));
          continue;
        }
        const Key* dv = e->find("defaultvalue");
        const auto v = dv ? number(dv->value) : std::nullopt;
        if (!v) continue;
        // An entry packs index, sub-index and bit length: 0x60000108 maps [6000sub1] with 8 bits.
        const unsigned index = static_cast<unsigned>(*v >> 16), sub = (*v >> 8) & 0xFF, length = *v & 0xFF;
        // Bits are added before the target is looked up, so the total counts entries whose target
        // is missing too.
        bits += length;
        // Sub-index 0 of an object without a sub0 section means the object itself as a plain
        // variable; otherwise the sub-index section is meant.
        const std::string target =
            sub == 0 && section(hex4(index)) && !section(hex4(index) + "sub0")
                ? hex4(index)
                : hex4(index) + "sub" + (std::snprintf(buf_, sizeof buf_, "%X", sub), std::string(buf_));
        const Section* t = section(target);
        if (!t) {
          add(dv->line, dv->value + " maps [" + target + "], which is not there");
          continue;
        }
        const Key* pm = t->find("pdomapping");
        // The target must say PDOMapping=1, exactly that text.
        if (!pm || pm->value != "1") add(dv->line, dv->value + " maps [" + target + "], which is not PDO-mappable");
        // Length is compared only for types of fixed size; bitsOf gives 0 for the others, which
        // skips the test.
        if (const auto type = dataTypeOf(*t); type && bitsOf(*type) && bitsOf(*type) != length)
          add(dv->line, dv->value + " maps " + std::to_string(length) + " bits of [" + target + "], which has " +
                            std::to_string(bitsOf(*type)));
      }
      // Eight one-byte entries reach exactly 64 bits and pass.
      if (bits > 64) add(n->line, "[" + s.name + "] maps " + std::to_string(bits) + " bits; a PDO carries at most 64");
    }
  }

  std::vector<Section> sections_;
  // Scratch section for the entries of a repeated section.
  Section duplicate_;
  // Upper-case section name to its index in sections_.
  std::map<std::string, std::size_t> byName_;
  std::vector<EdsProblem> problems_;
  // Scratch for formatting sub-indices in hex; 8 chars hold any value up to 0xFF plus the
  // terminator.
  char buf_[8] = {};
};

}  // namespace

// Each call parses afresh, and the Checker ends with the call.
std::vector<EdsProblem> checkEds(std::string_view text) { return Checker(text).run(); }

std::string formatEdsProblems(const std::vector<EdsProblem>& problems) {
  std::string out;
  for (const EdsProblem& p : problems)
    out += (p.line > 0 ? "line " + std::to_string(p.line) + ": " : "") + p.message + "\n";
  return out;
}

}  // namespace tessaro
