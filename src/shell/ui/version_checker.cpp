/*
 * Runs one HTTP GET against the version service at a time through its own QNetworkAccessManager,
 * and emits the outcome through finished as a VersionCheckResult. reply_ marks the running
 * request; cancel and done both clear it first, so a dropped or replaced reply never reaches
 * finished.
 */
#include "shell/ui/version_checker.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tessaro {

VersionChecker::VersionChecker(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {}

VersionChecker::~VersionChecker() { cancel(); }

void VersionChecker::start(const std::string& host, ProductType type, int timeoutMs) {
  cancel();
  // Kept for done, which compares the service's answer with it.
  localVersion_ = versionCheckIdentity(type).version;
  const QUrl url(QString::fromStdString(versionServiceUrl(host, type)));
  if (!url.isValid() || url.scheme().isEmpty()) {
    // Said like every other failure, and after the caller has set up its display.
    QTimer::singleShot(0, this, [this] { emit finished(VersionCheckResult::Failed); });
    return;
  }
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setRawHeader("Connection", "close");
  request.setTransferTimeout(timeoutMs);
  reply_ = manager_->get(request);
  // Capturing the reply itself lets done tell a stale reply from the current one.
  connect(reply_, &QNetworkReply::finished, this, [this, reply = reply_.data()] { done(reply); });
}

void VersionChecker::cancel() {
  if (!reply_) return;
  QNetworkReply* r = reply_;
  reply_ = nullptr;
  // Disconnected before abort, which makes the reply emit finished.
  r->disconnect(this);
  r->abort();
  r->deleteLater();
}

void VersionChecker::done(QNetworkReply* reply) {
  if (reply != reply_) return;
  reply_ = nullptr;
  std::optional<std::string> body;
  // Any network or HTTP error leaves the body empty, which versionCheckResult reports as Failed.
  if (reply->error() == QNetworkReply::NoError) body = reply->readAll().toStdString();
  reply->deleteLater();
  emit finished(versionCheckResult(localVersion_, body));
}

}  // namespace tessaro
