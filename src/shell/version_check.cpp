/*
 * Turns the version service's reply and the local version into four-digit numbers and compares
 * them.
 */
#include "shell/version_check.hpp"

#include "common/text.hpp"

namespace tessaro {

int Conv_Version(std::string_view text) {
  if (auto blank = text.find(' '); blank != std::string_view::npos) text = text.substr(blank + 1);
  text = trimView(text);
  if (text.size() < 5) return -1;
  int v = 0;
  // Index 1 is skipped and never checked, e.g. "VER. 1.402" becomes "1.402" and then 1402.
  for (std::size_t i : {0, 2, 3, 4}) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool isNewerVersion(std::string_view localVersion, std::string_view reply) {
  const std::string r = toUpperAscii(trimView(reply));
  // An empty reply or a zero version, in any letter case, never counts as newer.
  if (r.empty() || r == "VER. 0.000") return false;
  const int local = Conv_Version(localVersion);
  const int remote = Conv_Version(trimView(reply));
  return local != -1 && remote != -1 && remote > local;
}

VersionCheckResult versionCheckResult(std::string_view localVersion, const std::optional<std::string>& reply) {
  if (!reply) return VersionCheckResult::Failed;
  return isNewerVersion(localVersion, *reply) ? VersionCheckResult::NewVersion : VersionCheckResult::NoNewVersion;
}

}  // namespace tessaro
