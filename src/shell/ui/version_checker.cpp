#include "shell/ui/version_checker.hpp"

#include "shell/version_check.hpp"

namespace tessaro {

bool Check_Version(const std::string& host, ProductType type, int timeoutMs) {
  const auto reply = httpGet(QUrl(QString::fromStdString(versionServiceUrl(host, type))), timeoutMs);
  const std::string text = reply ? reply->toStdString() : std::string();
  return isNewerVersion(versionCheckIdentity(type).version, text);
}

}  // namespace tessaro
