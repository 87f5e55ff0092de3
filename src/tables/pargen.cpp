// One loader, validator and saver over the settings tables of pargen_types.cpp.
#include "tables/pargen.hpp"

#include "common/text.hpp"
#include "common/xml_file.hpp"

namespace tessaro {

// Types without a device kind pass 0 here, so Any and Kind0 hold for them while Kind1 and NotKind0
// do not.
bool kindRuleHolds(KindRule rule, int deviceKind) {
  switch (rule) {
    case KindRule::Any: return true;
    case KindRule::Kind0: return deviceKind == 0;
    case KindRule::Kind1: return deviceKind == 1;
    case KindRule::NotKind0: return deviceKind != 0;
  }
  // Reached only for a value outside the four enumerators, which is then treated like Any.
  return true;
}

// A non-negative text index takes priority over the fixed text. fixedRange and the CobId checks
// leave text at -1, so resolve returns their fixed strings.
std::string ParGenMessage::resolve(const TextTable& texts) const { return text >= 0 ? texts[text] : fixed; }

const ParGenSetting* ParGenSchema::setting(std::string_view element) const {
  for (const auto& s : settings)
    if (s.element == element) return &s;
  return nullptr;
}

// An empty name returns nothing, so constants, which all have an empty control, are never matched
// by control.
const ParGenSetting* ParGenSchema::settingByControl(std::string_view control) const {
  if (control.empty()) return nullptr;
  for (const auto& s : settings)
    if (s.control == control) return &s;
  return nullptr;
}

// Skips settings without a group, such as constants. Example: J1939 settings followed by Modbus
// Slave settings give GB_J1939 then GB_Modbus_Slave, however often each name repeats. A name
// missing from the group catalogue still gets a box, captioned with its own name and no text
// entry.
std::vector<ParGenGroup> ParGenSchema::groups() const {
  std::vector<ParGenGroup> out;
  for (const auto& s : settings) {
    if (s.group.empty()) continue;
    bool seen = false;
    for (const auto& g : out) seen = seen || g.name == s.group;
    if (seen) continue;
    if (const ParGenGroup* g = parGenGroup(s.group))
      out.push_back(*g);
    else
      out.push_back({s.group, s.group, -1});
  }
  return out;
}

// For one address block this gives the twelve byte edits (IP 1..4, mask 1..4, gateway 1..4) in
// setting order, because only addAddressBlock sets addressByte.
std::vector<std::string> ParGenSchema::addressChain() const {
  std::vector<std::string> out;
  for (const auto& s : settings)
    if (s.addressByte) out.push_back(s.control);
  return out;
}

namespace {
// This is a function-local static, so schema_ is never null. A type without a schema gets no
// settings, no checks and no device kind, and every lookup misses.
const ParGenSchema& emptySchema() {
  static const ParGenSchema none;
  return none;
}
}  // namespace

ParGenSettings::ParGenSettings(ProductType type) : type_(type) {
  const ParGenSchema* s = parGenSchema(type);
  schema_ = s ? s : &emptySchema();
  // Fills values_ so that it is parallel to schema_->settings before any load.
  setDefaults();
}

// Every index-based access assumes values_ matches the settings one to one, in table order.
void ParGenSettings::setDefaults() {
  values_.clear();
  for (const auto& s : schema_->settings) values_.push_back(s.defaultValue);
}

std::string ParGenSettings::normalised(const ParGenSetting& s, const std::string& text) const {
  switch (s.kind) {
    // The input is ignored, so neither the file nor setValue can change a constant.
    case SettingKind::Constant: return s.defaultValue;
    // Only the exact text "1" ticks the flag; " 1" or "true" become "0".
    case SettingKind::Flag: return text == "1" ? "1" : "0";
    case SettingKind::Index: {
      // A position the list does not have shows, and saves, the default item.
      const int fallback = Text_To_Int(s.defaultValue, 0);
      const int v = Text_To_Int(text, fallback);
      // Example: with a default of "5" and nine baud items, "12" and "-2" both give "5", and "3"
      // gives "3". An empty item list sets no upper bound.
      if (v < 0 || (!s.items.empty() && v >= static_cast<int>(s.items.size()))) return s.defaultValue;
      return std::to_string(v);
    }
    // The text is kept as typed; range checks happen only in Controllo_Dati.
    case SettingKind::Number: return text;
  }
  return text;
}

ParGenSettings::LoadResult ParGenSettings::load(const std::filesystem::path& file) {
  // Defaults go in first so that every early return leaves a complete set of values.
  setDefaults();
  XmlFile f = loadXmlFile(file, XmlTexts::Exact, XmlLayout::Settings);
  // A missing file is not an error: the result is ok, has no message and holds all defaults.
  if (f.status == XmlFile::Status::Missing) return {};
  if (!f.ok()) return {false, "The file " + displayPath(file) + " cannot be read: " + f.error};
  loadFrom(f.root());
  return {true, readingNote(file, f, "the settings show what could be read of it")};
}

// An absent element keeps its default. Present text is normalised, so a bad index or flag never
// reaches values_. Constants are never read from the file.
void ParGenSettings::loadFrom(pugi::xml_node root) {
  setDefaults();
  if (root.type() != pugi::node_element) return;
  for (std::size_t i = 0; i < schema_->settings.size(); ++i) {
    const ParGenSetting& s = schema_->settings[i];
    if (s.kind == SettingKind::Constant) continue;
    auto text = childText(root, s.element.c_str());
    if (!text) continue;
    values_[i] = normalised(s, *text);
  }
}

const std::string& ParGenSettings::value(std::string_view element) const {
  // A static empty string keeps the returned reference valid when the element is unknown.
  static const std::string none;
  for (std::size_t i = 0; i < schema_->settings.size(); ++i)
    if (schema_->settings[i].element == element) return values_[i];
  return none;
}

void ParGenSettings::setValue(std::string_view element, const std::string& text) {
  for (std::size_t i = 0; i < schema_->settings.size(); ++i) {
    const ParGenSetting& s = schema_->settings[i];
    if (s.element == element) {
      values_[i] = normalised(s, text);
      return;
    }
  }
}

// Gives -1 when the value is empty or not a number, for example for an element the type does not
// store.
int ParGenSettings::index(std::string_view element) const { return Text_To_Int(value(element), -1); }

bool ParGenSettings::ticked(std::string_view element) const { return value(element) == "1"; }

int ParGenSettings::deviceKind() const { return schema_->hasDeviceKind ? index("Device_Type") : 0; }

bool ParGenSettings::isShown(const ParGenSetting& s) const { return kindRuleHolds(s.shownFor, deviceKind()); }

// Every listed flag must be ticked and then the kind rule must hold; an empty whenTicked leaves
// only the kind rule.
bool ParGenSettings::conditionHolds(const ParGenCheck& c) const {
  for (const auto& f : c.whenTicked)
    if (!ticked(f)) return false;
  return kindRuleHolds(c.whenKind, deviceKind());
}

std::optional<ParGenMessage> ParGenSettings::failure(const ParGenCheck& c) const {
  // -1 covers missing or unreadable text, so a Range check with a minimum of 0 fails on it.
  const long long v = Text_To_Int(value(c.element), -1);
  switch (c.kind) {
    case CheckKind::Range:
      if (v < c.min || v > c.max) return c.message;
      break;
    case CheckKind::NotEqual:
      if (v == c.min) return c.message;
      break;
    case CheckKind::CobId11:
      if (v < 0) return c.message;
      // Bits above 28 are masked off before the 11-bit bound is tested. For example, 3000 gives
      // message2, while 536870917 (0x20000005) masks to 5 and passes.
      if ((v & 0x1FFFFFFF) > 2047) return c.message2;
      break;
    case CheckKind::Differ:
      if (v == Text_To_Int(value(c.other), -1)) return c.message;
      break;
    case CheckKind::NoParityFor2Stop:
      // Fails only for two stop bits (index 1) combined with any parity other than NONE (index 0).
      if (index(c.element) == 1 && index(c.other) != 0) return c.message;
      break;
  }
  return std::nullopt;
}

// Checks run in schema order and stop at the first failure, so one message is shown at a time.
std::optional<ParGenError> ParGenSettings::Controllo_Dati(const TextTable& texts) const {
  for (const auto& c : schema_->checks) {
    if (!conditionHolds(c)) continue;
    if (auto m = failure(c)) return ParGenError{c.element, m->resolve(texts)};
  }
  return std::nullopt;
}

// Every setting is written in table order, constants included; an empty value gives an element
// with no text.
void ParGenSettings::buildDocument(pugi::xml_document& doc) const {
  pugi::xml_node root = startXmlDocument(doc, kParGenRoot, versionComment(type_));
  for (std::size_t i = 0; i < schema_->settings.size(); ++i) {
    pugi::xml_node n = root.append_child(schema_->settings[i].element.c_str());
    if (!values_[i].empty()) n.text().set(values_[i].c_str());
  }
}

// toXml and save both go through buildDocument, so the string and the file hold the same document.
std::string ParGenSettings::toXml() const {
  pugi::xml_document doc;
  buildDocument(doc);
  return serializeXml(doc);
}

IoResult ParGenSettings::save(const std::filesystem::path& file) const {
  pugi::xml_document doc;
  buildDocument(doc);
  return saveXmlFile(file, doc);
}

std::map<std::string, std::string> ParGenSettings::asMap() const {
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < schema_->settings.size(); ++i) out[schema_->settings[i].element] = values_[i];
  return out;
}

// The load result is dropped, so a missing or unreadable file still gives every element of the
// type with its default.
std::map<std::string, std::string> readParGenSettings(ProductType type, const std::filesystem::path& parGenFile) {
  ParGenSettings s(type);
  s.load(parGenFile);
  return s.asMap();
}

}  // namespace tessaro
