// Every failed test of the Modbus master tables names the cell it read and
// says in full what it wanted, while the message box keeps its exact text.
#include <gtest/gtest.h>

#include "tables/modbus_master_j1939.hpp"
#include "tables/modbus_master_requests.hpp"

using namespace tessaro;

namespace {

const TextTable& texts() {
  static const TextTable t;
  return t;
}

struct Case {
  const char* name;
  TableSchema (*schema)(ProductType);
  std::optional<ValidationError> (*validate)(const TableGrid&, const TextTable&, ProductType);
  int row;                          // the faulty row; rows above it are valid
  std::vector<std::string> cells;   // columns 1..n of that row
  std::vector<std::string> valid;   // a valid row of the same table
  int column;
  std::string message;              // the box, as before
  std::string status;               // the line under the grid
};

const std::vector<std::string> kRx = {"0", "61444", "0", "N", "", "", "N", ""};
const std::vector<std::string> kTx = {"6", "0", "65280", "128", "8", "N", "Y", "N", "", "", ""};
const std::vector<std::string> kRead = {"1", "Holding Register", "0", "2", "100", "0", "[1,2][3,4]", ""};
const std::vector<std::string> kWrite = {"1", "Holding Register", "0", "2", "0", "Y", "N", "0", "[1,2][3,4]", ""};

std::vector<std::string> with(std::vector<std::string> row, std::size_t col, std::string v) {
  row[col - 1] = std::move(v);
  return row;
}

}  // namespace

