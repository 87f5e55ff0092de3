/*
 * Opens web pages through a replaceable opener, which by default hands the address to the
 * desktop's browser.
 */
#include "platform/desktop_open.hpp"

#include <QDesktopServices>

namespace tessaro {

namespace {
UrlOpener& opener() {
  // An empty std::function means no opener is installed.
  static UrlOpener o;
  return o;
}
}  // namespace

void openWebPage(const QUrl& url) {
  // Invalid or empty addresses are dropped silently.
  if (!url.isValid() || url.isEmpty()) return;
  if (opener())
    opener()(url);
  else
    QDesktopServices::openUrl(url);
}

void setUrlOpener(UrlOpener o) { opener() = std::move(o); }

}  // namespace tessaro
