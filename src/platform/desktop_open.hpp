#pragma once
// Opening a web page with the desktop's default browser. Tests install their
// own opener to see which address would have been opened.
#include <QUrl>
#include <functional>

namespace tessaro {

using UrlOpener = std::function<void(const QUrl&)>;

void openWebPage(const QUrl& url);
// nullptr restores the desktop's browser.
void setUrlOpener(UrlOpener opener);

}  // namespace tessaro
