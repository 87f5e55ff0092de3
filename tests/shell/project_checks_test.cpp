/*
 * Runs Check_Modules_Creation and dm1SendingEnabled against small XML files written into a fresh
 * temporary project, with one table of cases for each function. Check_Modules_Creation returns 0
 * when the project passes; otherwise it returns the text index of its message, which is 717, 718
 * or 719. dm1SendingEnabled answers whether the settings file turns DM1 sending on.
 */
#include "shell/project_checks.hpp"

#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

// Repeats row n times; an n of 0 or less gives an empty string.
std::string rows(int n, const std::string& row) {
  std::string s;
  for (int i = 0; i < n; ++i) s += row;
  return s;
}

struct ModuleCase {
  const char* what;
  const char* parGen;   // nullptr: no file
  std::string receive;  // empty: no file
  std::string transmit;
  int expected;
};

TEST(ProjectChecks, ProfibusModuleBudget) {
  const std::string parBoth = "<Par_Gen><Profi_Module>1</Profi_Module><Profi_Send_J1939>1</Profi_Send_J1939></Par_Gen>";
  const std::string tp65 = "<r><row TransportProtocol=\" y\" NumBytes=\"65\"/></r>";
  // The 64-byte case takes " y", lower case with a leading blank, as a transport row, while the
  // byte budget below does not trim it. Sixty rows, whether receive or transmit, are one more than
  // the 59 that fit. The budget adds the transmit row count to the receive bytes, so 240 + 4 + 1 =
  // 245 is one over the 244 that fit.
  const ModuleCase cases[] = {
      {"no settings file", nullptr, tp65, "", 0},
      {"module off", "<Par_Gen><Profi_Module>0</Profi_Module></Par_Gen>", tp65, "", 0},
      {"transport row over 64 bytes", "<Par_Gen><Profi_Module>1</Profi_Module></Par_Gen>", tp65, "", 717},
      {"64 bytes fit", "<Par_Gen><Profi_Module>1</Profi_Module></Par_Gen>",
       "<r><row TransportProtocol=\"Y\" NumBytes=\"64\"/><row NumBytes=\"x\"/></r>", "", 0},
      {"59 transmit modules fit", parBoth.c_str(), "", "<t>" + rows(59, "<row/>") + "</t>", 0},
      {"60 transmit modules", parBoth.c_str(), "", "<t>" + rows(60, "<row/>") + "</t>", 718},
      {"receive rows count without a transmit file", parBoth.c_str(),
       "<r>" + rows(60, "<row TransportProtocol=\"N\"/>") + "</r>", "", 718},
      // one transmit row: b = 1; 30 plain receive rows = 240 bytes; + a 3-byte transport row = 244 fits
      {"byte budget 244 fits", "<Par_Gen><Profi_Send_J1939>1</Profi_Send_J1939></Par_Gen>",
       "<r>" + rows(30, "<row/>") + "<row TransportProtocol=\"Y\" NumBytes=\"3\"/></r>", "<t><row/></t>", 0},
      {"byte budget exceeded", "<Par_Gen><Profi_Send_J1939>1</Profi_Send_J1939></Par_Gen>",
       "<r>" + rows(30, "<row/>") + "<row TransportProtocol=\"Y\" NumBytes=\"4\"/></r>", "<t><row/></t>", 719},
      // the byte budget compares the transport protocol untrimmed: " Y" counts as 8 bytes
      {"untrimmed flag counts 8", "<Par_Gen><Profi_Send_J1939>1</Profi_Send_J1939></Par_Gen>",
       "<r>" + rows(30, "<row/>") + "<row TransportProtocol=\" Y\" NumBytes=\"1\"/></r>", "<t><row/></t>", 719},
      {"no transmit rows: no byte budget", "<Par_Gen><Profi_Send_J1939>1</Profi_Send_J1939></Par_Gen>",
       "<r>" + rows(40, "<row/>") + "</r>", "", 0},
  };
  // Each case gets its own folder, so a file written by one case is absent in the next.
  for (const auto& c : cases) {
    TempDir dir;
    // Type 8 gives the file names, and the temporary folder is the project.
    const ProjectFiles files = Set_Files(8, dir.path());
    if (c.parGen) writeFileAtomic(fileOf(files, ProjectFile::ParGen), std::string(c.parGen));
    if (!c.receive.empty()) writeFileAtomic(fileOf(files, ProjectFile::J1939Receive), c.receive);
    if (!c.transmit.empty()) writeFileAtomic(fileOf(files, ProjectFile::J1939Transmit), c.transmit);
    EXPECT_EQ(Check_Modules_Creation(files), c.expected) << c.what;
  }
}

TEST(ProjectChecks, Dm1ButtonsNeedSendDm1One) {
  TempDir dir;
  const auto file = dir.path() / "ParGen.xml";
  // A missing file reads as not enabled.
  EXPECT_FALSE(dm1SendingEnabled(file));
  // Only a value of exactly 1, directly under the root, enables sending. A padded value, a deeper
  // element or a document without its closing root tag does not.
  const std::pair<const char*, bool> cases[] = {
      {"<Par_Gen><J1939_Send_DM1>1</J1939_Send_DM1></Par_Gen>", true},
      {"<Par_Gen><J1939_Send_DM1>0</J1939_Send_DM1></Par_Gen>", false},
      {"<Par_Gen><J1939_Send_DM1> 1</J1939_Send_DM1></Par_Gen>", false},
      {"<Par_Gen><x><J1939_Send_DM1>1</J1939_Send_DM1></x></Par_Gen>", false},
      {"<!-- c --><Par_Gen><J1939_Send_DM1>1</J1939_Send_DM1></Par_Gen>", true},  // the comment is not the root
      {"<Par_Gen><J1939_Send_DM1>1</J1939_Send_DM1>", false},
  };
  for (const auto& [xml, enabled] : cases) {
    writeFileAtomic(file, std::string(xml));
    EXPECT_EQ(dm1SendingEnabled(file), enabled) << xml;
  }
}

}  // namespace
