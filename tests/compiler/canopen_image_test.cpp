// The CANopen gateway's bank.bin (product type 4) and its dump.
#include "compiler/image_canopen.hpp"

#include <gtest/gtest.h>

#include <random>

#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "compiler/canopen_dump.hpp"
#include "compiler/canopen_layout.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;
namespace pb = tessaro::parameter_block;

namespace {

const std::filesystem::path kFull = dataDir() / "canopen_full";

// Builds for the CANopen product type and returns the first bank's bytes. It uses EXPECT, not
// ASSERT, so a wrong bank count or name is recorded while the test goes on with that first bank.
Bytes buildCanopen(const ProjectSource& p) {
  const BankSet banks = Build_Bank(p, canopen::kProductType);
  EXPECT_EQ(banks.size(), 1u);
  EXPECT_EQ(banks.at(0).name, "bank.bin");
  return banks.at(0).bytes;
}

// The fixture project as files in memory, to change one file per test.
ProjectInMemory fullProject() {
  // Copies every entry of the fixture folder under its file name. The dereference treats each read
  // as successful, so the folder must hold only readable files.
  ProjectInMemory p;
  for (const auto& e : std::filesystem::directory_iterator(kFull))
    p.set(e.path().filename().string(), *readFileBytes(e.path()));
  return p;
}

// Reads parameter word w, the 32-bit value at byte 4 * w. The pb:: constants are word indices, so
// word 3 covers bytes 12 to 15, and the checksum read at byte 2044 is word 511.
std::uint32_t word(const Bytes& b, std::size_t w) { return u32At(b, 4 * w); }

// Returns the BuildError that the build throws. A build that returns normally is a test failure,
// and an empty BuildError is still returned so the caller's comparison of messages can run.
BuildError canopenError(const ProjectSource& p) {
  try {
    Build_Bank(p, canopen::kProductType);
  } catch (const BuildError& e) {
    return e;
  }
  ADD_FAILURE() << "the build did not stop";
  return BuildError("", 0, "", "");
}

// Repeats one row n times; an n of zero or less gives an empty string.
std::string rows(int n, const std::string& row) {
  std::string s;
  for (int i = 0; i < n; ++i) s += row;
  return s;
}

// Wraps the bytes as a single bank named bank.bin, so the CANopen dump decodes them alone, as text
// unless JSON is asked for.
DumpReport dumpOf(const Bytes& b, DumpFormat f = DumpFormat::Text) {
  return canopen::dumpBanks({{"bank.bin", "bank.bin", b}}, f);
}

}  // namespace

TEST(CanopenImage, HandWrittenFixtureByteForByte) {
  // The hand-written image is 2236 bytes: the 2048-byte parameter block and 188 bytes of tables.
  const Bytes expected = readExpectedImage(dataDir() / "canopen_full_expected.txt");
  ASSERT_EQ(expected.size(), 2236u);
  const Bytes built = buildCanopen(ProjectFolder(kFull));
  ASSERT_EQ(built.size(), expected.size());
  // The loop stops at the first differing byte and names its offset.
  for (std::size_t i = 0; i < built.size(); ++i) ASSERT_EQ(built[i], expected[i]) << "byte " << i;
  // A second build gives the same bytes: nothing of the first one stays.
  EXPECT_EQ(buildCanopen(ProjectFolder(kFull)), built);
}

TEST(CanopenImage, EmptyProjectGivesTheParameterBlockAlone) {
  // With no files at all the bank is the parameter block alone, and every table pair gets count 0
  // and the same address 0x68800. The defaults checked here, 250 and node 10, differ from those a
  // settings file without elements gives in the next test, so a missing ParGen.xml and an empty
  // one build differently.
  const Bytes b = buildCanopen(ProjectInMemory{});
  ASSERT_EQ(b.size(), 2048u);
  for (const pb::TablePair& p : pb::kTablePairs) {
    EXPECT_EQ(word(b, p.count), 0u);
    EXPECT_EQ(word(b, p.address), 0x68800u);
  }
  EXPECT_EQ(word(b, pb::kSecondBitRate), 250u);
  EXPECT_EQ(word(b, pb::kNodeId), 10u);
  // The last word, at byte 2044, holds the checksum, and the dump accepts the block as built.
  EXPECT_EQ(u32At(b, 2044), 4431u);
  EXPECT_TRUE(dumpOf(b).ok);
}

