/*
 * Describes the two J1939 tables of the Modbus master gateways and checks their rows. Each
 * validator rebuilds its table's schema for the product type and walks the rows that `tableRows`
 * yields. The first failing cell ends the walk, and `rowError` turns it into an error carrying
 * that cell's row, column and message text. The transmit check hands its Default Values cell to
 * `Check_Default_Values`. `receiveRowByteCount` reads a receive row's byte count using the same
 * blank-means-8 rule as the single-frame check.
 */
#include "tables/modbus_master_j1939.hpp"

#include "common/text.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

TableSchema receiveJ1939_803Schema(ProductType type) {
  TableSchema s;
  s.window = kReceiveJ1939_803;
  s.file = ProjectFile::J1939Receive;
  s.rootName = "ReceiveJ1939";
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridRows = 251;
  // Column 0 holds the row number, and the remaining entries follow the `rx803` enum order, so
  // each column's index equals its enum value, `keyColumn` included.
  s.columns = {rowNumberColumn(74),
               dataPageColumn(attr::DataPage, 75, 68),
               textColumn(attr::PGN, 76, 70),
               textColumn(attr::SourceAddress, 77, 95),
               checkBoxColumn(attr::TransportProtocol, 78, 115),
               textColumn(attr::StartByte, 79, 70),
               textColumn(attr::NumBytes, 80, 70),
               checkBoxColumn(attr::CancelData, 81, 80),
               textColumn(attr::Mnemonic, 82, 140)};
  s.keyColumn = rx803::PGN;
  s.captionText = 72;
  s.descriptionText = 73;
  s.okText = 83;
  s.cancelText = 84;
  s.deleteRowText = 85;
  s.deleteQuestionText = 86;
  s.errorPrefixText = 87;
  s.clientWidth = 774;
  s.clientHeight = 337;
  return s;
}

TableSchema transmitJ1939_803Schema(ProductType type) {
  TableSchema s;
  s.window = kTransmitJ1939_803;
  s.file = ProjectFile::J1939Transmit;
  s.rootName = "TransmitJ1939";
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridRows = 251;
  // The column is built even when hidden. Without it, Mnemonic would shift from index 11 to 10,
  // and every `tx803` index after SendTimer would point at the wrong column.
  ColumnSchema defaults = optionalColumn(textColumn(attr::DefaultValues, 819, 150));  // newer than the file format
  const bool withDefaults = productRules(type).transmitDefaultValues;
  defaults.hidden = !withDefaults;
  s.columns = {rowNumberColumn(95),
               textColumn(attr::Priority, 96, 55),
               dataPageColumn(attr::DataPage, 97, 68),
               textColumn(attr::PGN, 98, 62),
               textColumn(attr::SourceAddress, 99, 92),
               textColumn(attr::NumByte, 329, 65),
               checkBoxColumn(attr::Request, 330, 60),
               checkBoxColumn(attr::DataChange, 331, 80),
               checkBoxColumn(attr::OnTimer, 332, 65),
               textColumn(attr::SendTimer, 333, 75),
               defaults,
               textColumn(attr::Mnemonic, 102, withDefaults ? 110 : 96)};
  s.keyColumn = tx803::PGN;
  s.captionText = 93;
  s.descriptionText = 94;
  s.okText = 103;
  s.cancelText = 104;
  s.deleteRowText = 105;
  s.deleteQuestionText = 106;
  s.errorPrefixText = 107;
  // The wider client area makes room for the 150-wide defaults column and the Mnemonic column's
  // extra 14.
  s.clientWidth = withDefaults ? 954 : 774;
  s.clientHeight = 337;
  return s;
}

