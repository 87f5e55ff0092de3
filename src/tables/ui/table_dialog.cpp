#include "tables/ui/table_dialog.hpp"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "uikit/messages.hpp"

namespace tessaro {

void TableGridView::commitOpenEditor() {
  QWidget* editor = indexWidget(currentIndex());
  if (!editor || state() != QAbstractItemView::EditingState) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QWidget* TableCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  const auto col = static_cast<std::size_t>(index.column());
  if (col < schema_.columns.size() && schema_.columns[col].editor == CellEditor::DropDown) {
    auto* combo = new QComboBox(parent);
    for (const auto& item : schema_.columns[col].items) combo->addItem(qs(item));
    return combo;
  }
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void TableCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    const QString current = index.data(Qt::EditRole).toString();
    int i = combo->findText(current);
    if (i < 0 && !current.isEmpty()) {
      // A value from the file that is not a choice stays as it is until the
      // user picks another one.
      combo->insertItem(0, current);
      i = 0;
    }
    combo->setCurrentIndex(i);
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void TableCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->currentIndex() >= 0) model->setData(index, combo->currentText(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

namespace {

QPushButton* panelButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  // Enter in the grid must never press OK.
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setMinimumWidth(90);
  return b;
}

}  // namespace

TableDialog::TableDialog(TableSchema schema, TableValidator validator, const TextTable& texts, ProductType type,
                         FilePath file, QWidget* parent)
    : QDialog(parent),
      schema_(std::move(schema)),
      validator_(std::move(validator)),
      texts_(texts),
      type_(type),
      file_(std::move(file)),
      grid_(schema_) {
  setObjectName(qs(schema_.window));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  titlePanel_ = new QFrame(this);
  titlePanel_->setObjectName(QStringLiteral("P_Title"));
  titlePanel_->setFrameShape(QFrame::StyledPanel);
  titlePanel_->setAutoFillBackground(true);
  {
    QPalette p = titlePanel_->palette();
    p.setColor(QPalette::Window, Qt::white);
    titlePanel_->setPalette(p);
  }
  swCode_ = new QLabel(qs(productInfoOrDefault(type_).swCode), titlePanel_);
  swCode_->setObjectName(QStringLiteral("L_SW_Code"));
  QFont codeFont = swCode_->font();
  codeFont.setPointSize(14);
  codeFont.setBold(true);
  swCode_->setFont(codeFont);
  swDesc_ = new QLabel(titlePanel_);
  swDesc_->setObjectName(QStringLiteral("L_SW_Desc"));
  QFont descFont = swDesc_->font();
  descFont.setBold(true);
  swDesc_->setFont(descFont);
  auto* titleLayout = new QVBoxLayout(titlePanel_);
  titleLayout->setContentsMargins(12, 6, 12, 6);
  titleLayout->setSpacing(2);
  titleLayout->addWidget(swCode_);
  titleLayout->addWidget(swDesc_);

  model_ = new TableModel(schema_, grid_, this);
  view_ = new TableGridView(this);
  view_->setObjectName(qs(schema_.gridName));
  view_->setModel(model_);
  view_->setItemDelegate(new TableCellDelegate(schema_, view_));
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(22);
  view_->horizontalHeader()->setHighlightSections(false);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  for (std::size_t c = 0; c < schema_.columns.size(); ++c) {
    const int col = static_cast<int>(c);
    view_->setColumnWidth(col, schema_.columns[c].width);
    view_->setColumnHidden(col, schema_.columns[c].hidden);
  }
  connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit cellDoubleClicked(TableModel::gridRow(index), index.column());
  });

  buttonPanel_ = new QFrame(this);
  buttonPanel_->setObjectName(QStringLiteral("P_Button"));
  auto* buttons = new QHBoxLayout(buttonPanel_);
  buttons->setContentsMargins(8, 4, 8, 4);
  delRowButton_ = panelButton(buttonPanel_, "Btn_DelRow");
  buttons->addWidget(delRowButton_);
  delRowButton_->setVisible(schema_.deleteRowText >= 0);
  if (schema_.insertRowText >= 0) {
    insRowButton_ = panelButton(buttonPanel_, "Btn_InsRow");
    buttons->addWidget(insRowButton_);
    connect(insRowButton_, &QPushButton::clicked, this, &TableDialog::Btn_InsRowClick);
  }
  extraButtons_ = new QHBoxLayout;
  buttons->addLayout(extraButtons_);
  buttons->addStretch(1);
  okButton_ = panelButton(buttonPanel_, "Btn_OK");
  cancelButton_ = panelButton(buttonPanel_, "Btn_Cancel");
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  connect(delRowButton_, &QPushButton::clicked, this, &TableDialog::Btn_DelRowClick);
  connect(okButton_, &QPushButton::clicked, this, &TableDialog::Btn_OKClick);
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(titlePanel_);
  layout->addWidget(view_, 1);
  layout->addWidget(buttonPanel_);