TEST(CanopenImage, ASettingsFileWithoutElementsGivesTheElementDefaults) {
  ProjectInMemory p;
  p.set("ParGen.xml", "<Par_Gen/>");
  const Bytes b = buildCanopen(p);
  // These are the defaults when ParGen.xml exists but holds no elements. The last pair, 1285 = 257
  // * 5, is the fifth node-guarding identifier, the same value the identifier test finds without
  // any settings file.
  const std::pair<std::size_t, std::uint32_t> expected[] = {
      {pb::kJ1939BitRate, 250000},    {pb::kJ1939Timeout, 0},       {pb::kNodeId, 5},
      {pb::kSecondBitRate, 1000000},  {pb::kCanopenFlags, 0},       {pb::kCanopenDelay, 10000},
      {pb::kSdoClientTimeout, 10000}, {pb::kNodeGuardPeriod, 1000}, {pb::kSdoClientIds, 257},
      {pb::kNodeGuardIds + 4, 1285},
  };
  // A failing pair names the parameter word, not just its index.
  for (const auto& [w, v] : expected) EXPECT_EQ(word(b, w), v) << canopen::parameterWordName(w);
  // Flags count only when the text is exactly "1".
  p.set(
      "ParGen.xml",
      "<Par_Gen><CANopen_Set_Operational> 1</CANopen_Set_Operational><CANopen_Net_Operational>1"
      "</CANopen_Net_Operational><J1939_PEER_TO_PEER>01</J1939_PEER_TO_PEER><CANopen_Baud>9</CANopen_Baud></Par_Gen>");
  // Only CANopen_Net_Operational reaches the flags word: " 1" carries a leading space and "01" is
  // not exactly "1". The second bit rate comes out 250000, unlike the 1000000 a file without
  // CANopen_Baud gives.
  const Bytes f = buildCanopen(p);
  EXPECT_EQ(word(f, pb::kCanopenFlags), canopen::kNetOperational);
  EXPECT_EQ(word(f, pb::kPeerToPeer), 0u);
  EXPECT_EQ(word(f, pb::kSecondBitRate), 250000u);  // code 9 is type 6's only
}

TEST(CanopenImage, TablesThatNeedFramesAreNotReadWithoutThem) {
  ProjectInMemory p = fullProject();
  p.remove("J1939_Receive.xml");
  p.remove("J1939_Transmit.xml");
  // Not read at all: even damaged files do not stop the build.
  for (const char* f : {"CANopen_TPDO.xml", "CANopen_RPDO.xml", "CANopen_Define_Server_SDO_Read.xml",
                        "CANopen_Define_Server_SDO_Write.xml"})
    p.set(f, "<damaged");
  // With both J1939 frame files gone, the four frame-bound files are not parsed. Malformed XML in
  // such a file otherwise stops the build, as the last case of the capacity test shows for
  // CANopen_RPDO.xml.
  const Bytes b = buildCanopen(p);
  for (const pb::TablePair& t : pb::kTablePairs) {
    // Node guarding does not depend on frames, so its pair is the one checked apart.
    if (t.count != pb::kNodeGuardCount) {
      EXPECT_EQ(word(b, t.count), 0u) << t.count;
    }
  }
  // The fixture's 2 nodes of 4 bytes each are the only table written. They sit at the address
  // empty tables got in the empty-project test, and the bank grows by 8 bytes.
  EXPECT_EQ(word(b, pb::kNodeGuardCount), 2u);
  EXPECT_EQ(word(b, pb::kNodeGuardAddress), 0x68800u);
  EXPECT_EQ(b.size(), 2048u + 8u);
}

