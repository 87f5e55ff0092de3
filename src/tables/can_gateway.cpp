/*
 * Defines the table schemas and validation for the CAN receive and transmit frame tables. Both
 * schemas start from commonSchema, which lays out the row number, COB-ID, type, dimension and
 * eight byte columns. Each then adds its own trailing columns, target file and root element name.
 * Validation walks the rows tableRows yields and runs checkFrame on the shared columns, then the
 * table's own checks. It returns the first failure as a ValidationError built by rowError, and no
 * error when every row passes.
 */
#include "tables/can_gateway.hpp"

#include "common/text.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

namespace {

// Text indexes of one table; the transmit table's run parallel to the
// receive table's from its own base.
struct CanTableTexts {
  int caption, description, ok, cancel, deleteRow, insertRow;
  int firstHeader;  // "N", then one per column
  int errorPrefix;  // "Error in row "
  int typeBlank, cobId11, cobId29, dimension, firstByte;
  int deleteQuestion;
};
// Values follow the field order: caption, description, ok, cancel, deleteRow, insertRow,
// firstHeader, errorPrefix, typeBlank, cobId11, cobId29, dimension, firstByte, deleteQuestion.
constexpr CanTableTexts kRxTexts{595, 596, 597, 598, 599, 600, 601, 615, 616, 617, 618, 619, 620, 629};
constexpr CanTableTexts kTxTexts{630, 631, 632, 633, 634, 635, 636, 652, 653, 654, 655, 656, 657, 666};

constexpr int kByteWidth = 40;

// The columns up to Byte8, which both tables share.
TableSchema commonSchema(const char* window, ProductType type, const CanTableTexts& t) {
  TableSchema s;
  s.window = window;
  // The version comment is written only when this product type opens the window.
  s.writesVersionComment = typeOpensWindow(type, window);
  s.gridRows = 251;
  // Header texts run consecutively from firstHeader: COB-ID +1, Type +2, Dimension +3, and the
  // eight bytes +4 to +11, e.g. 605 to 612 for the receive table.
  s.columns = {rowNumberColumn(t.firstHeader, 30), textColumn(attr::CobID, t.firstHeader + 1, 84),
               dropDownColumn(attr::Type, t.firstHeader + 2, 96, {attr::CanType11Bits, attr::CanType29Bits}),
               textColumn(attr::Dimension, t.firstHeader + 3, 68)};
  for (int k = 0; k < 8; ++k) s.columns.push_back(textColumn(attr::CanBytes[k], t.firstHeader + 4 + k, kByteWidth));
  // The COB-ID column serves as the table's key.
  s.keyColumn = canframe::CobID;
  s.captionText = t.caption;
  s.descriptionText = t.description;
  s.okText = t.ok;
  s.cancelText = t.cancel;
  s.deleteRowText = t.deleteRow;
  s.insertRowText = t.insertRow;
  s.deleteQuestionText = t.deleteQuestion;
  s.errorPrefixText = t.errorPrefix;
  s.clientHeight = 337;
  return s;
}

// Steps 1 to 4 of both validations: type, identifier, dimension, bytes.
std::optional<ValidationError> checkFrame(const TableSchema& schema, const TextTable& texts, const CanTableTexts& t,
                                          const TableGrid& grid, int r) {
  using namespace canframe;
  auto fail = [&](int column, int text) { return rowError(schema, texts, r, column, text); };
  if (isBlank(grid.cell(r, Type))) return fail(Type, t.typeBlank);
  // Anything but the 11-bit item counts as a 29-bit frame.
  if (trimView(grid.cell(r, Type)) == attr::CanType11Bits) {
    // An 11-bit identifier must lie in 0..2047; any other type allows the 29-bit range
    // 0..0x1FFFFFFF.
    if (!cellInRange(grid.cell(r, CobID), -1, 0, 2047)) return fail(CobID, t.cobId11);
  } else if (!cellInRange(grid.cell(r, CobID), -1, 0, 0x1FFFFFFF)) {
    return fail(CobID, t.cobId29);
  }
  int dimension = 0;
  // The dimension read here, 1..8, sets how many byte columns are checked, e.g. 3 checks Byte1 to
  // Byte3 only.
  if (!cellInRange(grid.cell(r, Dimension), -1, 1, 8, &dimension)) return fail(Dimension, t.dimension);
  // Bytes past the dimension are neither checked nor changed.
  for (int k = 0; k < dimension; ++k)
    if (!cellInRange(grid.cell(r, Byte1 + k), -1, 0, 1999)) return fail(Byte1 + k, t.firstByte + k);
  return std::nullopt;
}

}  // namespace

TableSchema receiveCANFramesSchema(ProductType type) {
  TableSchema s = commonSchema(kReceiveCANFrames, type, kRxTexts);
  s.file = ProjectFile::CANReceive;
  s.rootName = "Receive_CAN";
  // Receive rows add a time-out and a mnemonic after Byte8, with header texts 613 and 614.
  s.columns.push_back(textColumn(attr::TimeOut, 613, 66));
  s.columns.push_back(textColumn(attr::Mnemonic, 614, 110));
  s.clientWidth = 800;
  return s;
}

TableSchema transmitCANFramesSchema(ProductType type) {
  TableSchema s = commonSchema(kTransmitCANFrames, type, kTxTexts);
  s.file = ProjectFile::CANTransmit;
  s.rootName = "Transmit_CAN";
  s.columns.push_back(checkBoxColumn(attr::DataChange, 648, 82));
  s.columns.push_back(checkBoxColumn(attr::Time, 649, 40));
  s.columns.push_back(textColumn(attr::Time_ms, 650, 64));
  s.columns.push_back(textColumn(attr::Mnemonic, 651, 105));
  s.clientWidth = 913;
  return s;
}

std::optional<ValidationError> validateReceiveCANFrames(const TableGrid& grid, const TextTable& texts,
                                                        ProductType type) {
  const TableSchema schema = receiveCANFramesSchema(type);
  for (int r : tableRows(schema, grid)) {
    if (auto e = checkFrame(schema, texts, kRxTexts, grid, r)) return e;
    // The time-out must lie in 0..100000000; checking stops at the first failing row, so only one
    // error is reported.
    if (!cellInRange(grid.cell(r, canrx::TimeOut), -1, 0, 100000000))
      return rowError(schema, texts, r, canrx::TimeOut, 628);
  }
  return std::nullopt;
}

std::optional<ValidationError> validateTransmitCANFrames(const TableGrid& grid, const TextTable& texts,
                                                         ProductType type) {
  const TableSchema schema = transmitCANFramesSchema(type);
  for (int r : tableRows(schema, grid)) {
    if (auto e = checkFrame(schema, texts, kTxTexts, grid, r)) return e;
    // Only an exact "Y" asks for the cycle time.
    if (grid.cell(r, cantx::Time) == "Y" && !cellInRange(grid.cell(r, cantx::Time_ms), -1, 0, 100000000))
      return rowError(schema, texts, r, cantx::Time_ms, 665);
  }
  return std::nullopt;
}

}  // namespace tessaro
