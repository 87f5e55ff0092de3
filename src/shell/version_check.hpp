#pragma once
// Reading the version service's reply ("VER. 1.402") and deciding whether it
// names a newer version than ours.
#include <optional>
#include <string>
#include <string_view>

#include "shell/catalogue.hpp"

namespace tessaro {

// The text after the first blank (all of it without one), trimmed; the
// decimal number of its 1st, 3rd, 4th and 5th characters ("1.402" -> 1402);
// -1 when those are not four digits.
int Conv_Version(std::string_view text);

// True when the reply names a version newer than `localVersion`.
bool isNewerVersion(std::string_view localVersion, std::string_view reply);

// What a check found. A request that failed (no answer, an error status, a
// time-out) is not a result: it says the check could not be made.
enum class VersionCheckResult { NewVersion, NoNewVersion, Failed };
// `reply` is the body of a successful request, nothing when it failed.
VersionCheckResult versionCheckResult(std::string_view localVersion, const std::optional<std::string>& reply);

}  // namespace tessaro
