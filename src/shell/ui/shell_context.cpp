/*
 * Works out the base address of the update web host and converts between filesystem paths and
 * QString through UTF-8 in both directions, so non-ASCII folder names survive the round trip.
 */
#include "shell/ui/shell_context.hpp"

#include <QByteArray>

#include "common/text.hpp"

namespace tessaro {

std::string normalizeWebHost(std::string host) {
  host = trim(host);
  if (host.empty()) return host;
  if (host.find("://") == std::string::npos) host = "http://" + host;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

std::string webHost(const ShellSettings& settings) {
  const QByteArray env = qgetenv("TESSARO_UPDATE_HOST");
  // The environment variable wins over the settings file; a value made only of blanks counts as
  // unset.
  if (!env.trimmed().isEmpty()) return normalizeWebHost(env.toStdString());
  if (settings.updateHost && !isBlank(*settings.updateHost)) return normalizeWebHost(*settings.updateHost);
  return kDefaultWebHost;
}

QString toQString(const std::filesystem::path& p) {
  const auto u8 = p.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(u8.data()), static_cast<qsizetype>(u8.size()));
}

std::filesystem::path toPath(const QString& s) {
  const QByteArray u8 = s.toUtf8();
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(u8.constData()), static_cast<std::size_t>(u8.size())));
}

}  // namespace tessaro
