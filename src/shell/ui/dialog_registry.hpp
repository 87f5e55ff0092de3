#pragma once
// What the main window opens without knowing the dialogs: each window by its
// name (a function that shows it modally and says whether it closed with OK,
// and its Set_Lang), and the actions other parts provide (update, EDS, GSD).
// The program's main() fills it; with nothing registered a button does nothing.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tessaro {

class DialogRegistry {
 public:
  using Show = std::function<bool()>;
  using SetLang = std::function<void()>;

  // A later registration under the same name replaces the earlier one.
  void add(const std::string& window, Show show, SetLang setLang = {});
  bool contains(const std::string& window) const;
  // Shows the window; false when it is not registered or was not confirmed.
  bool show(const std::string& window) const;
  // Set_Lang of the registered windows named in `order`, in that order; the
  // others keep the texts they took when they were created.
  void applyLanguage(const std::vector<std::string>& order) const;

  // The update flow after the checks of the main window; board 1 is the USB button.
  std::function<void(int board)> updateDevice;
  // The EDS writer, given the file the user chose.
  std::function<void(const std::filesystem::path& file)> writeEds;
  // The GSD writer, after the module check passed.
  std::function<void()> writeGsd;

 private:
  struct Entry {
    std::string window;
    Show show;
    SetLang setLang;
  };
  const Entry* find(const std::string& window) const;
  std::vector<Entry> entries_;
};

}  // namespace tessaro
