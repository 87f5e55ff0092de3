/*
 * Builds the layouts of three J1939 frame windows and the checks their rows pass before saving.
 * Each layout follows the product type's record: whether the type keeps COBID files (another root
 * name and column names), how many receive rows it has, and whether transmit rows carry Num Byte.
 * Each check rebuilds its schema for the type, walks tableRows in order and returns the first
 * error it finds. The receive check, and the transmit check of Num Byte types, also add up the
 * bytes the rows hold against a budget.
 */
#include "tables/j1939_frames.hpp"

#include "common/text.hpp"
#include "shell/project_vocabulary.hpp"

namespace tessaro {

namespace {

// Some types keep their frames in RCobDef.xml / TCobDef.xml with names of
// their own.
bool cobFiles(ProductType type) { return productRules(type).cobFiles; }

}  // namespace

int receiveFrameRows(ProductType type) { return productRules(type).frameRows; }

bool transmitHasNumByte(ProductType type) { return productRules(type).transmitNumByte; }

TableSchema receiveJ1939Frame805Schema(ProductType type) {
  const bool cob = cobFiles(type);
  TableSchema s;
  s.window = kReceiveJ1939Frame805;
  s.file = ProjectFile::J1939Receive;
  s.rootName = cob ? "COBID" : "ReceiveNMEA2000";
  s.writesVersionComment = typeOpensWindow(type, s.window);
  // The extra grid row is row 0; frame rows are numbered from 1.
  s.gridRows = receiveFrameRows(type) + 1;
  // The order must match the rx805 enum, because the checks use those names as column indices:
  // DataPage is 1 and Mnemonic is 10.
  s.columns = {rowNumberColumn(528),
               dataPageColumn(attr::DataPage, 529, 68),
               textColumn(attr::PGN, 530, 62),
               textColumn(cob ? attr::ID_DEV : attr::SourceAddress, 531, 95),
               checkBoxColumn(cob ? attr::MultiFrame : attr::TransportProtocol, 532, 115),
               textColumn(attr::StartByte, 533, 70),
               textColumn(cob ? attr::NByte : attr::NumBytes, 534, 70),
               checkBoxColumn(cob ? attr::Delete : attr::CancelData, 535, 80),
               optionalColumn(checkBoxColumn(attr::OnRequest, 536, 75), "N"),
               optionalColumn(textColumn(attr::OnReq_Time, 537, 65), "1000"),
               textColumn(attr::Mnemonic, 538, 110)};
  s.keyColumn = rx805::PGN;
  s.captionText = 522;
  s.descriptionText = 523;
  s.okText = 524;
  s.cancelText = 525;
  s.deleteRowText = 526;
  s.insertRowText = 527;
  s.deleteQuestionText = 547;
  s.errorPrefixText = 539;
  s.clientWidth = 876;
  s.clientHeight = 337;
  return s;
}

TableSchema transmitJ1939Frame805Schema(ProductType type) {
  const bool cob = cobFiles(type);
  const bool numByte = transmitHasNumByte(type);
  TableSchema s;
  s.window = kTransmitJ1939Frame805;
  s.file = ProjectFile::J1939Transmit;
  s.rootName = cob ? "COBID" : "ReceiveNMEA2000";  // the same root as the receive file
  s.writesVersionComment = typeOpensWindow(type, s.window);
  s.gridRows = receiveFrameRows(type) + 1;
  // Types without Num Byte still get the column, fixed at "8", so their rows hold 8 whatever a
  // database message says.
  const ColumnSchema numByteColumn = textColumn(attr::NumByte, 707, 65);
  // The order must match the tx805 enum: Priority is 1, NumByte is 5 and Mnemonic is 10.
  s.columns = {rowNumberColumn(554),
               textColumn(attr::Priority, 555, 55),
               dataPageColumn(cob ? attr::DP : attr::DataPage, 556, 68),
               textColumn(attr::PGN, 557, 62),
               textColumn(cob ? attr::ID_DEV : attr::SourceAddress, 558, 95),
               numByte ? optionalColumn(numByteColumn, "8") : fixedColumn(numByteColumn, "8"),
               optionalColumn(checkBoxColumn(attr::OnRequest, 559, 75), "N"),
               optionalColumn(checkBoxColumn(attr::DataChange, 560, 80), "N"),
               optionalColumn(checkBoxColumn(attr::OnTimer, 561, 65), "N"),
               optionalColumn(textColumn(attr::OnTimer_Time, 562, 65), "1000"),
               textColumn(attr::Mnemonic, 563, numByte ? 88 : 153)};
  s.keyColumn = tx805::Priority;
  s.captionText = 548;
  s.descriptionText = 549;
  s.okText = 550;
  s.cancelText = 551;
  s.deleteRowText = 552;
  s.insertRowText = 553;
  s.deleteQuestionText = 570;
  s.errorPrefixText = 564;
  s.clientWidth = 784;
  s.clientHeight = 337;
  return s;
}

TableSchema transmitJ1939FrameAtmel808Schema(ProductType type) {
  TableSchema s;
  s.window = kTransmitJ1939FrameAtmel808;
  s.file = ProjectFile::J1939Transmit;
  s.rootName = "COBID";
  s.writesVersionComment = typeOpensWindow(type, s.window);
  // 250 frame rows plus row 0, for every type.
  s.gridRows = 251;
  // The order must match the tx808 enum, from Priority at 1 to Mnemonic at 5.
  s.columns = {
      rowNumberColumn(673),           textColumn(attr::Priority, 674, 55), dataPageColumn(attr::DP, 675, 68),
      textColumn(attr::PGN, 676, 62), textColumn(attr::ID_DEV, 677, 95),   textColumn(attr::Mnemonic, 678, 150)};
  s.keyColumn = tx808::PGN;
  s.captionText = 667;
  s.descriptionText = 668;
  s.okText = 669;
  s.cancelText = 670;
  s.deleteRowText = 671;
  s.insertRowText = 672;
  s.deleteQuestionText = 684;
  s.errorPrefixText = 679;
  s.clientWidth = 500;
  s.clientHeight = 337;
  return s;
}

std::optional<ValidationError> validateReceiveJ1939Frame805(const TableGrid& grid, const TextTable& texts,
                                                            ProductType type) {
  const TableSchema schema = receiveJ1939Frame805Schema(type);
  auto fail = [&](int row, int column, int text) { return rowError(schema, texts, row, column, text); };
  using namespace rx805;
  const ProductInfo& product = productRules(type);
  // Only a positive budget in the type's record replaces the 2000 bytes.
  const int budget = product.frameByteBudget > 0 ? product.frameByteBudget : kReceiveByteBudget;
  long long sum = 0;
  for (int r : tableRows(schema, grid)) {
    // The data page is only required to be filled; its value is not checked.
    if (isBlank(grid.cell(r, DataPage))) return fail(r, DataPage, 540);
    if (!cellInRange(grid.cell(r, PGN), -1, 0, 65535)) return fail(r, PGN, 541);
    if (!cellInRange(grid.cell(r, SourceAddress), -1, 0, 255)) return fail(r, SourceAddress, 542);
    // A frame without the transport protocol counts 8 bytes, whatever its Num Bytes cell holds.
    long long count = 8;
    if (grid.cell(r, TransportProtocol) == "Y") {
      int start = 0;
      if (product.frameStartByteFromOne) {
        if (!cellInRange(grid.cell(r, StartByte), -1, 1, 1785, &start)) return fail(r, StartByte, 779);
      } else if (!cellInRange(grid.cell(r, StartByte), -1, 0, 1785, &start)) {
        return fail(r, StartByte, 543);
      }
      // A cell that Text_To_Int cannot read gives its default of -1 and is refused by count <= 0.
      // Start plus count must stay within 1785: start 1000 with 800 bytes (1800) is refused, while
      // 985 with 800 passes.
      count = Text_To_Int(grid.cell(r, NumBytes), -1);
      if (count <= 0 || start + count > 1785) return fail(r, NumBytes, 544);
    }
    // With the 2000-byte budget, 250 plain frames make exactly 2000 and pass; 249 plain frames and
    // one 9-byte multi-frame row make 2001 and fail at that last row.
    sum += count;
    // The budget is the whole table's, so no one cell is at fault.
    if (sum > budget) {
      // A type's own budget has a message that is not in the text table.
      if (product.frameByteBudget > 0) {
        const std::string over = "!! The Configuration use more of " + std::to_string(budget) + " bytes";
        return ValidationError{r, "Error in row " + std::to_string(r) + over, false, 0, over};
      }
      return rowError(schema, texts, r, 545);
    }
    // 1 is refused although the message names 0.
    if (grid.cell(r, OnRequest) == "Y" && !cellInRange(grid.cell(r, OnReqTime), -1, 2, 10000000))
      return fail(r, OnReqTime, 546);
  }
  return std::nullopt;
}

std::optional<ValidationError> validateTransmitJ1939Frame805(const TableGrid& grid, const TextTable& texts,
                                                             ProductType type) {
  const TableSchema schema = transmitJ1939Frame805Schema(type);
  auto fail = [&](int row, int column, int text) { return rowError(schema, texts, row, column, text); };
  using namespace tx805;
  // Only Num Byte types sum their bytes; the others have no transmit budget.
  const bool numByte = transmitHasNumByte(type);
  long long sum = 0;
  for (int r : tableRows(schema, grid)) {
    if (!cellInRange(grid.cell(r, Priority), -1, 0, 7)) return fail(r, Priority, 565);
    if (isBlank(grid.cell(r, DataPage))) return fail(r, DataPage, 566);
    // Transmit PGNs may reach 131071 (0x1FFFF), while the receive and simple tables stop at 65535.
    if (!cellInRange(grid.cell(r, PGN), -1, 0, 131071)) return fail(r, PGN, 567);
    if (!cellInRange(grid.cell(r, SourceAddress), -1, 0, 255)) return fail(r, SourceAddress, 568);
    if (numByte) {
      int bytes = 0;
      if (!cellInRange(grid.cell(r, NumByte), -1, 1, 1785, &bytes)) return fail(r, NumByte, 708);
      sum += bytes;
    }
    // The timer period is checked only for rows sent on the timer, and it must be at least 1.
    if (grid.cell(r, OnTimer) == "Y" && !cellInRange(grid.cell(r, OnTimerTime), -1, 1, 10000000))
      return fail(r, OnTimerTime, 569);
  }
  // The total is checked once every row passed; its message names no row.
  if (numByte && sum > kTransmitByteBudget) return ValidationError{0, texts[823], false, 0, {}};
  return std::nullopt;
}

std::optional<ValidationError> validateTransmitJ1939FrameAtmel808(const TableGrid& grid, const TextTable& texts,
                                                                  ProductType type) {
  const TableSchema schema = transmitJ1939FrameAtmel808Schema(type);
  auto fail = [&](int row, int column, int text) { return rowError(schema, texts, row, column, text); };
  using namespace tx808;
  // The simple table checks only the identity cells and has no byte budget.
  for (int r : tableRows(schema, grid)) {
    if (!cellInRange(grid.cell(r, Priority), -1, 0, 7)) return fail(r, Priority, 680);
    if (isBlank(grid.cell(r, DataPage))) return fail(r, DataPage, 681);
    if (!cellInRange(grid.cell(r, PGN), -1, 0, 65535)) return fail(r, PGN, 682);
    if (!cellInRange(grid.cell(r, SourceAddress), -1, 0, 255)) return fail(r, SourceAddress, 683);
  }
  return std::nullopt;
}

}  // namespace tessaro
