/*
 * Keeps the named windows in a vector that is searched by name, one entry at a time, so entries
 * stay in registration order.
 */
#include "shell/ui/dialog_registry.hpp"

namespace tessaro {

// Replacing in place keeps the entry at its first position.
void DialogRegistry::add(const std::string& window, Show show, SetLang setLang) {
  for (auto& e : entries_) {
    if (e.window == window) {
      e.show = std::move(show);
      e.setLang = std::move(setLang);
      return;
    }
  }
  entries_.push_back({window, std::move(show), std::move(setLang)});
}

const DialogRegistry::Entry* DialogRegistry::find(const std::string& window) const {
  for (const auto& e : entries_)
    if (e.window == window) return &e;
  return nullptr;
}

bool DialogRegistry::contains(const std::string& window) const { return find(window) != nullptr; }

bool DialogRegistry::show(const std::string& window) const {
  const Entry* e = find(window);
  // An entry whose show function is empty counts as not shown.
  return e && e->show && e->show();
}

// Names missing from the registry, or registered without a Set_Lang, are skipped; a name listed
// twice is applied twice.
void DialogRegistry::applyLanguage(const std::vector<std::string>& order) const {
  for (const auto& name : order)
    if (const Entry* e = find(name); e && e->setLang) e->setLang();
}

}  // namespace tessaro
