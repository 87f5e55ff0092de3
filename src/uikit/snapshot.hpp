#pragma once
// Renders a window to a PNG so reviewers can look at it.
#include <QString>

class QWidget;

namespace tessaro {

// Writes <folder>/<name>.png, the folder being TESSARO_SNAPSHOT_DIR or
// "snapshots" in the working folder; returns the file written, empty on failure.
QString saveSnapshot(QWidget* w, const QString& name);

}  // namespace tessaro
