// The seeds of the compiler and bank-dump fuzz targets that hold projects at
// every capacity of the type 5 image: 1024 frames (768 received, 256
// transmitted), 1024 requests, 2048 bytes of transmit data, receive data
// offsets up to 65535 and a bank2.bin that fills its 98304 bytes. The seeds
// are made here and compared with the committed files, so they cannot drift
// from what the image accepts. TESSARO_WRITE_FUZZ_SEEDS=1 writes them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "compiler/bank.hpp"
#include "compiler/j1939_frame_entries.hpp"
#include "compiler/modbus_master_dump.hpp"
#include "compiler/modbus_master_layout.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

constexpr int kReceive = 768, kTransmit = 256, kRequests = 1024;
constexpr int kPointsPerRequest = 11;  // (98304 - 32 x 1024 - 20 x 1024) / 4 / 1024

std::string receiveTable() {
  // 767 frames of 85 or 86 bytes fill the offsets up to 65535; the last
  // frame starts there.
  std::string x = "<ReceiveJ1939>";
  for (int i = 0; i < kReceive; ++i) {
    const int bytes = i == kReceive - 1 ? 8 : (i < 340 ? 86 : 85);
    x += "<row PGN=\"" + std::to_string(0xF000 + i) + "\" TransportProtocol=\"Y\" NumBytes=\"" + std::to_string(bytes) +
         "\"/>";
  }
  return x + "</ReceiveJ1939><!--SW_VERSION = 1.402-->";
}

std::string transmitTable() {
  std::string x = "<TransmitJ1939>";
  for (int i = 0; i < kTransmit; ++i)
    x += "<row Priority=\"6\" PGN=\"" + std::to_string(0xFF00 + i) + "\" NumByte=\"8\" OnTimer=\"Y\" SendTimer=\"" +
         std::to_string(10 * (i + 1)) + "\" DefaultValues=\"" + std::to_string(i) + ",1,2,3,4,5,6,7\"/>";
  return x + "</TransmitJ1939><!--SW_VERSION = 1.402-->";
}

std::string requestTable(bool write) {
  std::string x = "<ModbusWriteRequest>";
  for (int i = 0; i < kRequests / 2; ++i) {
    const bool bits = i % 2 == 0;
    x += std::string("<row SlaveID=\"") + std::to_string(1 + i % 247) + "\" Type=\"" +
         (bits ? "Coil Status" : "Holding Register") + "\" Address=\"" + std::to_string(i * 16) + "\" NPoint=\"" +
         std::to_string(kPointsPerRequest) + "\" PollTime=\"100\" MaxError=\"3\"";
    if (write) x += " OnChange=\"Y\"";
    if (i % 8 == 0) {  // a map on some requests; the others keep (0,0) slots
      x += " Regs_Status_Map=\"";
      for (int k = 0; k < kPointsPerRequest; ++k)
        x += "[" + std::to_string(1 + (i + k) % 2000) + "," + std::to_string(bits ? 1 + k % 8 : 2000 - k) + "]";
      x += "\"";
    }
    x += "/>";
  }
  return x + "</ModbusWriteRequest><!--SW_VERSION = 1.402-->";
}

// The compiler target's input: the five files joined by NUL bytes.
std::string compilerSeed() {
  const std::string parGen =
      "<Par_Gen><J1939_BAUDRATE>6</J1939_BAUDRATE><J1939_TIMEOUT>7</J1939_TIMEOUT><J1939_Device_ID>239"
      "</J1939_Device_ID><MODBUS_MASTER_BAUDRATE>7</MODBUS_MASTER_BAUDRATE></Par_Gen><!--SW_VERSION = 1.402-->";
  std::string s = parGen;
  for (const std::string& f : {receiveTable(), transmitTable(), requestTable(true), requestTable(false)})
    s += std::string(1, '\0') + f;
  return s;
}

ProjectInMemory projectOf(const std::string& seed) {
  static const char* const kFiles[] = {"ParGen.xml", "J1939_Receive.xml", "J1939_Transmit.xml", "Modbus_Write_Req.xml",
                                       "Modbus_Read_Req.xml"};
  ProjectInMemory p;
  std::size_t from = 0;
  for (const char* file : kFiles) {
    const std::size_t nul = seed.find('\0', from);
    p.set(file, seed.substr(from, nul == std::string::npos ? std::string::npos : nul - from));
    from = nul == std::string::npos ? seed.size() : nul + 1;
  }
  return p;
}

// The bank-dump target's input: bank1's length (2 bytes), a flag byte, bank1, bank2.
std::string bankDumpSeed(const BankSet& banks) {
  const auto& b1 = banks[0].bytes;
  std::string s;
  s += static_cast<char>(b1.size() & 0xFF);
  s += static_cast<char>(b1.size() >> 8);
  s += '\0';
  s.append(b1.begin(), b1.end());
  s.append(banks[1].bytes.begin(), banks[1].bytes.end());
  return s;
}

void expectCommitted(const fs::path& file, const std::string& made) {
  if (const char* w = std::getenv("TESSARO_WRITE_FUZZ_SEEDS"); w && std::string(w) == "1") {
    ASSERT_TRUE(writeFileAtomic(file, made));
  }
  const auto committed = readFileBytes(file);
  ASSERT_TRUE(committed) << file << " is missing (TESSARO_WRITE_FUZZ_SEEDS=1 writes it)";
  EXPECT_TRUE(*committed == made) << file << " differs from the seed made here";
}

TEST(FuzzSeeds, MaximalProjectReachesEveryCapacityAndIsCommitted) {
  const std::string seed = compilerSeed();
  EXPECT_LT(seed.size(), 200u * 1024) << "the fuzz targets read inputs up to 200 KiB";
  const BankSet banks = Build_Bank(projectOf(seed), 5);
  const DumpReport d = modbus_master::dumpBanks(
      {{"bank1.bin", "bank1.bin", banks[0].bytes}, {"bank2.bin", "bank2.bin", banks[1].bytes}}, DumpFormat::Text);
  ASSERT_TRUE(d.ok) << d.output;
  const BankReader b1(banks[0].bytes), b2(banks[1].bytes);
  auto word = [&](std::size_t i) { return readField(b1, 0, modbus_master::parameterLayout()[i]); };
  EXPECT_EQ(word(modbus_master::kReceiveCount) + word(modbus_master::kTransmitCount), modbus_master::kMaxFrames);
  EXPECT_EQ(word(modbus_master::kWriteCount) + word(modbus_master::kReadCount), modbus_master::kMaxRequests);
  EXPECT_EQ(word(modbus_master::kTransmitBytes), modbus_master::kDefaultsSize);
  const std::size_t lastReceive = (word(modbus_master::kReceiveCount) - 1) * modbus_master::kFrameEntrySize;
  EXPECT_EQ(j1939_frames::frameLayout().read(b2, lastReceive).dataOffset, j1939_frames::kMaxField);
  EXPECT_EQ(banks[1].bytes.size(), modbus_master::kMaxBank2Size);
  EXPECT_NE(banks[0].bytes.back(), 0xFF) << "the default-values table is full";

  const fs::path corpus = fs::path(TESSARO_SOURCE_DIR) / "fuzz" / "corpus";
  expectCommitted(corpus / "compiler" / "maximal.bin", seed);
  expectCommitted(corpus / "bank_dump" / "maximal.bin", bankDumpSeed(banks));
}

}  // namespace
