// Command line, read-back files and the project record.
#include <gtest/gtest.h>

#include "canupdate/command_line.hpp"
#include "canupdate/project_record.hpp"
#include "canupdate/read_back.hpp"
#include "common/atomic_file.hpp"
#include "temp_dir.hpp"

namespace tessaro::canupdate {
namespace {

// Each case gives the port, the bit-rate index, four operation switches, the firmware file and the
// bank folder. The switches match in any case, and the expected flags drop FR unless FW is set and
// PR unless PW is set.
TEST(CommandLine, Arguments) {
  struct Case {
    std::vector<std::string> args;
    int baud;
    bool fw, fr, pw, pr;
  } cases[] = {
      {{"COM3", "8", "FW", "FR", "PW", "PR", "f", "b/"}, 8, true, true, true, true},
      {{"COM3", "8", "fw", "fr", "pw", "pr", "f", "b/"}, 8, true, true, true, true},
      {{"COM3", "8", "FW", "NO", "NO", "NO", "f", "b/"}, 8, true, false, false, false},
      {{"COM3", "8", "NO", "FR", "PW", "PR", "f", "b/"}, 8, false, false, true, true},  // FR only with FW
      {{"COM3", "8", "FW", "FR", "NO", "PR", "f", "b/"}, 8, true, true, false, false},  // PR only with PW
      {{"COM3", "x", "FW", "NO", "NO", "NO", "f", "b/"}, -1, true, false, false, false},
      {{"COM3"}, -1, false, false, false, false},
  };
  // PCount counts every argument given. The lone "COM3" case therefore still reports 1, with the
  // port read and a bit rate of -1, the same -1 that a non-numeric index gives.
  for (const Case& c : cases) {
    UpdaterArgs a = parseUpdaterArgs(c.args);
    EXPECT_EQ(a.PCount, static_cast<int>(c.args.size()));
    EXPECT_EQ(a.Com_Port, "COM3");
    EXPECT_EQ(a.CAN_Baud, c.baud);
    EXPECT_EQ(a.PFirm, c.fw);
    EXPECT_EQ(a.PRFirm, c.fr);
    EXPECT_EQ(a.PProj, c.pw);
    EXPECT_EQ(a.PRProj, c.pr);
  }
}

// The folder text is joined as written: after a trailing separator the file name follows directly,
// and without one a separator is put between.
TEST(CommandLine, BankFiles) {
  UpdaterArgs a = parseUpdaterArgs({"COM3", "8", "NO", "NO", "PW", "PR", "f", "C:\\p\\bin\\"});
  EXPECT_EQ(a.bank1().string(), "C:\\p\\bin\\bank1.bin");
  UpdaterArgs b = parseUpdaterArgs({"COM3", "8", "NO", "NO", "PW", "PR", "f", "/p/bin"});
  EXPECT_EQ(b.bank2(), std::filesystem::path("/p/bin/bank2.bin"));
}

// The timestamp digits carry no zero padding: 2021-12-10 14:30:05.123 gives "2021121014305123",
// and 2022-1-2 3:4:5.6 gives "2022123456". A bank's read-back is named after the bank's whole path
// plus "ParGen_"; the firmware's lies in the firmware's folder with the prefix "USB".
TEST(ReadBack, FileNames) {
  LocalTime t{2021, 12, 10, 14, 30, 5, 123};
  EXPECT_EQ(readBackFileName(bankReadBackPrefix("/p/bin/bank1.bin"), t).string(),
            "/p/bin/bank1.binParGen_2021121014305123.b79");
  EXPECT_EQ(readBackFileName(firmwareReadBackPrefix("/m/fw.sim"), LocalTime{2022, 1, 2, 3, 4, 5, 6}),
            std::filesystem::path("/m/USB2022123456.b79"));
}

// The manual firmware is found in the configurator's MASTER whatever the
// case of the names; an exact match wins, and without any match the names
// stand as given.
TEST(ReadBack, ManualFirmwareFoundWhateverItsCase) {
  // With no folder present yet, the lower-case default path comes back although nothing exists
  // there.
  TempDir dir;
  EXPECT_EQ(manualFirmwareFile(dir.path()), dir.path() / "master" / "Sim408xx.sim");
  std::filesystem::create_directories(dir.path() / "MASTER");
  ASSERT_TRUE(writeFileAtomic(dir.path() / "MASTER" / "SIM408XX.SIM", std::string("fw")));
  EXPECT_EQ(manualFirmwareFile(dir.path()), dir.path() / "MASTER" / "SIM408XX.SIM");
  std::filesystem::create_directories(dir.path() / "master");
  EXPECT_EQ(entryIgnoringCase(dir.path(), "master"), dir.path() / "master");
  EXPECT_EQ(entryIgnoringCase(dir.path(), "Master"), dir.path() / "MASTER");  // the first in order
}

// The written file is 450 bytes of 'a' with one 'b' at offset 300. A read-back of only 'a's
// therefore differs in a single byte, 62 trailing zero bytes pad it to 512 and still compare
// equal, and a changed last byte at offset 449 must also be caught.
TEST(ReadBack, Confronta_File) {
  TempDir dir;
  std::string written(450, 'a');
  written[300] = 'b';
  auto a = dir.path() / "a.bin";
  ASSERT_TRUE(writeFileAtomic(a, written));
  struct Case {
    const char* name;
    std::string readBack;
    bool equal;
  } cases[] = {
      {"equal with block padding", written + std::string(62, '\0'), true},
      {"equal, same size", written, true},
      {"differs in the third 200-byte chunk", written.substr(0, 449) + "x", false},
      {"differs at 300", std::string(450, 'a'), false},
      {"read-back shorter", written.substr(0, 449), false},
      {"empty read-back", "", false},
  };
  // Every comparison deletes the read-back file, whether it matched or not, and also when the
  // written file is missing, as the case after the loop shows.
  for (const Case& c : cases) {
    auto b = dir.path() / "b.b79";
    ASSERT_TRUE(writeFileAtomic(b, c.readBack));
    EXPECT_EQ(Confronta_File(a, b), c.equal) << c.name;
    EXPECT_FALSE(std::filesystem::exists(b)) << c.name;
  }
  auto b = dir.path() / "c.b79";
  ASSERT_TRUE(writeFileAtomic(b, written));
  EXPECT_FALSE(Confronta_File(dir.path() / "missing.bin", b));
  EXPECT_FALSE(std::filesystem::exists(b));
}

// The record must match a fixed byte table. "$A" and "10" build the same record, so a "$" prefix
// reads as hexadecimal. A non-numeric rate or an empty board id gives no record.
TEST(ProjectRecord, BuildAndDecode) {
  auto r = buildProjectRecord("250000", "1000000", "0x55");
  ASSERT_TRUE(r);
  const std::array<std::uint8_t, 16> expected = {0x90, 0xD0, 0x03, 0, 0x40, 0x42, 0x0F, 0, 0x55, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(*r, expected);
  EXPECT_EQ(*buildProjectRecord("5000", "5000", "$A"), *buildProjectRecord("5000", "5000", "10"));
  EXPECT_FALSE(buildProjectRecord("250000", "abc", "0x55"));
  EXPECT_FALSE(buildProjectRecord("250000", "250000", ""));

  // Decoding that same table gives back list items 7 and 10 and the board id in "0x" form.
  ProjectRecordView v = decodeProjectRecord(expected);
  EXPECT_EQ(v.bitRate0Item, 7);
  EXPECT_EQ(v.bitRate1Item, 10);
  EXPECT_EQ(v.boardId, "0x55");
  EXPECT_EQ(v.message, "Project readed correctly");

  // A zero record with byte 0 set to 1 fails only CAN 0. Bytes 4 to 6 repeat the good table's
  // first three bytes, so CAN 1 decodes to item 7, and bytes 8 and 9 read low byte first as
  // "0x1234". Each failing rate appends its own text with a trailing space, as the all-0xFF record
  // shows.
  std::array<std::uint8_t, 16> bad{};
  bad[0] = 1;
  bad[4] = 0x90, bad[5] = 0xD0, bad[6] = 0x03;
  bad[8] = 0x34, bad[9] = 0x12;
  v = decodeProjectRecord(bad);
  EXPECT_EQ(v.bitRate0Item, -1);
  EXPECT_EQ(v.bitRate1Item, 7);
  EXPECT_EQ(v.boardId, "0x1234");
  EXPECT_EQ(v.message, "Project error - Error Baud CAN 0 ");
  std::array<std::uint8_t, 16> ff;
  ff.fill(0xFF);
  EXPECT_EQ(decodeProjectRecord(ff).message, "Project error - Error Baud CAN 0 Error Baud CAN 1 ");
}

// Items count from 1: item 5 is "62.5 Kbit/s", item 11 is the last of the 11 texts, and 0 gives an
// empty text.
TEST(ProjectRecord, RateTexts) {
  EXPECT_EQ(STR_Baudrate(5), "62.5 Kbit/s");
  EXPECT_EQ(STR_Baudrate(11), "1 Mbit/s");
  EXPECT_EQ(STR_Baudrate(0), "");
  EXPECT_EQ(bitRateTexts().size(), 11u);
}

}  // namespace
}  // namespace tessaro::canupdate