TEST(CanopenImage, NodesOnlyWhenNodeGuardingIsEnabled) {
  ProjectInMemory p = fullProject();
  // Guarding is on only for the text exactly "1". With "0", an empty text or " 1" no nodes are
  // written, and the image is the fixture's 2236 bytes less its two 4-byte nodes: 2228.
  for (const char* text : {"0", "", " 1"}) {
    p.set("ParGen.xml", std::string("<Par_Gen><CANopen_En_NodeGuard>") + text + "</CANopen_En_NodeGuard></Par_Gen>");
    const Bytes b = buildCanopen(p);
    EXPECT_EQ(word(b, pb::kNodeGuardCount), 0u) << text;
    EXPECT_EQ(b.size(), 2228u) << text;
  }
  // The node table's root is found by its name; every child element is a node.
  p.set("ParGen.xml", "<Par_Gen><CANopen_En_NodeGuard>1</CANopen_En_NodeGuard></Par_Gen>");
  // A leading comment comes before the root, and the second child has neither the name row nor any
  // attributes.
  p.set("CANopen_Define_NodeGuard.xml",
        "<!--n--><Node_Guarding><row NodeID=\"1\" GuardTime=\"x\" LifeTimeFactor=\"2\" Mnemonic=\"\"/>"
        "<node/></Node_Guarding>");
  const Bytes b = buildCanopen(p);
  EXPECT_EQ(word(b, pb::kNodeGuardCount), 2u);
  // The first node's four bytes carry NodeID 1 and LifeTimeFactor 2, with the unreadable GuardTime
  // "x" giving zeros. The attribute-less node gives four zero bytes.
  EXPECT_EQ(Bytes(b.begin() + 2228, b.end()), (Bytes{1, 2, 0, 0, 0, 0, 0, 0}));
}

