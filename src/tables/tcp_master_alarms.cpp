/*
 * Builds the layout and rules of the DM1 alarm table and checks a filled grid against them.
 * defineDM1Schema fixes the grid's size, columns, key column, texts and window size.
 * validateDefineDM1 rebuilds that schema to learn which rows to visit and which texts to report
 * with. It then checks each row's cells in column order and returns the first failure.
 */
#include "tables/tcp_master_alarms.hpp"

#include <string>
#include <vector>

#include "common/text.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

TableSchema defineDM1Schema(ProductType type) {
  TableSchema s;
  s.window = kDefineDM1;
  s.gridName = "ACG";
  s.file = ProjectFile::DefineAlarmsDM1;
  s.rootName = "Define_Alarms_DM1";
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridRows = 101;
  // Each of the eight lamp columns is a text column 46 wide with its own header text.
  auto lamp = [](const char* attribute, int header) { return textColumn(attribute, header, 46); };
  s.columns = {rowNumberColumn(728, 35),
               textColumn(attr::Position, 729, 60),
               dropDownColumn(attr::Bit_Pos, 730, 45, {"0", "1", "2", "3", "4", "5", "6", "7"}),
               textColumn(attr::SNP, 731, 75),
               textColumn(attr::FMI, 732, 50),
               dropDownColumn(attr::CM, 733, 70, {"0", "1"}),
               dropDownColumn(attr::Ver_CM, 734, 65, {"1", "2", "3", "4"}),
               lamp(attr::MIL, 735),
               lamp(attr::RSL, 736),
               lamp(attr::AWL, 737),
               lamp(attr::PL, 738),
               lamp(attr::FMIL, 739),
               lamp(attr::FRSL, 740),
               lamp(attr::FAWL, 741),
               lamp(attr::FPL, 742),
               textColumn(attr::Mnemonic, 743, 170)};
  s.keyColumn = dm1Alarm::Position;
  // Rows below a blank Position are saved too.
  s.extent = TableExtent::SkipBlankKeyRows;
  s.captionText = 723;
  s.descriptionText = 724;
  s.okText = 725;
  s.cancelText = 726;
  s.deleteRowText = 727;
  // The table has no question of its own; it asks as the DM1 request table does.
  s.deleteQuestionText = 291;
  s.deleteQuestionSuffixText = 292;
  s.errorPrefixText = 744;
  s.clientWidth = 995;
  s.clientHeight = 337;
  return s;
}

std::optional<ValidationError> validateDefineDM1(const TableGrid& grid, const TextTable& texts, ProductType type) {
  const TableSchema schema = defineDM1Schema(type);
  auto fail = [&](int row, int column, int text) { return rowError(schema, texts, row, column, text); };
  using namespace dm1Alarm;
  // The rows visited are those tableRows picks from the schema and grid. The first bad cell ends
  // the check, so only one error is ever reported.
  for (int r : tableRows(schema, grid)) {
    if (!cellInRange(grid.cell(r, Position), -1, 0, 99)) {
      ValidationError e = fail(r, Position, 745);
      // The range's upper bound is appended to both the message and the detail, so their text ends
      // in 99.
      e.message += "99";
      e.detail += "99";
      return e;
    }
    if (!cellInRange(grid.cell(r, SNP), -1, 0, 524287)) return fail(r, SNP, 746);
    if (!cellInRange(grid.cell(r, FMI), -1, 0, 31)) return fail(r, FMI, 747);
    int cm = 0, version = 0;
    if (!cellInRange(grid.cell(r, CM), -1, 0, 1, &cm)) return fail(r, CM, 748);
    if (!cellInRange(grid.cell(r, Ver_CM), -1, 1, 4, &version)) return fail(r, Ver_CM, 749);
    // Both messages tell the version to follow the method.
    if (cm == 0 && version != 4) return fail(r, Ver_CM, 750);
    if (cm == 1 && version == 4) return fail(r, Ver_CM, 751);
    const int lamps[] = {MIL, RSL, AWL, PL, FMIL, FRSL, FAWL, FPL};
    for (int i = 0; i < 8; ++i)
      if (!cellInRange(grid.cell(r, lamps[i]), -1, 0, 3)) return fail(r, lamps[i], 752 + i);
  }
  return std::nullopt;
}

}  // namespace tessaro
