/*
 * Two fixed-size dialogs for picking the project. TFNew_Project takes a typed name and asks
 * createNewProject to make it under the projects folder, keeping the resulting path and name.
 * TFOpenConf lists what listProjects finds and returns the chosen entry in Name_Conf. Both build
 * their controls at fixed positions through the window_parts helpers and take every caption from
 * the shared ShellContext text table in Set_Lang. Each refreshes its contents in showEvent when
 * the program shows it, so a reopened dialog starts fresh; the caller reads the results only after
 * accept().
 */
#include "shell/ui/project_dialogs.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>

#include "uikit/messages.hpp"

namespace tessaro {

namespace {
// The customize hint together with the title and close hints leaves a title bar with only a close
// button, and the fixed-size hint keeps the frame from offering a resize.
constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
}

TFNew_Project::TFNew_Project(ShellContext& context, QWidget* parent) : QDialog(parent, kFixedDialog), ctx_(context) {
  setObjectName(QStringLiteral("TFNew_Project"));
  setFixedSize(331, 162);
  title_ = addTitleBand(this, QString::fromLatin1(ctx_.product().swCode), 331);
  label1_ = placed<QLabel>(this, "Label1", 16, 68);
  edit_ = placed<QLineEdit>(this, "E_New_Proj", 16, 88, 299, 24);
  ok_ = placedButton(this, "Btn_OK", 148, 124);
  cancel_ = placedButton(this, "Btn_Cancel", 236, 124);
  // Enter in the name field acts as OK.
  connect(edit_, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
  connect(ok_, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  Set_Lang();
}

void TFNew_Project::Set_Lang() {
  setWindowTitle(ctx_.text(24));
  setLabelText(title_.desc, ctx_.text(25));
  setLabelText(label1_, ctx_.text(26));
  ok_->setText(ctx_.text(27));
  cancel_->setText(ctx_.text(28));
}

void TFNew_Project::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as a restore after minimising; only
  // a show asked for by the program clears the field, so a half-typed name is kept otherwise.
  if (e->spontaneous()) return;
  edit_->clear();
  edit_->setFocus();
}

void TFNew_Project::Btn_OKClick() {
  // The name as typed, not trimmed.
  const std::string name = edit_->text().toStdString();
  const NewProjectResult r = createNewProject(ctx_.folders.projects, name);
  // On failure the dialog stays open with the name still in the field; the result carries the
  // index of the error text to show.
  if (!r.ok()) {
    messages().error(this, ctx_.text(r.errorText));
    return;
  }
  // Set only on success, so after a cancel these still hold the project from the last accepted OK.
  created_ = r.projectPath;
  name_ = name;
  accept();
}

TFOpenConf::TFOpenConf(ShellContext& context, QWidget* parent) : QDialog(parent, kFixedDialog), ctx_(context) {
  setObjectName(QStringLiteral("TFOpenConf"));
  setFixedSize(377, 351);
  title_ = addTitleBand(this, QString::fromLatin1(ctx_.product().swCode), 377);
  label1_ = placed<QLabel>(this, "Label1", 16, 68);
  list_ = placed<QListWidget>(this, "ListBox1", 16, 88, 345, 212);
  ok_ = placedButton(this, "Btn_OK", 194, 312);
  cancel_ = placedButton(this, "Btn_Cancel", 282, 312);
  // Enter acts as OK.
  ok_->setDefault(true);
  connect(list_, &QListWidget::currentTextChanged, this, [this](const QString& t) {
    // The row check keeps a change reported with no current row (row -1) from overwriting the
    // chosen name.
    if (list_->currentRow() >= 0) Name_Conf = t;
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, &TFOpenConf::Btn_OKClick);
  connect(ok_, &QPushButton::clicked, this, &TFOpenConf::Btn_OKClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  Set_Lang();
}

void TFOpenConf::Set_Lang() {
  setWindowTitle(ctx_.text(32));
  setLabelText(title_.desc, ctx_.text(33));
  setLabelText(label1_, ctx_.text(34));
  ok_->setText(ctx_.text(35));
  cancel_->setText(ctx_.text(36));
}

void TFOpenConf::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

void TFOpenConf::Load_Existing_Configuration() {
  list_->clear();
  for (const auto& name : listProjects(ctx_.folders.projects)) list_->addItem(QString::fromStdString(name));
}

void TFOpenConf::FormShow() {
  // Cleared first so a name from the previous showing cannot survive when the list comes back
  // empty.
  Name_Conf.clear();
  Load_Existing_Configuration();
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(list_->count()));
  for (int i = 0; i < list_->count(); ++i) names.push_back(list_->item(i)->text().toStdString());
  // The active project's name is passed only while a project is open; a negative result leaves
  // nothing selected, as with an empty list.
  const int selected = preselectedProject(names, ctx_.hasProject() ? ctx_.settings.projectName : std::string());
  if (selected >= 0) {
    list_->setCurrentRow(selected);
    // Set directly as well, so the result does not depend on whether setCurrentRow reported a
    // change.
    Name_Conf = list_->item(selected)->text();
  }
  list_->setFocus();
}

void TFOpenConf::Btn_OKClick() {
  // With nothing to choose, OK opens nothing and the active project stays.
  if (list_->count() == 0 || list_->currentRow() < 0 || Name_Conf.isEmpty()) {
    // Rejecting rather than accepting tells the caller no project was chosen.
    reject();
    return;
  }
  accept();
}

}  // namespace tessaro
