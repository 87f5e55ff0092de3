/*
 * Reads and writes the program's settings file as XML groups under one root element.
 * loadShellSettings starts from the ShellSettings defaults and overwrites a value only when its
 * group and element are present. It then collects the window places that pass range checks.
 * serializeShellSettings writes the same groups back in a fixed order, and Save_Setting hands that
 * text to an atomic write.
 */
#include "shell/settings_file.hpp"

#include "common/text.hpp"
#include "common/xml_file.hpp"

namespace tessaro {

namespace {

std::optional<std::string> groupValue(pugi::xml_node root, const char* group, const char* value) {
  pugi::xml_node g = root.child(group);
  // A missing group gives nullopt, so the caller's default applies, the same as for a missing
  // element.
  if (!g) return std::nullopt;
  return childText(g, value);
}

}  // namespace

ShellSettings loadShellSettings(const std::filesystem::path& file) {
  ShellSettings s;
  XmlFile f = loadXmlFile(file);
  if (!f.ok()) return s;
  const pugi::xml_node root = f.root();
  s.projectName = groupValue(root, "lastproj", "projectname").value_or("");
  s.ipAddress = groupValue(root, "lastipadd", "ipaddress").value_or(kDefaultIpAddress);
  s.language = groupValue(root, "lastlang", "language").value_or("English");
  // An absent element compares unequal to "1", so anything other than exactly "1" means off.
  s.internetEnabled = groupValue(root, "lastinternet", "enable_internet") == "1";
  s.checkAtStart = groupValue(root, "lastinternet", "enable_update") == "1";
  if (auto host = childText(root, "update_host")) s.updateHost = *host;
  // A place that does not read as a window on a desktop is left out.
  for (pugi::xml_node w : root.child("windows").children("window")) {
    const std::string name = w.attribute("name").as_string();
    WindowPlace p;
    int* fields[] = {&p.x, &p.y, &p.width, &p.height};
    const char* names[] = {"x", "y", "width", "height"};
    bool ok = !name.empty();
    for (int i = 0; i < 4 && ok; ++i) {
      const std::optional<std::int32_t> v = textToIntStrict(w.attribute(names[i]).as_string());
      // Each of the four values must parse strictly as an integer within plus or minus 100000. The
      // first failure ends the checks and drops the window.
      ok = v && *v >= -100000 && *v <= 100000;
      if (ok) *fields[i] = static_cast<int>(*v);
    }
    // A zero or negative size is dropped. A later window with the same name replaces an earlier
    // one.
    if (ok && p.width > 0 && p.height > 0) s.windowPlaces[name] = p;
  }
  return s;
}

std::string serializeShellSettings(const ShellSettings& s) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Conf_Settings");
  auto group = [&](const char* name) { return root.append_child(name); };
  auto value = [](pugi::xml_node g, const char* name, const std::string& text) {
    g.append_child(name).text().set(text.c_str());
  };
  value(group("lastproj"), "projectname", s.projectName);
  value(group("lastipadd"), "ipaddress", s.ipAddress);
  value(group("lastlang"), "language", s.language);
  pugi::xml_node internet = group("lastinternet");
  value(internet, "enable_internet", s.internetEnabled ? "1" : "0");
  value(internet, "enable_update", s.checkAtStart ? "1" : "0");
  // update_host goes directly under the root, not into a group, matching where loadShellSettings
  // reads it.
  if (s.updateHost) value(root, "update_host", *s.updateHost);
  if (!s.windowPlaces.empty()) {
    pugi::xml_node windows = root.append_child("windows");
    // The map yields windows sorted by name, so the written order does not depend on the order
    // they were placed.
    for (const auto& [name, p] : s.windowPlaces) {
      pugi::xml_node w = windows.append_child("window");
      w.append_attribute("name").set_value(name.c_str());
      w.append_attribute("x").set_value(p.x);
      w.append_attribute("y").set_value(p.y);
      w.append_attribute("width").set_value(p.width);
      w.append_attribute("height").set_value(p.height);
    }
  }
  return serializeXml(doc);
}

IoResult Save_Setting(const std::filesystem::path& file, const ShellSettings& s) {
  return writeFileAtomic(file, serializeShellSettings(s));
}

}  // namespace tessaro
