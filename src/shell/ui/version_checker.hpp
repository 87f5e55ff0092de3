#pragma once
// `Check_Version` without waiting: the request runs while the windows go on
// answering the user, and `finished` says what it found, or that the check
// could not be made.
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <string>

#include "platform/http_get.hpp"
#include "shell/catalogue.hpp"
#include "shell/version_check.hpp"

class QNetworkAccessManager;

namespace tessaro {

class VersionChecker : public QObject {
  Q_OBJECT
 public:
  explicit VersionChecker(QObject* parent = nullptr);
  ~VersionChecker() override;

  // Asks the version service for the newest version of the product type.
  // A check still running is dropped first.
  void start(const std::string& host, ProductType type, int timeoutMs = kHttpTimeoutMs);
  // Drops the running check; `finished` is not emitted for it.
  void cancel();
  bool running() const { return reply_ != nullptr; }

 signals:
  void finished(tessaro::VersionCheckResult result);

 private:
  void done(QNetworkReply* reply);

  QNetworkAccessManager* manager_;
  QPointer<QNetworkReply> reply_;
  std::string localVersion_;
};

}  // namespace tessaro