std::optional<ValidationError> validateReceiveJ1939_803(const TableGrid& grid, const TextTable& texts,
                                                        ProductType type) {
  const TableSchema schema = receiveJ1939_803Schema(type);
  auto fail = [&](int row, int column, int text) { return rowError(schema, texts, row, column, text); };
  using namespace rx803;
  for (int r : tableRows(schema, grid)) {
    // Only a truly empty cell fails here. A cell of spaces passes, whereas the transmit table uses
    // `isBlank` for the same column.
    if (grid.cell(r, DataPage).empty()) return fail(r, DataPage, 88);  // any text at all passes
    if (!cellInRange(grid.cell(r, PGN), -1, 0, 65535)) return fail(r, PGN, 89);
    if (!cellInRange(grid.cell(r, SourceAddress), -1, 0, 255)) return fail(r, SourceAddress, 90);
    int start = 0, count = 0;
    // The match is exact and case-sensitive, so a lowercase "y" takes the single-frame branch
    // below.
    if (grid.cell(r, TransportProtocol) == "Y") {
      // 0 is a valid start although the message names 1.
      if (!cellInRange(grid.cell(r, StartByte), -1, 0, 1785, &start)) return fail(r, StartByte, 91);
      count = Text_To_Int(grid.cell(r, NumBytes), -1);
      // The sum is done in long long so a huge count cannot wrap. For example, start 1780 with
      // count 6 gives 1786 and fails.
      if (count <= 0 || static_cast<long long>(start) + count > 1785) return fail(r, NumBytes, 92);
    } else {
      // Empty cells stand for the whole 8-byte frame.
      if (!cellInRange(grid.cell(r, StartByte), 0, 0, 7, &start)) return fail(r, StartByte, 326);
      // A blank count is read as 8, so any start other than 0 needs an explicit count. For
      // example, start 3 with a blank count gives 3 + 8 = 11, which is over 8 and fails.
      count = Text_To_Int(grid.cell(r, NumBytes), 8);
      if (count <= 0 || static_cast<long long>(start) + count > 8) return fail(r, NumBytes, 327);
    }
  }
  return std::nullopt;
}

std::optional<ValidationError> validateTransmitJ1939_803(const TableGrid& grid, const TextTable& texts,
                                                         ProductType type) {
  const TableSchema schema = transmitJ1939_803Schema(type);
  auto fail = [&](int row, int column, int text) { return rowError(schema, texts, row, column, text); };
  using namespace tx803;
  for (int r : tableRows(schema, grid)) {
    if (!cellInRange(grid.cell(r, Priority), -1, 0, 7)) return fail(r, Priority, 108);
    if (isBlank(grid.cell(r, DataPage))) return fail(r, DataPage, 109);  // blanks count as empty here
    if (!cellInRange(grid.cell(r, PGN), -1, 0, 65535)) return fail(r, PGN, 110);
    // Source addresses stop at 239 here, while the receive table accepts up to 255.
    if (!cellInRange(grid.cell(r, SourceAddress), -1, 0, 239)) return fail(r, SourceAddress, 111);
    int numByte = 0;
    // `numByte` is kept because the Default Values list must hold exactly this many bytes.
    if (!cellInRange(grid.cell(r, NumByte), -1, 1, 1785, &numByte)) return fail(r, NumByte, 328);
    // Unlike the receive table's TransportProtocol check, this flag is upper-cased before it is
    // compared.
    if (toUpperAscii(grid.cell(r, OnTimer)) == "Y" && !cellInRange(grid.cell(r, SendTimer), -1, 1, 65535))
      return fail(r, SendTimer, 113);
    if (productRules(type).transmitDefaultValues && !isBlank(grid.cell(r, DefaultValues))) {
      const int check = Check_Default_Values(trimView(grid.cell(r, DefaultValues)), numByte);
      if (check == 2) return fail(r, DefaultValues, 820);
      if (check == 3) return fail(r, DefaultValues, 821);
    }
  }
  return std::nullopt;
}

// Splits on commas and trims each piece. Any piece that is out of range or not a number returns 2
// at once, before the count is compared. For example, "1, 2,,3," gives the pieces "1", "2", "",
// "3". That is a count of 3, so the result is 1 when Num_Byte is 3. An all-blank text counts 0.
int Check_Default_Values(std::string_view text, int Num_Byte) {
  std::string_view rest = text;
  int count = 0;
  do {
    std::string_view piece;
    const std::size_t comma = rest.find(',');
    if (comma != std::string_view::npos) {
      piece = trimView(rest.substr(0, comma));
      rest = trimView(rest.substr(comma + 1));
    } else {
      piece = trimView(rest);
      rest = {};
    }
    // In a do-while loop, `continue` jumps to the loop condition, so an empty piece that left
    // `rest` empty ends the loop.
    if (piece.empty()) continue;
    const int value = Text_To_Int(piece, -1);
    if (value < 0 || value > 255) return 2;
    ++count;
  } while (!rest.empty());
  return count == Num_Byte ? 1 : 3;
}

// Follows the same rule as the receive check: a blank cell is the whole 8-byte frame, and text
// that is not a number counts 0 bytes.
int receiveRowByteCount(std::string_view numBytesCell) {
  if (isBlank(numBytesCell)) return 8;
  return Text_To_Int(trimView(numBytesCell), 0);
}

}  // namespace tessaro
