/*
 * Builds the small widgets that the forms share: a white title panel with the product's code in
 * large bold type above or beside a bold description label, and buttons and labels created with an
 * object name. The panel's parts come back in TitlePanel so the caller can fill the description
 * later; only the code is set here, from productInfoOrDefault.
 */
#include "tables/ui/form_parts.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessaro {

TitlePanel makeTitlePanel(QWidget* parent, ProductType type, bool sideBySide) {
  TitlePanel t;
  t.panel = new QFrame(parent);
  t.panel->setObjectName(QStringLiteral("P_Title"));
  t.panel->setFrameShape(QFrame::StyledPanel);
  // Without auto-fill the white Window colour set below would not be painted behind the labels.
  t.panel->setAutoFillBackground(true);
  QPalette p = t.panel->palette();
  p.setColor(QPalette::Window, Qt::white);
  t.panel->setPalette(p);
  t.swCode = formLabel(t.panel, "L_SW_Code");
  t.swCode->setText(QString::fromUtf8(productInfoOrDefault(type).swCode));
  QFont codeFont = t.swCode->font();
  codeFont.setPointSize(14);
  codeFont.setBold(true);
  t.swCode->setFont(codeFont);
  t.swDesc = formLabel(t.panel, "L_SW_Desc");
  QFont descFont = t.swDesc->font();
  descFont.setBold(true);
  t.swDesc->setFont(descFont);
  // Side by side, the description gets stretch 1, so it takes the width left after the code and
  // the 16-pixel gap; stacked, each label sits on its own line with 2 pixels between them.
  if (sideBySide) {
    auto* layout = new QHBoxLayout(t.panel);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->addWidget(t.swCode);
    layout->addSpacing(16);
    layout->addWidget(t.swDesc, 1);
  } else {
    auto* layout = new QVBoxLayout(t.panel);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(2);
    layout->addWidget(t.swCode);
    layout->addWidget(t.swDesc);
  }
  return t;
}

QPushButton* formButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  // Neither auto-default nor default, so Enter pressed in a field of the form never clicks this
  // button.
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setMinimumWidth(80);
  return b;
}

QLabel* formLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

}  // namespace tessaro
