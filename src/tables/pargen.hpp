#pragma once
// The communication settings of a project (ParGen.xml): which settings each
// product type stores, their defaults, their checks, and one loader,
// validator and saver over those tables. The settings dialog builds its
// group boxes and controls from the same records.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "common/atomic_file.hpp"
#include "shell/catalogue.hpp"
#include "shell/texts.hpp"

namespace tessaro {

inline constexpr const char* kParGenRoot = "Par_Gen";

// How a setting's value is held in the file.
enum class SettingKind {
  Index,     // 0-based position of the chosen drop-down item, in decimal
  Flag,      // "1" ticked, "0" not
  Number,    // edit text exactly as typed
  Constant,  // always the default; never read from the file
};

// Which device kinds (types 7 and 9) show a control.
enum class KindRule { Any, Kind0, Kind1, NotKind0 };
bool kindRuleHolds(KindRule rule, int deviceKind);

// A message: a text-table entry, or a fixed text outside the table.
struct ParGenMessage {
  int text = -1;
  std::string fixed;
  std::string resolve(const TextTable& texts) const;
};

struct ParGenSetting {
  std::string element;  // element name in ParGen.xml
  std::string control;  // object name of the edit, list or check box; empty: none
  SettingKind kind = SettingKind::Number;
  std::string defaultValue;  // index in decimal, "0"/"1", or the edit text

  // What the dialog shows.
  std::string group;               // object name of the group box
  std::string caption;             // label (edits, lists) or check-box text; empty: none
  int captionText = -1;            // text-table entry that replaces the caption
  std::string labelName;           // object name of the label
  bool continuesLine = false;      // sits on the line of the setting before it
  bool addressByte = false;        // part of the "." chain of address edits
  bool disabled = false;           // shown but not editable
  std::vector<std::string> items;  // drop-down items
  std::vector<int> itemTexts;      // text-table entries that replace the items
  KindRule shownFor = KindRule::Any;
};

// One validation test, run in the order of the product type's list.
enum class CheckKind {
  Range,             // Text_To_Int(value, -1) within [min, max]
  NotEqual,          // Text_To_Int(value, -1) differs from min
  CobId11,           // a valid number (else `message`) whose bits 0..28 are at most 2047 (else `message2`)
  Differ,            // value differs from the value of `other`
  NoParityFor2Stop,  // index 1 (two stop bits) only when `other` (parity) is index 0
};

struct ParGenCheck {
  std::string element;
  CheckKind kind = CheckKind::Range;
  long long min = 0, max = 0;
  ParGenMessage message;
  ParGenMessage message2;
  std::string other;
  std::vector<std::string> whenTicked;  // every flag listed must be ticked
  KindRule whenKind = KindRule::Any;
};

struct ParGenGroup {
  std::string name;     // "GB_J1939"
  std::string caption;  // " J1939 "
  int captionText = -1;
};

struct ParGenSchema {
  ProductType type = 5;
  std::vector<ParGenSetting> settings;  // file order
  std::vector<ParGenCheck> checks;      // validation order
  bool hasDeviceKind = false;           // types 7 and 9: Device_Type drives the layout

  const ParGenSetting* setting(std::string_view element) const;
  const ParGenSetting* settingByControl(std::string_view control) const;
  // Group boxes in the order they are stacked (first appearance in the settings).
  std::vector<ParGenGroup> groups() const;
  // Controls of the "." chain, in order.
  std::vector<std::string> addressChain() const;
};

// The settings of a product type; nullptr for a type outside the catalogue.
const ParGenSchema* parGenSchema(ProductType type);
// Caption and text of a group box by object name.
const ParGenGroup* parGenGroup(std::string_view name);

struct ParGenError {
  std::string element;  // the setting whose check failed
  std::string message;  // the whole text to show
};

// The settings of one product type as the user left them.
class ParGenSettings {
 public:
  explicit ParGenSettings(ProductType type);

  ProductType type() const { return type_; }
  const ParGenSchema& schema() const { return *schema_; }

  // Every setting back to its default.
  void setDefaults();
  // Loads the file; a missing, unreadable or malformed file, a document
  // whose first node is not an element, and missing elements give defaults.
  // Not ok (with a message naming the file) when the file exists but could
  // not be read as XML; ok with a message when the settings element sits
  // behind a declaration or comment, where it is not read but a save would
  // replace it.
  struct LoadResult {
    bool ok = true;
    std::string message;
  };
  LoadResult load(const std::filesystem::path& file);
  void loadFrom(pugi::xml_node root);

  // Text of a setting; empty for an element the type does not store.
  const std::string& value(std::string_view element) const;
  // Sets a setting; constants keep their value and unknown elements are ignored.
  void setValue(std::string_view element, const std::string& text);
  int index(std::string_view element) const;    // Index settings
  bool ticked(std::string_view element) const;  // Flag settings
  // Types 7 and 9: the chosen device kind; 0 otherwise.
  int deviceKind() const;

  // Whether the dialog shows the control of `s` for the current device kind.
  bool isShown(const ParGenSetting& s) const;

  // `Controllo_Dati`: the first failed check, or nothing when all pass.
  std::optional<ParGenError> Controllo_Dati(const TextTable& texts) const;

  // Root, version comment, one element per setting in table order.
  void buildDocument(pugi::xml_document& doc) const;
  std::string toXml() const;
  IoResult save(const std::filesystem::path& file) const;

  // element -> text, every setting of the type.
  std::map<std::string, std::string> asMap() const;

 private:
  std::string normalised(const ParGenSetting& s, const std::string& text) const;
  bool conditionHolds(const ParGenCheck& c) const;
  std::optional<ParGenMessage> failure(const ParGenCheck& c) const;

  ProductType type_;
  const ParGenSchema* schema_;
  std::vector<std::string> values_;  // parallel to schema_->settings
};

// A project's settings as element -> text, with the dialog's defaults applied
// (the values the settings dialog would show and save).
std::map<std::string, std::string> readParGenSettings(ProductType type, const std::filesystem::path& parGenFile);

}  // namespace tessaro