TEST(CanopenImage, CapacitiesAreRefusedNamingTableRowAndLimit) {
  // A receive row without transport protocol; 251 of them fill the receive table exactly.
  const std::string rx = "<row DataPage=\"0\" PGN=\"1\" SourceAddress=\"1\" TransportProtocol=\"N\"/>";
  // Each case writes one file into the full fixture. expected is the start of the error text,
  // which names the file, the row and the limit.
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    std::string expected;
  } const cases[] = {
      {"252 receive frames", "J1939_Receive.xml", "<R>" + rows(252, rx) + "</R>",
       "J1939_Receive.xml, row 252: the device keeps the data of at most 251 receive frames; the file has 252 rows"},
      {"11 TPDOs", "CANopen_TPDO.xml",
       "<T>" + rows(11, "<row COB-ID=\"1\" Dimension=\"1\" Offset=\"1\" Frame_J1939=\"1\"/>") + "</T>",
       "CANopen_TPDO.xml, row 11: a PDO table holds at most 10 PDOs; the file has 11 rows"},
      {"11 RPDOs, none on a frame", "CANopen_RPDO.xml",
       "<T>" + rows(11, "<row COB-ID=\"1\" Dimension=\"1\" Offset=\"1\"/>") + "</T>",
       "CANopen_RPDO.xml, row 11: a PDO table holds at most 10 PDOs; the file has 11 rows"},
      {"a bank beyond 100000 bytes", "CANopen_Define_Server_SDO_Read.xml",
       "<S>" + rows(6200, "<row NrPdo=\"1\" Index=\"1\"/>") + "</S>",
       "CANopen_Define_Server_SDO_Read.xml, row 6118: bank.bin would need 100008 bytes up to this row; the device "
       "holds at most 100000"},
      {"a byte count beyond 16 bits", "J1939_Receive.xml",
       "<R><row TransportProtocol=\"Y\" StartByte=\"0\" NumBytes=\"70000\"/></R>",
       "J1939_Receive.xml, row 1, attribute \"NumBytes\": the byte count 70000 does not fit the 16-bit field of the "
       "frame entry (0 to 65535)"},
      {"a negative start byte", "J1939_Receive.xml",
       "<R><row TransportProtocol=\"Y\" StartByte=\"-1\" NumBytes=\"8\"/></R>",
       "J1939_Receive.xml, row 1, attribute \"StartByte\": the start byte -1 does not fit the 16-bit field of the "
       "frame entry (0 to 65535)"},
      {"a data offset beyond 16 bits", "J1939_Receive.xml",
       "<R>" + rows(2, "<row TransportProtocol=\"Y\" StartByte=\"0\" NumBytes=\"40000\"/>") + rx + "</R>",
       "J1939_Receive.xml, row 3: the data offset 80000 does not fit the 16-bit field of the frame entry (0 to 65535)"},
      {"malformed XML", "CANopen_RPDO.xml", "<T><row></T>", "CANopen_RPDO.xml: not well-formed XML"},
  };
  // For the bank-size case the error names row 6118, the first row that pushes the bank past
  // 100000 bytes, not the last of the 6200. In the data-offset case, row 3's offset 80000 is the
  // 40000 data bytes of each of the two transport-protocol rows before it, beyond the 65535 a
  // 16-bit field holds.
  for (const Case& c : cases) {
    ProjectInMemory p = fullProject();
    p.set(c.file, c.text);
    const BuildError e = canopenError(p);
    // Only the opening of the message is compared, as long as the expected text, so anything after
    // it may change.
    EXPECT_EQ(std::string(e.what()).substr(0, c.expected.size()), c.expected) << c.name << "\n" << e.what();
  }
  // 251 receive frames and 10 PDOs each are fine.
  ProjectInMemory p = fullProject();
  // At the limits, 251 receive frames and 10 TPDOs that all name frame 251, the last one, build
  // and dump cleanly.
  p.set("J1939_Receive.xml", "<R>" + rows(251, rx) + "</R>");
  p.set("CANopen_TPDO.xml",
        "<T>" + rows(10, "<row COB-ID=\"1\" Dimension=\"1\" Offset=\"1\" Frame_J1939=\"251\"/>") + "</T>");
  const Bytes b = buildCanopen(p);
  EXPECT_EQ(word(b, pb::kReceiveCount), 251u);
  EXPECT_EQ(word(b, pb::kTpdoCount), 10u);
  EXPECT_TRUE(dumpOf(b).ok);
}

TEST(CanopenImage, IdentifiersOfTheClientAndNodeGuardingFramesFallBackOneByOne) {
  ProjectInMemory p = fullProject();
  // Without the settings file neither frame file is read.
  p.remove("ParGen.xml");
  // Without ParGen.xml, each client SDO and node-guarding identifier k takes the default 257 * (k
  // + 1): 257, 514, 771, 1028 and 1285.
  Bytes b = buildCanopen(p);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(word(b, pb::kSdoClientIds + k), 257u * (k + 1));
    EXPECT_EQ(word(b, pb::kNodeGuardIds + k), 257u * (k + 1));
  }
  p = fullProject();
  // With the client file gone its identifiers take their defaults, while the node-guarding rows
  // are read one at a time and each falls back alone.
  p.remove("CANopen_Define_Client_SDO.xml");
  p.set("CANopen_Define_NG_J1939_Frames.xml",
        "<NG_J1939_Frames><row Priority=\"1\" DataPage=\"0\" PGN=\"0x10\" SA=\"2\"/><row DataPage=\"0\" PGN=\"1\" "
        "SA=\"2\"/>"
        "<row Priority=\"-1\" DataPage=\"$1\" PGN=\"0\" SA=\"0\"/></NG_J1939_Frames>");
  b = buildCanopen(p);
  EXPECT_EQ(word(b, pb::kSdoClientIds + 1), 514u);
  // Priority 1 shifted by 26 gives 0x04000000, PGN 0x10 shifted by 8 gives 0x1000, and source 2
  // adds 2, for 0x04001002.
  EXPECT_EQ(word(b, pb::kNodeGuardIds + 0), 0x04001002u);
  EXPECT_EQ(word(b, pb::kNodeGuardIds + 1), 514u);                       // no Priority
  // Priority -1 contributes -0x04000000 and DataPage "$1" counts as 1, giving 0x01000000. The sum
  // wraps modulo 2^32 as unsigned arithmetic.
  EXPECT_EQ(word(b, pb::kNodeGuardIds + 2), 0x01000000u - 0x04000000u);  // plain arithmetic
}

