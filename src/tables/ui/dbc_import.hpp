#pragma once
// The extra of the J1939 frame table windows: "Import from DBC…" appends
// messages of a CAN database as rows, and the PGN cells name the message of
// the project's databases behind them.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "tables/dbc_file.hpp"

class QTableWidget;

namespace tessaro {

class TableDialog;

// The list of a database's messages: name, PGN, source address, length,
// cycle time and signal count, each with a check box. A message that cannot
// be a J1939 frame is listed with the reason and cannot be ticked.
class DbcImportDialog : public QDialog {
  Q_OBJECT
 public:
  DbcImportDialog(const DbcFile& database, const QString& fileName, QWidget* parent = nullptr);
  std::vector<const DbcMessage*> chosen() const;
  void setChosen(const std::string& name, bool chosen);
  QTableWidget* list() const { return list_; }

 private:
  const DbcFile& database_;
  QTableWidget* list_ = nullptr;
};

// How the window asks for the file and for the messages; tests replace them
// (an empty function restores the file dialog, or the list shown modally).
using DbcFileChooser = std::function<QString(QWidget* parent)>;
using DbcMessagePicker = std::function<std::optional<std::vector<const DbcMessage*>>(DbcImportDialog& list)>;
void setDbcFileChooser(DbcFileChooser chooser);
void setDbcMessagePicker(DbcMessagePicker picker);

// Adds `Btn_ImportDbc` and the message names to a J1939 frame table window.
void attachDbcImport(TableDialog& dialog);

// Appends `messages` of `database` (read from `file`) to the window's grid as
// one step: all rows or none, a refusal shown as an error. The database is
// kept in the project folder. True when rows were added.
bool importDbcMessages(TableDialog& dialog, const std::filesystem::path& file,
                       const std::vector<const DbcMessage*>& chosen);

}  // namespace tessaro