TEST(ValidationCell, EveryFailedTestNamesItsCellAndWhatItWanted) {
  const Case cases[] = {
      {"rx data page", receiveJ1939_803Schema, validateReceiveJ1939_803, 2, with(kRx, 1, ""), kRx, 1,
       "Error in row 2!! Data Page must be 0 or 1", "Row 2, Data Page: Data Page must be 0 or 1"},
      {"rx PGN", receiveJ1939_803Schema, validateReceiveJ1939_803, 1, with(kRx, 2, "0x1FEF1"), kRx, 2,
       "Error in row 1!! PGN must be between 0x0000 and 0xFFFF", "Row 1, PGN: PGN must be between 0x0000 and 0xFFFF"},
      {"rx source", receiveJ1939_803Schema, validateReceiveJ1939_803, 3, with(kRx, 3, "256"), kRx, 3,
       "Error in row 3!! Source Address must be between 0 and 255",
       "Row 3, Source Address: Source Address must be between 0 and 255"},
      {"rx start", receiveJ1939_803Schema, validateReceiveJ1939_803, 1, with(kRx, 5, "8"), kRx, 5,
       "Error in row 1!! Start Byte must be between 0 and 7", "Row 1, Start Byte: Start Byte must be between 0 and 7"},
      {"rx count", receiveJ1939_803Schema, validateReceiveJ1939_803, 1, with(with(kRx, 4, "Y"), 5, "1"), kRx, 6,
       "Error in row 1!! Start Byte plus Number Bytes must be between 1 and 1785",
       "Row 1, Num Bytes: Start Byte plus Number Bytes must be between 1 and 1785"},
      {"tx priority", transmitJ1939_803Schema, validateTransmitJ1939_803, 1, with(kTx, 1, "8"), kTx, 1,
       "Error in row 1!! Priority must be between 0 and 7", "Row 1, Priority: Priority must be between 0 and 7"},
      {"tx num byte", transmitJ1939_803Schema, validateTransmitJ1939_803, 2, with(kTx, 5, "0"), kTx, 5,
       "Error in row 2!! Num Byte must be between 1 and 1785", "Row 2, Num Byte: Num Byte must be between 1 and 1785"},
      {"tx send timer", transmitJ1939_803Schema, validateTransmitJ1939_803, 1, with(kTx, 8, "y"), kTx, 9,
       "Error in row 1!! Send Timer must be between 1 and 65535 ms",
       "Row 1, Send Timer: Send Timer must be between 1 and 65535 ms"},
      {"tx default values", transmitJ1939_803Schema, validateTransmitJ1939_803, 1, with(kTx, 10, "1,2"), kTx, 10,
       "Error in row 1!! Number of Default Values must be equal to Num Byte field",
       "Row 1, Default Values: Number of Default Values must be equal to Num Byte field"},
      {"read slave", modbusReadReq806Schema, validateModbusReadReq806, 4, with(kRead, 1, "0"), kRead, 1,
       "Error row 4!! Slave ID must be between 1 and 247", "Row 4, Slave ID: Slave ID must be between 1 and 247"},
      {"read NPoint names its limit", modbusReadReq806Schema, validateModbusReadReq806, 1, with(kRead, 4, "126"),
       kRead, 4, "Error row 1!! NPoint must be between 1 and ", "Row 1, NPoint: NPoint must be between 1 and 125"},
      {"read NPoint of inputs", modbusReadReq806Schema, validateModbusReadReq806, 1,
       with(with(kRead, 2, "Input Status"), 4, "2001"), kRead, 4, "Error row 1!! NPoint must be between 1 and ",
       "Row 1, NPoint: NPoint must be between 1 and 2000"},
      {"read max error", modbusReadReq806Schema, validateModbusReadReq806, 1, with(kRead, 6, "-1"), kRead, 6,
       "Error row 1!! Max Error must be between 0 and 100000000",
       "Row 1, Max Error: Max Error must be between 0 and 100000000"},
      {"read empty map", modbusReadReq806Schema, validateModbusReadReq806, 2, with(kRead, 7, ""), kRead, 7, "2",
       "Row 2, Registers / Status Map: 2 - Malformed map: it is empty; every point needs a pair [a,b]"},
      {"read malformed pair", modbusReadReq806Schema, validateModbusReadReq806, 1, with(kRead, 7, "[1,2][3;4]"),
       kRead, 7, "2", "Row 1, Registers / Status Map: 2 - Malformed map: pair 2 is not written as [a,b]: [3;4]"},
      {"read register out of range", modbusReadReq806Schema, validateModbusReadReq806, 1,
       with(kRead, 7, "[1,2][3,2001]"), kRead, 7, "3",
       "Row 1, Registers / Status Map: 3 - Map value out of range: pair 2 [3,2001]; both bytes must be 0 to 2000"},
      {"read wrong count", modbusReadReq806Schema, validateModbusReadReq806, 1, with(kRead, 7, "[1,2]"), kRead, 7,
       "4", "Row 1, Registers / Status Map: 4 - Wrong number of map pairs: 1 pairs for 2 points"},
      {"write NPoint of coils", modbusWriteReq806Schema, validateModbusWriteReq806, 1,
       with(with(kWrite, 2, "Coil Status"), 4, "1969"), kWrite, 4, "Error row 1!! NPoint must be between 1 and ",
       "Row 1, NPoint: NPoint must be between 1 and 1968"},
      {"write poll time", modbusWriteReq806Schema, validateModbusWriteReq806, 1, with(kWrite, 5, "x"), kWrite, 5,
       "Error row 1!! Poll Time must be between 0 and 100000000",
       "Row 1, Poll Time: Poll Time must be between 0 and 100000000"},
      {"write max error is column 8", modbusWriteReq806Schema, validateModbusWriteReq806, 1, with(kWrite, 8, ""),
       kWrite, 8, "Error row 1!! Max Error must be between 0 and 100000000",
       "Row 1, Max Error: Max Error must be between 0 and 100000000"},
      {"write status bit 0", modbusWriteReq806Schema, validateModbusWriteReq806, 1,
       with(with(kWrite, 2, "Coil Status"), 9, "[4,1][5,0]"), kWrite, 9, "3",
       "Row 1, Registers / Status Map: 3 - Map value out of range: pair 2 [5,0]; the byte must be 0 to 2000 and "
       "the bit 1 to 8"},
  };
  for (const Case& c : cases) {
    const TableSchema s = c.schema(5);
    TableGrid g(s);
    for (int r = 1; r <= c.row; ++r) {
      const auto& cells = r == c.row ? c.cells : c.valid;
      for (std::size_t k = 0; k < cells.size(); ++k) g.setCell(r, static_cast<int>(k) + 1, cells[k]);
    }
    const std::optional<ValidationError> e = c.validate(g, texts(), 5);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->row, c.row) << c.name;
    EXPECT_EQ(e->column, c.column) << c.name;
    EXPECT_EQ(e->message, c.message) << c.name;
    EXPECT_EQ(validationStatusLine(s, texts(), *e), c.status) << c.name;
  }
}
