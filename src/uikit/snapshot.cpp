/*
 * Grabs a widget's rendering into a PNG in the snapshot folder, creating that folder first; either
 * step failing returns an empty string.
 */
#include "uikit/snapshot.hpp"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace tessaro {

QString saveSnapshot(QWidget* w, const QString& name) {
  QString folder = qEnvironmentVariable("TESSARO_SNAPSHOT_DIR", QStringLiteral("snapshots"));
  if (!QDir().mkpath(folder)) return {};
  const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
  return w->grab().save(file, "PNG") ? file : QString();
}

}  // namespace tessaro
