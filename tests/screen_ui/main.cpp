// The windows on the screen the issue was found on: 1280 x 1024 pixels at
// 150 % scaling, i.e. 853 x 682 points. The offscreen platform takes its
// screen from a configuration file; both settings must be made before the
// application starts.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv) {
  // One file per process: ctest runs several of these programs at once, and one
  // must never read the file while another rewrites it.
  const QString config =
      QDir::temp().filePath(QStringLiteral("tessaro-screen-1280x1024-%1.json").arg(QCoreApplication::applicationPid()));
  QFile f(config);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 2;
  f.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
 "screens": [{"name": "Screen1280", "x": 0, "y": 0, "width": 1280, "height": 1024,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  f.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("TESSARO_SCREEN_SCALE"))
    qputenv("QT_SCALE_FACTOR", "1.5");
  else
    qputenv("QT_SCALE_FACTOR", qgetenv("TESSARO_SCREEN_SCALE"));
  QApplication app(argc, argv);
  QFile::remove(config);  // read by the platform as the application started
  QApplication::setApplicationName(QStringLiteral("Tessaro"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
