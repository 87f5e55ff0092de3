#pragma once
// The state the main window owns and its dialogs share: product type,
// folders, settings, the text table and the active project.
#include <QString>
#include <filesystem>
#include <string>

#include "shell/catalogue.hpp"
#include "shell/projects.hpp"
#include "shell/settings_file.hpp"
#include "shell/texts.hpp"

namespace tessaro {

// Host of the maker's web site when neither TESSARO_UPDATE_HOST nor the
// update_host element of Tessaro.xml names one.
inline constexpr const char* kDefaultWebHost = "https://www.tarvex.example";

// "host", "host:port" or a full "http(s)://..." address as a base URL without
// a trailing slash.
std::string normalizeWebHost(std::string host);
// TESSARO_UPDATE_HOST, else the settings file's update_host, else the default.
std::string webHost(const ShellSettings& settings);

struct ShellContext {
  ProductType type = 5;
  ShellFolders folders;                 // MASTER, PROJECTS, LANGUAGE; `program` holds the settings file
  std::filesystem::path programFolder;  // where the program and the updaters are
  ShellSettings settings;               // settings.projectName is the active project's name
  TextTable texts;
  std::filesystem::path projectPath;  // empty when no project is open
  ProjectFiles files;
  std::string host;

  bool hasProject() const { return !projectPath.empty(); }
  const std::filesystem::path& file(ProjectFile f) const { return fileOf(files, f); }
  QString text(int index) const { return QString::fromStdString(texts[index]); }
  const ProductInfo& product() const { return productInfoOrDefault(type); }
};

QString toQString(const std::filesystem::path& p);
std::filesystem::path toPath(const QString& s);

}  // namespace tessaro
