#pragma once
// Pieces the project forms that are not one grid share: the title panel
// with the product's code and the window's description, and buttons that
// never act as the default button.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "shell/catalogue.hpp"

namespace tessaro {

struct TitlePanel {
  QFrame* panel = nullptr;
  QLabel* swCode = nullptr;  // L_SW_Code
  QLabel* swDesc = nullptr;  // L_SW_Desc
};
// The product's code above the description, or (`sideBySide`) beside it.
TitlePanel makeTitlePanel(QWidget* parent, ProductType type, bool sideBySide = false);

QPushButton* formButton(QWidget* parent, const char* name);
QLabel* formLabel(QWidget* parent, const char* name);

}  // namespace tessaro
