// Widget tests run in one QApplication on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>

#include "uikit/messages.hpp"

int main(int argc, char** argv) {
  // Test discovery runs the program outside ctest's environment: never need a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessaro"));
  // A window that asks what the test did not queue an answer for fails it.
  tessaro::RecordingMessages::unqueuedQuestion = [](const QString& text) {
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
  };
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