TEST(CanopenDump, DecodesTheFixtureAndFindsDamage) {
  // Decodes the fixture and checks chosen fields as text. It then damages single bytes and
  // truncates the file, expecting the dump to fail with a named problem each time.
  const Bytes b = buildCanopen(ProjectFolder(kFull));
  DumpReport r = dumpOf(b);
  EXPECT_TRUE(r.ok) << r.output;
  const struct {
    const char *part, *field, *shown;
  } shown[] = {
      {"parameter block", "RPDO entries: count", "1"},
      {"parameter block", "RPDO entries: address", "0x000688AC"},
      {"parameter block", "checksum", "7315"},
      {"receive frame 2", "identifier", "0x01F00421 (priority 0, data page 1, PGN 0xF004, source 33)"},
      {"TPDO 2", "cob id", "0x0183"},
      {"TPDO 2", "flags", "0x02"},
      {"TPDO 2", "frame", "2"},
      {"TPDO 2", "data offset", "28"},
      {"guarded node 2", "node id", "127"},
      {"guarded node 2", "guard time ms", "1000"},
  };
  for (const auto& f : shown)
    EXPECT_EQ(shownField(r.output, f.part, f.field), f.shown) << f.part << " / " << f.field << "\n" << r.output;
  // Entry headings carry their byte offset: TPDO 2 starts at 2204, 16 bytes after TPDO 1 at 2188.
  EXPECT_NE(r.output.find("TPDO 2 @2204\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("banks consistent"), std::string::npos) << r.output;
  const DumpReport j = dumpOf(b, DumpFormat::Json);
  EXPECT_TRUE(j.ok);
  // JSON gives each field its own offset. RPDO 1's four 16-bit fields at 2220, 2222, 2224 and 2226
  // make up the 8-byte RPDO entry.
  EXPECT_NE(j.output.find("{\"title\":\"RPDO 1\",\"offset\":2220,\"fields\":[{\"name\":\"cob id\",\"offset\":2220,"
                          "\"value\":513},{\"name\":\"dimension\",\"offset\":2222,\"value\":4},{\"name\":\"offset\","
                          "\"offset\":2224,\"value\":5},{\"name\":\"data offset\",\"offset\":2226,\"value\":8}]}"),
            std::string::npos)
      << j.output;

  // Each damage sets one byte in a fresh copy of the good image, and problem is text the dump must
  // print.
  struct Damage {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
    const char* problem;
  } const damages[] = {
      {"a parameter byte", 12, 0x81, "checksum"},
      {"a gap byte of the block", 1000, 1, "byte 1000 of the parameter block is not zero"},
      {"an SDO read entry's data offset", 2120 + 16 + 2, 21, "server SDO read 2: data offset 21, its frame's is 20"},
      {"a TPDO's frame", 2188 + 6, 7, "TPDO 1: names receive frame 8 of 3"},
      {"a receive frame's reserved byte", 2048 + 5, 1, "receive frame 1: byte 5 is not zero"},
      {"an RPDO's data offset", 2220 + 6, 4, "RPDO 1: data offset 4 is not the start of a transmit frame"},
  };
  // Server SDO read 2 starts at 2136, 16 bytes after read 1 at 2120. TPDO 1's frame byte at 2194
  // set to 7 is shown as frame 8, against the fixture's 3 receive frames.
  for (const Damage& d : damages) {
    Bytes c = b;
    c[d.offset] = d.value;
    r = dumpOf(c);
    EXPECT_FALSE(r.ok) << d.name;
    EXPECT_NE(r.output.find(d.problem), std::string::npos) << d.name << "\n" << r.output;
  }
  // Dropping the last byte cuts the second 4-byte guarded node short. The 100 zero bytes below are
  // shorter than the 2048-byte block itself.
  Bytes shortFile(b.begin(), b.end() - 1);
  r = dumpOf(shortFile);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.output.find("2 guarded nodes do not fit the file"), std::string::npos) << r.output;
  r = dumpOf(Bytes(100, 0));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.output.find("100 bytes; the parameter block alone needs 2048"), std::string::npos) << r.output;
}

