#pragma once
// Reading the version service's reply ("VER. 1.402") and deciding whether it
// names a newer version than ours.
#include <string_view>

#include "shell/catalogue.hpp"

namespace tessaro {

// The text after the first blank (all of it without one), trimmed; the
// decimal number of its 1st, 3rd, 4th and 5th characters ("1.402" -> 1402);
// -1 when those are not four digits.
int Conv_Version(std::string_view text);

// True when the reply names a version newer than `localVersion`.
bool isNewerVersion(std::string_view localVersion, std::string_view reply);

}  // namespace tessaro
