#pragma once
// `Check_Version`: asks the maker's version service for the newest version of
// this product type and compares it with ours. Any network error means no
// new version; nothing is shown.
#include <string>

#include "platform/http_get.hpp"
#include "shell/catalogue.hpp"

namespace tessaro {

bool Check_Version(const std::string& host, ProductType type, int timeoutMs = kHttpTimeoutMs);

}  // namespace tessaro
