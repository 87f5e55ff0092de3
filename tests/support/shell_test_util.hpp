#pragma once
// A program folder in a temporary directory, recorded messages and web pages,
// and a way to act on a modal dialog while it runs.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

#include "common/atomic_file.hpp"
#include "platform/desktop_open.hpp"
#include "shell/texts.hpp"
#include "shell/ui/main_window.hpp"
#include "temp_dir.hpp"
#include "uikit/messages.hpp"

namespace tessaro::test {

class ShellFixture {
 public:
  ShellFixture() {
    setMessages(&recorded);
    setUrlOpener([this](const QUrl& u) { opened.push_back(u.toString()); });
  }
  ~ShellFixture() {
    setMessages(nullptr);
    setUrlOpener(nullptr);
  }

  std::filesystem::path folder() const { return dir.path(); }
  std::filesystem::path settingsFile() const { return dir.path() / "Tessaro.xml"; }
  void writeSettings(const std::string& project, bool internet = false, bool update = false,
                     const std::string& extra = "") {
    const std::string xml = "<Conf_Settings><lastproj><projectname>" + project +
                            "</projectname></lastproj><lastipadd><ipaddress>10.0.0.1</ipaddress></lastipadd>"
                            "<lastlang><language>English</language></lastlang><lastinternet><enable_internet>" +
                            (internet ? "1" : "0") + "</enable_internet><enable_update>" + (update ? "1" : "0") +
                            "</enable_update></lastinternet>" + extra + "</Conf_Settings>";
    writeFileAtomic(settingsFile(), xml);
  }
  void makeProject(const std::string& name) {
    std::filesystem::create_directories(dir.path() / "PROJECTS" / name / "bin");
  }

  std::unique_ptr<TFTessaroFirmWare> makeMain(ProductType type) {
    auto w = std::make_unique<TFTessaroFirmWare>(type, dir.path(), dir.path());
    w->createShellDialogs();
    return w;
  }

  // English.lng with "STRn = tn" for every entry, the start-up language: a
  // caption that takes the wrong entry of the text table shows its index.
  void writeIndexLanguage() {
    std::filesystem::create_directories(folder() / "LANGUAGE");
    std::string text = "[index]\r\n";
    for (int i = 0; i < kTextCount; ++i) text += "STR" + std::to_string(i) + " = t" + std::to_string(i) + "\r\n";
    writeFileAtomic(folder() / "LANGUAGE" / "English.lng", text);
  }
  static QString indexText(int index) { return QStringLiteral("t%1").arg(index); }

  static QString labelText(QWidget* w, const char* name) {
    auto* l = w->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
  }

  TempDir dir;
  RecordingMessages recorded;
  std::vector<QString> opened;
};

// Runs `f` on the modal dialog as soon as it is shown by the code that follows.
inline void whenModal(std::function<void(QWidget*)> f) {
  QTimer::singleShot(0, [f] {
    QWidget* w = QApplication::activeModalWidget();
    f(w);
    if (w && w->isVisible()) QMetaObject::invokeMethod(w, "reject");  // never leave a test waiting
  });
}

}  // namespace tessaro::test
