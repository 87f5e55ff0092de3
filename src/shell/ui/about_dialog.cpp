/*
 * Builds the About dialog: a drawn logo, the product's description and codes, and the web host
 * shown as a link. The constructor places fixed-position labels and fills the captions that never
 * change. FormShow fills the product-dependent labels from the shell context; it runs once at
 * construction and again each time the program shows the dialog. Clicking the logo or the host
 * label opens the maker's page through the same handler.
 */
#include "shell/ui/about_dialog.hpp"

#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>

#include "platform/desktop_open.hpp"
#include "shell/ui/window_parts.hpp"

namespace tessaro {

// Draws on a transparent square so only the disc shows. The disc is inset by one pixel on each
// side so its antialiased edge is not clipped. The letter is six tenths of the side: a 64-pixel
// logo gets a 38-pixel letter.
QPixmap makerLogo(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0, 84, 150));
  p.setPen(Qt::NoPen);
  p.drawEllipse(1, 1, size - 2, size - 2);
  QFont f;
  f.setBold(true);
  f.setPixelSize(size * 6 / 10);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("T"));
  return pm;
}

TFAbout::TFAbout(ShellContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      ctx_(context) {
  setObjectName(QStringLiteral("TFAbout"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(406, 148);
  auto* image = placed<ClickableLabel>(this, "Image2", 12, 12, 64, 64);
  image->setPixmap(makerLogo(64));
  image->setCursor(Qt::PointingHandCursor);
  auto* label1 = placed<QLabel>(this, "Label1", 92, 10);
  QFont bold = label1->font();
  bold.setBold(true);
  label1->setFont(bold);
  setLabelText(label1, QStringLiteral("Software Tessaro "));
  label2_ = placed<QLabel>(this, "Label2", 92, 30);
  label2_->setFont(bold);
  setLabelText(placed<QLabel>(this, "Label3", 92, 56), QStringLiteral("Version :"));
  setLabelText(placed<QLabel>(this, "Label8", 92, 74), QStringLiteral("Software Code : "));
  setLabelText(placed<QLabel>(this, "Label11", 92, 92), QStringLiteral("Document Code :"));
  label10_ = placed<QLabel>(this, "Label10", 204, 56);
  label9_ = placed<QLabel>(this, "Label9", 204, 74);
  label12_ = placed<QLabel>(this, "Label12", 204, 92);
  label4_ = placed<ClickableLabel>(this, "Label4", 92, 120);
  label4_->setCursor(Qt::PointingHandCursor);
  QPalette link = label4_->palette();
  link.setColor(QPalette::WindowText, QColor(0, 0, 200));
  label4_->setPalette(link);
  QFont underline = label4_->font();
  underline.setUnderline(true);
  label4_->setFont(underline);
  // Only the host part of ctx_.host, as parsed by QUrl, is shown as the link text.
  setLabelText(label4_, QUrl(QString::fromStdString(ctx_.host)).host());
  auto* ok = placedButton(this, "OK", 316, 112);
  ok->setText(QStringLiteral("OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(label4_, &ClickableLabel::clicked, this, &TFAbout::Label4Click);
  // The logo and the host label share one handler, so either click opens the same page.
  connect(image, &ClickableLabel::clicked, this, &TFAbout::Label4Click);
  FormShow();
}

void TFAbout::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only a show requested by the program refreshes the labels; a spontaneous show from the window
  // system, such as restoring a minimized window, keeps them as they are.
  if (!e->spontaneous()) FormShow();
}

void TFAbout::FormShow() {
  const ProductInfo& p = ctx_.product();
  setLabelText(label2_, QString::fromLatin1(p.description));
  setLabelText(label9_, QString::fromLatin1(p.swCode));
  setLabelText(label10_, QString::fromLatin1(p.version));
  setLabelText(label12_, QString::fromLatin1(p.mnCode));
}

void TFAbout::Label4Click() { openWebPage(QUrl(QString::fromStdString(makerPageUrl(ctx_.host, ctx_.type)))); }

}  // namespace tessaro
