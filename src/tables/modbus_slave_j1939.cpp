/*
 * Builds the table descriptions of the slave gateway's J1939 receive and transmit windows and
 * checks their rows before saving. The receive description starts from the Modbus master's receive
 * description and changes the window, root and, for some product types, four attribute names. The
 * transmit description is built column by column. Each check walks the rows `tableRows` yields and
 * returns the error of the first failing cell, so the checks run in column order and later rows
 * are not looked at.
 */
#include "tables/modbus_slave_j1939.hpp"

#include "common/text.hpp"
#include "shell/project_vocabulary.hpp"
#include "tables/modbus_master_j1939.hpp"

namespace tessaro {

namespace {

// Some types keep their frames under other attribute names and root.
bool secondGeneration(ProductType type) { return productRules(type).cobFiles; }

}  // namespace

// The static_assert below guarantees that the `rxSlave` indexes address the same columns as the
// master's `rx803` indexes, so the master's column list can be edited here in place.
TableSchema receiveJ1939Schema(ProductType type) {
  // The Modbus master's receive window; types 7 and 9 name the frame fields
  // of their own files.
  static_assert(int{rxSlave::Mnemonic} == int{rx803::Mnemonic}, "the slave's receive columns are the master's");
  const bool g2 = secondGeneration(type);
  TableSchema s = receiveJ1939_803Schema(type);
  s.window = kReceiveJ1939;
  s.rootName = g2 ? "COBID" : "ReceiveJ1939";
  s.writesVersionComment = typeOpensWindow(type, s.window);
  // These four names are the ones `RegisterMapping::load` reads from a frames file of these types
  // (ID_DEV, MultiFrame, NByte), so the table and the mapping window agree on the file.
  if (g2) {
    s.columns[rxSlave::SourceAddress].attribute = attr::ID_DEV;
    s.columns[rxSlave::TransportProtocol].attribute = attr::MultiFrame;
    s.columns[rxSlave::NumBytes].attribute = attr::NByte;
    s.columns[rxSlave::CancelData].attribute = attr::Delete;
  }
  s.columns[rxSlave::Mnemonic].width = 186;
  s.keyColumn = rxSlave::PGN;
  s.clientWidth = 820;
  return s;
}

TableSchema transmitJ1939Schema(ProductType type) {
  TableSchema s;
  s.window = kTransmitJ1939;
  s.file = ProjectFile::J1939Transmit;
  s.rootName = "TransmitJ1939";
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridRows = 251;
  std::vector<std::string> kinds = {"On Data Change", "On Timer"};
  // "On Request" is offered only under the same product rule that lets `validateTransmitJ1939`
  // accept it.
  if (productRules(type).transmitOnRequest) kinds.push_back("On Request");
  s.columns = {rowNumberColumn(95),
               textColumn(attr::Priority, 96, 60),
               dataPageColumn(attr::DataPage, 97, 68),
               textColumn(attr::PGN, 98, 70),
               textColumn(attr::SourceAddress, 99, 95),
               dropDownColumn(attr::TransmitionType, 100, 120, std::move(kinds)),
               textColumn(attr::SendTimer, 101, 80),
               textColumn(attr::Mnemonic, 102, 205)};
  s.keyColumn = txSlave::PGN;
  s.captionText = 93;
  s.descriptionText = 94;
  s.okText = 103;
  s.cancelText = 104;
  s.deleteRowText = 105;
  s.deleteQuestionText = 106;
  s.errorPrefixText = 107;
  s.clientWidth = 774;
  s.clientHeight = 337;
  return s;
}

std::optional<ValidationError> validateReceiveJ1939(const TableGrid& grid, const TextTable& texts, ProductType type) {
  const TableSchema schema = receiveJ1939Schema(type);
  auto fail = [&](int row, int column, int text) { return rowError(schema, texts, row, column, text); };
  using namespace rxSlave;
  // Checks stop at the first bad cell; the returned error names its row, column and message text.
  for (int r : tableRows(schema, grid)) {
    if (isBlank(grid.cell(r, DataPage))) return fail(r, DataPage, 88);
    if (!cellInRange(grid.cell(r, PGN), -1, 0, 65535)) return fail(r, PGN, 89);
    if (!cellInRange(grid.cell(r, SourceAddress), -1, 0, 255)) return fail(r, SourceAddress, 90);
    // Only a cell that is exactly "Y" counts as a multi-frame transfer; any other text, blank
    // included, skips the start byte and byte count checks.
    if (grid.cell(r, TransportProtocol) != "Y") continue;  // single frames: start and count unchecked
    int start = 0;
    // Some product types count the start byte from 0, the others from 1; each case has its own
    // message.
    if (productRules(type).slaveStartByteFromZero) {
      if (!cellInRange(grid.cell(r, StartByte), -1, 0, 1785, &start)) return fail(r, StartByte, 685);
    } else if (!cellInRange(grid.cell(r, StartByte), -1, 1, 1785, &start)) {
      return fail(r, StartByte, 91);
    }
    const int count = Text_To_Int(grid.cell(r, NumBytes), -1);
    // The sum is taken in long long so a huge count cannot overflow. An unreadable count reads as
    // -1 and fails. Example: start 1780 with count 5 ends at 1785 and passes, while count 6 gives
    // 1786 and fails.
    if (count <= 0 || static_cast<long long>(start) + count > 1785) return fail(r, NumBytes, 92);
  }
  return std::nullopt;
}

std::optional<ValidationError> validateTransmitJ1939(const TableGrid& grid, const TextTable& texts, ProductType type) {
  const TableSchema schema = transmitJ1939Schema(type);
  auto fail = [&](int row, int column, int text) { return rowError(schema, texts, row, column, text); };
  using namespace txSlave;
  for (int r : tableRows(schema, grid)) {
    if (!cellInRange(grid.cell(r, Priority), -1, 0, 7)) return fail(r, Priority, 108);
    if (isBlank(grid.cell(r, DataPage))) return fail(r, DataPage, 109);
    if (!cellInRange(grid.cell(r, PGN), -1, 0, 65535)) return fail(r, PGN, 110);
    // The transmit side allows source addresses up to 239, the receive side up to 255.
    if (!cellInRange(grid.cell(r, SourceAddress), -1, 0, 239)) return fail(r, SourceAddress, 111);
    // Compared in upper case without the blanks around it; saved as typed.
    const std::string kind = toUpperAscii(trimView(grid.cell(r, TransmitionType)));
    const bool onRequest = productRules(type).transmitOnRequest;
    const bool known = kind == "ON DATA CHANGE" || kind == "ON TIMER" || (onRequest && kind == "ON REQUEST");
    if (!known) return fail(r, TransmitionType, onRequest ? 318 : 112);
    // The send timer is checked only for "On Timer" rows, so other kinds may leave it blank.
    if (kind == "ON TIMER" && !cellInRange(grid.cell(r, SendTimer), -1, 1, 65535)) return fail(r, SendTimer, 113);
  }
  return std::nullopt;
}

}  // namespace tessaro
