/*
 * Performs one blocking HTTP GET by running a local event loop until the reply finishes or the
 * time-out fires.
 */
#include "platform/http_get.hpp"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tessaro {

std::optional<QByteArray> httpGet(const QUrl& url, int timeoutMs) {
  if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  // The request uses HTTP/1.1 without keep-alive. Cookies are neither loaded from nor saved to the
  // manager's jar.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setRawHeader("Connection", "close");
  // The transfer time-out covers stalls, and the single-shot timer below caps the whole wait at
  // timeoutMs.
  request.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = manager.get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  // The loop is entered only if the reply has not already finished. It stops on either finished or
  // the timer.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  std::optional<QByteArray> body;
  // Still unfinished means the timer ended the wait, so the request is aborted and no body is
  // returned.
  if (!reply->isFinished()) {
    reply->abort();
  } else if (reply->error() == QNetworkReply::NoError) {
    body = reply->readAll();
  }
  // The reply is deleted while the manager that owns it is still alive.
  delete reply;
  return body;
}

}  // namespace tessaro