  setFixedSize(schema_.clientWidth, schema_.clientHeight);
  Set_Lang();
}

QString TableDialog::text(int index) const { return index >= 0 ? qs(texts_[index]) : QString(); }

bool TableDialog::showModal() { return exec() == QDialog::Accepted; }

void TableDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing starts from the file: edits left by a Cancel are gone.
  if (!event->spontaneous()) FormShow();
}

void TableDialog::FormShow() {
  if (projectRules_) {
    TableRules rules = projectRules_();
    // The model, the view and the cell editors hold this schema by reference,
    // so it is updated in place.
    if (rules.schema.columns.size() == schema_.columns.size() && rules.schema.gridRows == schema_.gridRows)
      schema_ = std::move(rules.schema);
    validator_ = std::move(rules.validate);
  }
  const TableLoadResult r = loadTable(schema_, filePath(), grid_);
  model_->reset();
  setCurrentCell(1, schema_.columns.size() > 1 ? 1 : 0);
  view_->scrollToTop();
  emit loaded();
  if (!r.message.empty()) {
    if (r.ok)
      messages().information(this, qs(r.message));
    else
      messages().error(this, qs(r.message));
  }
}

void TableDialog::Set_Lang() {
  setWindowTitle(text(schema_.captionText));
  swDesc_->setText(text(schema_.descriptionText));
  QStringList headers;
  for (const auto& c : schema_.columns) headers << (c.headerText >= 0 ? text(c.headerText) : qs(c.fixedHeader));
  model_->setHeaders(headers);
  okButton_->setText(schema_.okText >= 0 ? text(schema_.okText) : QStringLiteral("OK"));
  cancelButton_->setText(schema_.cancelText >= 0 ? text(schema_.cancelText) : QStringLiteral("Cancel"));
  delRowButton_->setText(text(schema_.deleteRowText));
  if (insRowButton_) insRowButton_->setText(text(schema_.insertRowText));
  for (const auto& e : extras_) e.button->setText(e.textIndex >= 0 ? text(e.textIndex) : e.fixedCaption);
}

bool TableDialog::Controllo_dati() {
  view_->commitOpenEditor();
  if (!validator_) return true;
  const std::optional<ValidationError> error = validator_(grid_, texts_, type_);
  if (!error) return true;
  if (error->informationBox)
    messages().information(this, qs(error->message));
  else
    messages().error(this, qs(error->message));
  if (error->row >= 1 && error->row < grid_.rows()) setCurrentCell(error->row, std::max(1, currentColumn()));
  return false;
}

void TableDialog::Btn_OKClick() {
  if (!Controllo_dati()) return;
  const IoResult saved = saveTable(schema_, grid_, type_, filePath());
  if (!saved) {
    messages().error(this, qs(saved.message));
    return;
  }
  accept();
}

void TableDialog::Btn_DelRowClick() {
  view_->commitOpenEditor();
  const int row = currentRow();
  QString question = text(schema_.deleteQuestionText) + QString::number(row);
  if (schema_.deleteQuestionSuffixText >= 0) question += text(schema_.deleteQuestionSuffixText);
  if (!messages().question(this, question)) return;
  const int col = currentColumn();
  model_->deleteRow(row);
  setCurrentCell(row, col);
}

void TableDialog::Btn_InsRowClick() {
  view_->commitOpenEditor();
  const int row = currentRow();
  const int col = currentColumn();
  model_->insertRow(row);
  setCurrentCell(row, col);
}

QPushButton* TableDialog::addButton(const QString& objectName, int textIndex, const QString& fixedCaption) {
  auto* b = panelButton(buttonPanel_, "");
  b->setObjectName(objectName);
  extraButtons_->addWidget(b);
  extras_.push_back({b, textIndex, fixedCaption});
  b->setText(textIndex >= 0 ? text(textIndex) : fixedCaption);
  return b;
}

int TableDialog::currentRow() const {
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? TableModel::gridRow(i) : 1;
}

int TableDialog::currentColumn() const {
  const QModelIndex i = view_->currentIndex();
  return i.isValid() ? i.column() : 1;
}

void TableDialog::setCurrentCell(int gridRow, int column) {
  const QModelIndex i = model_->indexOf(gridRow, column);
  if (!i.isValid()) return;
  view_->setCurrentIndex(i);
  view_->scrollTo(i);
}

}  // namespace tessaro
