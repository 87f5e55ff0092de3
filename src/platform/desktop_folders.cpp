/*
 * Chooses the folder for the configurator's data and tests whether a folder can be written. Paths
 * pass between std::filesystem and Qt as UTF-8, so non-ASCII names survive the conversion.
 */
#include "platform/desktop_folders.hpp"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace tessaro {

namespace fs = std::filesystem;

namespace {
QString toQt(const fs::path& p) {
  const auto u8 = p.u8string();
  return QString::fromUtf8(reinterpret_cast<const char*>(u8.data()), static_cast<qsizetype>(u8.size()));
}
fs::path fromQt(const QString& s) {
  const QByteArray u8 = s.toUtf8();
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(u8.constData()), static_cast<std::size_t>(u8.size())));
}
}  // namespace

bool folderIsWritable(const fs::path& folder) {
  // The permission bits do not tell (read-only mounts, access lists): try it.
  QTemporaryFile probe(QDir(toQt(folder)).filePath(QStringLiteral(".tessaro-write-test-XXXXXX")));
  return probe.open();
}

fs::path userDataFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // The folder is created before it is returned. The path is returned even if creating it fails.
  QDir().mkpath(folder);
  return fromQt(folder);
}

fs::path shellDataFolder(const fs::path& programFolder) {
  // Writability is probed on every call rather than remembered.
  return folderIsWritable(programFolder) ? programFolder : userDataFolder();
}

}  // namespace tessaro
