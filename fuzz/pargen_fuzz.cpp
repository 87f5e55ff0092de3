// Feeds arbitrary settings files to the settings loader of every product
// type. The first byte picks the product type (bits 0-6) and the input's
// meaning (bit 7): ParGen.xml, or the texts the user typed, setting after
// setting in file order (0x1F ends one; none holds a NUL). Checked besides
// "no crash":
// - every setting has a value that its kind allows (an index within its
//   list, a flag "0" or "1", a constant its default);
// - a failed check names a setting of the type and has a message;
// - what save writes, load reads back: the same values, and the same
//   document when saved again; the checks give the same answer (values
//   that hold what no XML file can excepted: a save that refuses says why);
// - readParGenSettings gives the values the loader gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "fuzz_files.hpp"
#include "project_input.hpp"
#include "tables/pargen.hpp"

using namespace tessaro;

namespace {

void checkValues(const ParGenSettings& s) {
  for (const ParGenSetting& setting : s.schema().settings) {
    const std::string& v = s.value(setting.element);
    switch (setting.kind) {
      case SettingKind::Constant:
        if (v != setting.defaultValue) std::abort();
        break;
      case SettingKind::Flag:
        if (v != "0" && v != "1") std::abort();
        break;
      case SettingKind::Index: {
        const auto i = textToIntStrict(v);
        if (v != setting.defaultValue &&
            (!i || *i < 0 || (!setting.items.empty() && *i >= static_cast<int>(setting.items.size()))))
          std::abort();
        break;
      }
      case SettingKind::Number: break;
    }
  }
}

void checkError(const ParGenSettings& s, const std::optional<ParGenError>& e) {
  if (!e) return;
  if (!s.schema().setting(e->element) || e->message.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const ProductType type = kProductTypes[(data[0] & 0x7F) % std::size(kProductTypes)];
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto path = fuzz::scratchFile("ParGen.xml", file);

  ParGenSettings loaded(type);
  (void)loaded.load(path);
  if (data[0] & 0x80) {
    std::size_t setting = 0;
    std::string text;
    for (std::size_t i = 0; i <= file.size() && setting < loaded.schema().settings.size(); ++i) {
      const char c = i < file.size() ? file[i] : '\x1F';
      if (c == '\x1F') {
        loaded.setValue(loaded.schema().settings[setting++].element, text);
        text.clear();
      } else if (c != '\0') {
        text += c;
      }
    }
  }
  // A value no XML file can hold (typed, or read leniently from a file that
  // is not well-formed) is not saved as it is: a save that refuses says why.
  bool unsavable = false;
  for (const ParGenSetting& setting : loaded.schema().settings)
    unsavable = unsavable || xmlCharacterProblem(loaded.value(setting.element));
  if (unsavable) {
    const IoResult written = loaded.save(fuzz::scratchFolder() / "saved.xml");
    if (!written && written.message.empty()) std::abort();
    return 0;
  }
  if ((data[0] & 0x80) && !loaded.save(path)) std::abort();
  checkValues(loaded);
  const auto error = loaded.Controllo_Dati(fuzz::texts());
  checkError(loaded, error);
  if (readParGenSettings(type, path) != loaded.asMap()) std::abort();

  const auto saved = fuzz::scratchFolder() / "saved.xml";
  if (!loaded.save(saved)) std::abort();
  ParGenSettings again(type);
  const auto result = again.load(saved);
  if (!result.ok) std::abort();
  if (again.asMap() != loaded.asMap()) std::abort();
  if (again.toXml() != loaded.toXml()) std::abort();
  const auto errorAgain = again.Controllo_Dati(fuzz::texts());
  if (error.has_value() != errorAgain.has_value()) std::abort();
  if (error && (error->element != errorAgain->element || error->message != errorAgain->message)) std::abort();
  return 0;
}