// Random projects as the windows let them be saved: the bank has the size
// its tables make, its dump finds every table where the block says and
// every entry pointing at the data of its frame.
TEST(CanopenImage, RandomValidProjectsGiveConsistentBanks) {
  // The seed is fixed at 7, so every run draws the same 150 projects and a failing round number
  // can be reproduced.
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto yn = [&] { return pick(0, 1) ? "Y" : "N"; };
  for (int round = 0; round < 150; ++round) {
    ProjectInMemory p;
    std::string rx = "<ReceiveNMEA2000>";
    const int nrx = pick(0, 30);
    for (int i = 0; i < nrx; ++i) {
      // One receive row in five uses the transport protocol. Only those rows get StartByte and
      // NumBytes; the others leave both empty.
      const bool tp = pick(0, 4) == 0;
      rx += "<row DataPage=\"" + std::to_string(pick(0, 1)) + "\" PGN=\"" + std::to_string(pick(0, 65535)) +
            "\" SourceAddress=\"" + std::to_string(pick(0, 255)) + "\" TransportProtocol=\"" + (tp ? "Y" : "N") +
            "\" StartByte=\"" + (tp ? std::to_string(pick(0, 20)) : "") + "\" NumBytes=\"" +
            (tp ? std::to_string(pick(1, 60)) : "") + "\" CancelData=\"" + yn() + "\" OnRequest=\"" + yn() +
            "\" OnReq_Time=\"" + std::to_string(pick(2, 100000)) + "\" Mnemonic=\"\"/>";
    }
    p.set("J1939_Receive.xml", rx + "</ReceiveNMEA2000>");
    // Both J1939 files use the root ReceiveNMEA2000, and the transmit table still builds under
    // that name.
    std::string tx = "<ReceiveNMEA2000>";
    const int ntx = pick(0, 20);
    for (int i = 0; i < ntx; ++i)
      tx += "<row Priority=\"" + std::to_string(pick(0, 7)) + "\" DataPage=\"" + std::to_string(pick(0, 1)) +
            "\" PGN=\"" + std::to_string(pick(0, 131071)) + "\" SourceAddress=\"" + std::to_string(pick(0, 255)) +
            "\" NumByte=\"8\" OnRequest=\"" + yn() + "\" DataChange=\"" + yn() + "\" OnTimer=\"" + yn() +
            "\" OnTimer_Time=\"" + std::to_string(pick(1, 100000)) + "\" Mnemonic=\"\"/>";
    p.set("J1939_Transmit.xml", tx + "</ReceiveNMEA2000>");
    // SDO rows name a frame from 1 to frames. With no frames the table gets no rows, which also
    // keeps pick(1, 0) from breaking uniform_int_distribution's rule that a <= b. Write rows add
    // Send_SDO.
    auto sdos = [&](const char* root, int frames, bool write) {
      std::string s = std::string("<") + root + ">";
      for (int k = frames ? pick(0, 15) : 0; k > 0; --k)
        s += "<row NrPdo=\"" + std::to_string(pick(1, frames)) + "\" Index=\"" + std::to_string(pick(0x2000, 0x5FFF)) +
             "\" SubIndex=\"" + std::to_string(pick(0, 255)) + "\" Dimension=\"" + std::to_string(pick(0, 2)) +
             "\" B1=\"1\" B2=\"2\" B3=\"0\" B4=\"0\"" + (write ? " Send_SDO=\"1\"" : "") + "/>";
      return s + "</" + root + ">";
    };
    p.set("CANopen_Define_Server_SDO_Read.xml", sdos("DefineSDOServerRecJ1939", nrx, false));
    p.set("CANopen_Define_Server_SDO_Write.xml", sdos("DefineSDOServerTraJ1939", ntx, true));
    int withFrame[2] = {0, 0};
    // A PDO row names a frame three times in four, and only when the other side has frames; no
    // draw happens when frames is 0. counted keeps the framed rows, since only those reach the
    // bank.
    auto pdos = [&](const char* root, int frames, int& counted) {
      std::string s = std::string("<") + root + ">";
      for (int k = pick(0, 10); k > 0; --k) {
        const bool framed = frames > 0 && pick(0, 3) > 0;
        counted += framed;
        s += "<row COB-ID=\"" + std::to_string(pick(0, 2047)) + "\" Dimension=\"" + std::to_string(pick(1, 4)) +
             "\" Offset=\"" + std::to_string(pick(1, 5)) + "\"" +
             (framed ? " Frame_J1939=\"" + std::to_string(pick(1, frames)) + "\"" : std::string()) +
             " DataChange=\"Y\" OnCAN=\"N\" OnTimer=\"Y\" SendTimer=\"100\" Mnemonic=\"\"/>";
      }
      return s + "</" + root + ">";
    };
    // TPDOs name receive frames and RPDOs name transmit frames, matching the wording of the dump
    // messages in the damage cases.
    p.set("CANopen_TPDO.xml", pdos("Define_TPDO", nrx, withFrame[0]));
    p.set("CANopen_RPDO.xml", pdos("Define_RPDO", ntx, withFrame[1]));
    const int nodes = pick(0, 32);
    std::string ng = "<Node_Guarding>";
    for (int k = 0; k < nodes; ++k)
      ng += "<row NodeID=\"" + std::to_string(pick(1, 127)) + "\" GuardTime=\"" + std::to_string(pick(1, 65535)) +
            "\" LifeTimeFactor=\"" + std::to_string(pick(1, 255)) + "\" Mnemonic=\"\"/>";
    p.set("CANopen_Define_NodeGuard.xml", ng + "</Node_Guarding>");
    // Node rows are always written, but the bank carries them only when guarding is "1".
    const bool guard = pick(0, 1);
    p.set("ParGen.xml",
          std::string("<Par_Gen><CANopen_En_NodeGuard>") + (guard ? "1" : "0") + "</CANopen_En_NodeGuard></Par_Gen>");

    const Bytes b = buildCanopen(p);
    const std::uint32_t counts[7] = {word(b, pb::kReceiveCount),  word(b, pb::kTransmitCount),
                                     word(b, pb::kSdoReadCount),  word(b, pb::kSdoWriteCount),
                                     word(b, pb::kTpdoCount),     word(b, pb::kRpdoCount),
                                     word(b, pb::kNodeGuardCount)};
    EXPECT_EQ(counts[0], static_cast<std::uint32_t>(nrx));
    EXPECT_EQ(counts[1], static_cast<std::uint32_t>(ntx));
    EXPECT_EQ(counts[4], static_cast<std::uint32_t>(withFrame[0]));
    EXPECT_EQ(counts[5], static_cast<std::uint32_t>(withFrame[1]));
    EXPECT_EQ(counts[6], guard ? static_cast<std::uint32_t>(nodes) : 0u);
    // Entry sizes are 16 bytes per receive frame, 12 per transmit frame, 16 per SDO read, 20 per
    // SDO write, 16 per TPDO, 8 per RPDO and 4 per guarded node. The two SDO counts come from the
    // bank itself and are checked only through this size.
    EXPECT_EQ(b.size(), 2048u + 16 * counts[0] + 12 * counts[1] + 16 * counts[2] + 20 * counts[3] + 16 * counts[4] +
                            8 * counts[5] + 4 * counts[6]);
    const DumpReport d = dumpOf(b);
    // ASSERT ends the test at the first inconsistent round and prints its dump.
    ASSERT_TRUE(d.ok) << "round " << round << "\n" << d.output;
  }
}
