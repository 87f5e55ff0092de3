/*
 * Builds the grid schemas of the CANopen transmit and receive PDO tables and checks their rows.
 * Each schema fixes the table's file, root element, column list and the text indexes of its
 * window. Each validator rebuilds the schema for the product type and walks the rows that
 * tableRows yields. It returns the first error that checkPdoRow or the transmit-only timer check
 * produces, built by rowError. Nothing is kept between calls.
 */
#include "tables/canopen_pdo.hpp"

#include "common/text.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

namespace {

// The J1939 frames a PDO can point to: the receive table's for a transmit
// PDO, the transmit table's for a receive PDO.
FrameListSource framesOf(ProjectFile file) { return {file, {attr::PGN, attr::SourceAddress}}; }

// The texts of the four messages both tables share.
struct PdoTexts {
  // Text indexes of the messages for a bad COB-ID, a bad dimension, a bad start byte, and
  // dimension plus start running past byte 8, in that order; each validator passes its own four.
  int cobId, dimension, startByte, together;
};

// Checks 1 to 4, common to both tables.
std::optional<ValidationError> checkPdoRow(const TableSchema& schema, const TextTable& texts, int r,
                                           const TableGrid& grid, const PdoTexts& t) {
  // Both tables begin with these three columns.
  static_assert(int{tpdo::CobId} == int{rpdo::CobId} && int{tpdo::Dimension} == int{rpdo::Dimension} &&
                int{tpdo::StartByte} == int{rpdo::StartByte});
  using namespace tpdo;
  // Each failure names the column the message points at, so rowError can mark that cell of row r.
  auto fail = [&](int column, int text) { return rowError(schema, texts, r, column, text); };
  // The COB-ID must parse to 0..2047, the range of an 11-bit CAN identifier; its value is not
  // kept.
  if (!cellInRange(grid.cell(r, CobId), -1, 0, 2047)) return fail(CobId, t.cobId);
  int dimension = 0, start = 0;
  // Dimension and start byte must each be 1..8, and both are read out for the combined check.
  if (!cellInRange(grid.cell(r, Dimension), -1, 1, 8, &dimension)) return fail(Dimension, t.dimension);
  // Example: start 5 with dimension 4 covers bytes 5..8 and passes (4 + 5 = 9); dimension 5 would
  // reach byte 9 and fail on the Dimension column.
  if (!cellInRange(grid.cell(r, StartByte), -1, 1, 8, &start)) return fail(StartByte, t.startByte);
  // The data runs past byte 8; as with every start and count, the count is the cell to change.
  if (dimension + start > 9) return fail(Dimension, t.together);
  return std::nullopt;
}

}  // namespace

// Column order must match the tpdo enum, because the validators read cells by those constants;
// only the OnCAN check box goes through optionalColumn.
TableSchema tpdoSchema(ProductType type) {
  TableSchema s;
  s.window = kDefineTPDO;
  s.file = ProjectFile::CANopenTPDO;
  s.rootName = "Define_TPDO";
  // Whether the saved file carries a version comment follows typeOpensWindow for this product type
  // and window.
  s.writesVersionComment = typeOpensWindow(type, s.window);
  // One header row plus kMaxPdos data rows.
  s.gridRows = kMaxPdos + 1;
  s.columns = {rowNumberColumn(502, 30),
               textColumn(attr::COB_ID, 503, 55),
               textColumn(attr::Dimension, 504, 70),
               textColumn(attr::Offset, 505, 70),
               frameReferenceColumn(attr::Frame_J1939, 506, 100, framesOf(ProjectFile::J1939Receive)),
               checkBoxColumn(attr::DataChange, 507, 85),
               optionalColumn(checkBoxColumn(attr::OnCAN, 571, 60)),
               checkBoxColumn(attr::OnTimer, 508, 65),
               textColumn(attr::SendTimer, 509, 75),
               textColumn(attr::Mnemonic, 510, 83)};
  s.keyColumn = tpdo::CobId;
  s.captionText = 500;
  s.descriptionText = 501;
  s.okText = 511;
  s.cancelText = 512;
  s.deleteRowText = 513;
  s.insertRowText = 514;
  s.deleteQuestionText = 521;
  s.errorPrefixText = 515;
  s.clientWidth = 700;
  s.clientHeight = 337;
  return s;
}

// Same layout as the transmit schema without the timer and check-box columns; its frame column
// lists the J1939 transmit table's frames.
TableSchema rpdoSchema(ProductType type) {
  TableSchema s;
  s.window = kDefineRPDO;
  s.file = ProjectFile::CANopenRPDO;
  s.rootName = "Define_RPDO";
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridRows = kMaxPdos + 1;
  s.columns = {rowNumberColumn(435, 30),
               textColumn(attr::COB_ID, 436, 80),
               textColumn(attr::Dimension, 437, 80),
               textColumn(attr::Offset, 438, 80),
               frameReferenceColumn(attr::Frame_J1939, 439, 150, framesOf(ProjectFile::J1939Transmit)),
               textColumn(attr::Mnemonic, 440, 268)};
  s.keyColumn = rpdo::CobId;
  s.captionText = 433;
  s.descriptionText = 434;
  s.okText = 441;
  s.cancelText = 442;
  s.deleteRowText = 443;
  s.insertRowText = 444;
  s.deleteQuestionText = 450;
  s.errorPrefixText = 445;
  s.clientWidth = 700;
  s.clientHeight = 337;
  return s;
}

// Example: OnTimer "y" with SendTimer "0" fails with text 520 on SendTimer, while an empty OnTimer
// leaves SendTimer unchecked.
std::optional<ValidationError> validateTPDO(const TableGrid& grid, const TextTable& texts, ProductType type) {
  const TableSchema schema = tpdoSchema(type);
  for (int r : tableRows(schema, grid)) {
    if (auto e = checkPdoRow(schema, texts, r, grid, {516, 517, 518, 519})) return e;
    // The comparison is made after upper-casing, so a lower-case "y" also turns the timer check
    // on.
    if (toUpperAscii(grid.cell(r, tpdo::OnTimer)) == "Y" && !cellInRange(grid.cell(r, tpdo::SendTimer), -1, 1, 1000000))
      return rowError(schema, texts, r, tpdo::SendTimer, 520);
  }
  return std::nullopt;
}

// Receive PDOs get only the shared checks, and the first failing row is returned.
std::optional<ValidationError> validateRPDO(const TableGrid& grid, const TextTable& texts, ProductType type) {
  const TableSchema schema = rpdoSchema(type);
  for (int r : tableRows(schema, grid))
    if (auto e = checkPdoRow(schema, texts, r, grid, {446, 447, 448, 449})) return e;
  return std::nullopt;
}

}  // namespace tessaro
