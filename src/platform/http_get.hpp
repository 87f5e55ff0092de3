#pragma once
// One HTTP GET that the caller waits for (the version check). The wait keeps
// painting the windows but holds back user input, and ends after the time-out.
#include <QByteArray>
#include <QUrl>
#include <optional>

namespace tessaro {

inline constexpr int kHttpTimeoutMs = 5000;

// The body of a successful reply; nullopt on any error or time-out.
std::optional<QByteArray> httpGet(const QUrl& url, int timeoutMs = kHttpTimeoutMs);

}  // namespace tessaro
