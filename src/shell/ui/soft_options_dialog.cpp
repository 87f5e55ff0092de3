/*
 * An options dialog with two tabs. The language tab shows the .lng files of the language folder
 * six per page, each with its flag image. The connection tab holds the two internet check boxes
 * and a manual version check. FormShow runs on every show the program asks for, rebuilding the
 * file list and copying the stored settings into the controls. A language click switches the live
 * text table at once through the changeLanguage callback, while the settings are written back to
 * ShellContext only by OK. A VersionChecker owned by the dialog runs the check; its finished
 * signal drives showCheckResult, and hiding the dialog cancels it.
 */
#include "shell/ui/soft_options_dialog.hpp"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QProgressBar>
#include <QShowEvent>
#include <QTabWidget>
#include <algorithm>

#include "platform/desktop_open.hpp"
#include "shell/ui/version_checker.hpp"
#include "uikit/messages.hpp"

namespace tessaro {

TFSoftOptions::TFSoftOptions(ShellContext& context, std::function<void()> changeLanguage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      ctx_(context),
      changeLanguage_(std::move(changeLanguage)) {
  setObjectName(QStringLiteral("TFSoftOptions"));
  setFixedSize(509, 373);
  title_ = addTitleBand(this, QString::fromLatin1(ctx_.product().swCode), 509);

  tabs_ = placed<QTabWidget>(this, "PC_Options", 8, 64, 493, 262);
  languagePage_ = new QWidget;
  languagePage_->setObjectName(QStringLiteral("TS_Language"));
  connectionPage_ = new QWidget;
  connectionPage_->setObjectName(QStringLiteral("TS_Con_Options"));
  tabs_->addTab(languagePage_, QString());
  tabs_->addTab(connectionPage_, QString());

  selLang_ = placed<QLabel>(languagePage_, "L_Sel_Lang", 12, 8, 460, 20);
  QFont bold = selLang_->font();
  bold.setBold(true);
  selLang_->setFont(bold);
  for (int k = 0; k < 6; ++k) {
    // Slots form a three-by-two grid, e.g. k = 4 lands in column 1, row 1 at x = 180, y = 114,
    // with its name 44 pixels below the image.
    const int x = 24 + 156 * (k % 3), y = 36 + 78 * (k / 3);
    const QByteArray imageName = "I_L" + QByteArray::number(k + 1);
    const QByteArray labelName = "L_L" + QByteArray::number(k + 1);
    images_[k] = placed<ClickableLabel>(languagePage_, imageName.constData(), x, y, 60, 40);
    images_[k]->setScaledContents(true);
    images_[k]->setCursor(Qt::PointingHandCursor);
    names_[k] = placed<ClickableLabel>(languagePage_, labelName.constData(), x, y + 44, 140, 18);
    names_[k]->setCursor(Qt::PointingHandCursor);
    // Slots are passed on 1-based, as LangClick expects.
    connect(images_[k], &ClickableLabel::clicked, this, [this, k] { LangClick(k + 1); });
    connect(names_[k], &ClickableLabel::clicked, this, [this, k] { LangClick(k + 1); });
  }
  pageLang_ = placed<QLabel>(languagePage_, "L_Page_Lang", 12, 204, 200, 20);
  prev_ = placedButton(languagePage_, "Btn_Prev", 268, 200, 100, 26);
  next_ = placedButton(languagePage_, "Btn_Next", 374, 200, 100, 26);
  connect(prev_, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
  connect(next_, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });

  enCon_ = placed<QCheckBox>(connectionPage_, "CB_En_Con", 16, 16, 440, 22);
  update_ = placed<QCheckBox>(connectionPage_, "CB_Update", 16, 44, 440, 22);
  checkUpdate_ = placedButton(connectionPage_, "Btn_Check_Update", 16, 84, 220, 28);
  checkUpdateLink_ = placed<QLabel>(connectionPage_, "LL_Check_Update", 16, 126, 440, 22);
  checkUpdateLink_->setTextFormat(Qt::RichText);
  // Working: the request can take a few seconds when the service is slow.
  checkBusy_ = placed<QProgressBar>(connectionPage_, "PB_Check_Update", 16, 154, 220, 12);
  // A 0..0 range makes the bar an indeterminate busy indicator with no percentage.
  checkBusy_->setRange(0, 0);
  checkBusy_->setTextVisible(false);
  checkBusy_->hide();
  checker_ = new VersionChecker(this);
  connect(checker_, &VersionChecker::finished, this, &TFSoftOptions::showCheckResult);
  connect(checkUpdateLink_, &QLabel::linkActivated, this, [](const QString& link) { openWebPage(QUrl(link)); });
  connect(enCon_, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
  connect(update_, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
  connect(checkUpdate_, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);

  ok_ = placedButton(this, "Btn_OK", 330, 336);
  cancel_ = placedButton(this, "Btn_Cancel", 418, 336);
  connect(ok_, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  Set_Lang();
}

void TFSoftOptions::Set_Lang() {
  setWindowTitle(ctx_.text(189));
  setLabelText(title_.desc, ctx_.text(190));
  tabs_->setTabText(0, ctx_.text(191));
  tabs_->setTabText(1, ctx_.text(192));
  selLang_->setText(ctx_.text(193));
  // Update_Lang_Page rewrites this label with the real page number and count whenever a page is
  // shown.
  pageLang_->setText(ctx_.text(194) + QStringLiteral("1") + ctx_.text(195) + QStringLiteral("1"));
  prev_->setText(ctx_.text(196));
  next_->setText(ctx_.text(197));
  enCon_->setText(ctx_.text(198));
  update_->setText(ctx_.text(199));
  checkUpdate_->setText(ctx_.text(200));
  ok_->setText(ctx_.text(201));
  cancel_->setText(ctx_.text(202));
}

void TFSoftOptions::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

void TFSoftOptions::FormShow() {
  Language_In_Use = QString::fromStdString(ctx_.settings.language);
  Create_Lang_List();
  checkUpdateLink_->hide();
  tabs_->setCurrentIndex(0);
  enCon_->setChecked(ctx_.settings.internetEnabled);
  update_->setChecked(ctx_.settings.checkAtStart);
  Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
  SL_Languages.clear();
  const QDir folder(toQString(ctx_.folders.language));
  for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    // Plain files only: a read-only language file is not offered.
    const bool readOnly = !(f.permissions() & QFileDevice::WriteOwner);
    // The length check drops a file named only ".lng", which would give an empty language name.
    if (f.fileName().endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive) && f.fileName().size() > 4 && !readOnly)
      SL_Languages << f.fileName();
  }
  // Sorted case-insensitively so each page's contents do not depend on the order the directory
  // lists its files.
  std::sort(SL_Languages.begin(), SL_Languages.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
  // Every rebuild of the list starts again on the first page.
  Show_Page = 1;
  Update_Lang_Page(1);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
  // pageCount rounds up, e.g. 7 files give (7 + 5) / 6 = 2 pages; with no files it is 0, so Next
  // stays hidden and no slot is shown.
  const int pages = pageCount();
  selLang_->setText(ctx_.text(193) + Language_In_Use);
  pageLang_->setText(ctx_.text(194) + QString::number(Num_Page) + ctx_.text(195) + QString::number(pages));
  prev_->setVisible(Num_Page != 1);
  next_->setVisible(Num_Page < pages);
  const int first = 6 * (Num_Page - 1);
  // E.g. 14 files on page 3: first = 12 and shown = 2, so only slots 0 and 1 get a name.
  const int shown = std::clamp(static_cast<int>(SL_Languages.size()) - first, 0, 6);
  const QDir folder(toQString(ctx_.folders.language));
  for (int k = 0; k < 6; ++k) {
    const bool visible = k < shown;
    names_[k]->setVisible(visible);
    // Images are hidden first and shown only after a flag loads, so a slot without a readable flag
    // shows its name alone.
    images_[k]->setVisible(false);
    if (!visible) continue;
    // chopped(4) removes the ".lng" extension; the flag is that name plus ".bmp" in the same
    // folder, else DefaultFlag.bmp.
    const QString name = SL_Languages[first + k].chopped(4);
    names_[k]->setText(name);
    QString flag = folder.filePath(name + QStringLiteral(".bmp"));
    if (!QFileInfo::exists(flag)) flag = folder.filePath(QStringLiteral("DefaultFlag.bmp"));
    QPixmap pm;
    if (QFileInfo::exists(flag) && pm.load(flag)) {
      images_[k]->setPixmap(pm);
      images_[k]->setVisible(true);
    }
  }
}

void TFSoftOptions::Btn_NextClick(bool next) {
  // Paging stays within 1..pageCount; a press at either end only redraws the same page.
  if (next && Show_Page < pageCount()) ++Show_Page;
  if (!next && Show_Page > 1) --Show_Page;
  Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
  // E.g. page 2, slot 3 gives position 6 + 3 - 1 = 8; a slot past the end of the list on the last
  // page is ignored.
  const int position = 6 * (Show_Page - 1) + slot - 1;
  if (slot < 1 || slot > 6 || position >= SL_Languages.size()) return;
  const QString name = SL_Languages[position].chopped(4);
  const QString question = ctx_.text(205) + Language_In_Use + ctx_.text(206) + name + ctx_.text(207);
  // A declined question leaves both the texts and the chosen language unchanged.
  if (!messages().question(this, question)) return;
  Language_In_Use = name;
  // The texts change now; the stored language only with OK.
  ctx_.texts.Init_Lang(ctx_.folders.language, name.toStdString());
  // Lets the other windows pick up the new text table at once.
  if (changeLanguage_) changeLanguage_();
  Update_Lang_Page(Show_Page);  // the selected language and the page number in the new texts
}

void TFSoftOptions::Update_CheckBox() {
  update_->setEnabled(enCon_->isChecked());
  // Since update_ is disabled whenever enCon_ is unticked, unticking the first box also disables
  // the button, even with the second still ticked.
  checkUpdate_->setEnabled(update_->isEnabled() && update_->isChecked() && !checker_->running());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
  // Disabled at once because another start would drop the running request.
  checkUpdate_->setEnabled(false);
  checkUpdateLink_->setText(ctx_.text(TextId::VersionCheckRunning).toHtmlEscaped());
  checkUpdateLink_->show();
  checkBusy_->show();
  checker_->start(ctx_.host, ctx_.type);
}

void TFSoftOptions::showCheckResult(VersionCheckResult result) {
  checkBusy_->hide();
  // The checker clears its reply before emitting, so running() is false here and the button can be
  // enabled again.
  Update_CheckBox();
  switch (result) {
    case VersionCheckResult::NewVersion: {
      // The label shows rich text, so the URL and every text are HTML-escaped; the link is opened
      // through openWebPage.
      const QString url = QString::fromStdString(downloadPageUrl(ctx_.host, ctx_.type, true));
      checkUpdateLink_->setText(
          QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), ctx_.text(203).toHtmlEscaped()));
      break;
    }
    case VersionCheckResult::NoNewVersion: checkUpdateLink_->setText(ctx_.text(204).toHtmlEscaped()); break;
    case VersionCheckResult::Failed:
      checkUpdateLink_->setText(ctx_.text(TextId::VersionCheckFailed).toHtmlEscaped());
      break;
  }
  checkUpdateLink_->show();
}

void TFSoftOptions::hideEvent(QHideEvent* e) {
  // A check still running when the dialog closes is dropped.
  checker_->cancel();
  checkBusy_->hide();
  QDialog::hideEvent(e);
}

void TFSoftOptions::Btn_OKClick() {
  // Cancel after a language click leaves the live texts in the new language while the stored
  // setting keeps the old one.
  ctx_.settings.language = Language_In_Use.toStdString();
  ctx_.settings.internetEnabled = enCon_->isChecked();
  ctx_.settings.checkAtStart = update_->isChecked();
  accept();
}

}  // namespace tessaro
