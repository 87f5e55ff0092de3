// Runs the built tessaro-cli program as scripts do.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

#include "../common/temp_dir.hpp"
#include "compiler_test_util.hpp"

using namespace tessaro;
using namespace tessaro::testing;
namespace fs = std::filesystem;

namespace {

struct CliRun {
  int code = -1;
  std::string out;  // standard output and standard error together
};

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

CliRun cli(const std::vector<std::string>& args) {
  std::string cmd = quote((fs::path(TESSARO_BIN_DIR) / "tessaro-cli").string());
  for (const auto& a : args) cmd += " " + quote(a);
  cmd += " 2>&1";
  CliRun r;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Project {
  TempDir tmp;
  fs::path dir = tmp.path() / "Pump";
  Project() { copyProject(dataDir() / "full", dir); }
};

TEST(TessaroCli, BuildWritesBanksAndPrintsSizes) {
  Project p;
  CliRun r = cli({"build", p.dir.string()});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "bank1.bin  4096 bytes")) << r.out;
  EXPECT_TRUE(contains(r.out, "bank2.bin  388 bytes")) << r.out;
  EXPECT_EQ(fileBytes(p.dir / "bin" / "bank2.bin"), readExpectedImage(dataDir() / "full_expected" / "bank2.txt"));
}

TEST(TessaroCli, BuildErrorsExitWithOne) {
  Project p;
  std::ofstream(p.dir / "Modbus_Read_Req.xml") << "<ModbusWriteRequest><row SlaveID=\"x\"/></ModbusWriteRequest>";
  CliRun bad = cli({"build", p.dir.string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_TRUE(contains(bad.out, "Modbus_Read_Req.xml, row 1, attribute \"SlaveID\"")) << bad.out;
  EXPECT_FALSE(fs::exists(p.dir / "bin" / "bank1.bin"));

  EXPECT_EQ(cli({"build", (p.tmp.path() / "none").string()}).code, 1);
  CliRun other = cli({"--type", "0", "build", p.dir.string()});
  EXPECT_EQ(other.code, 1);
  EXPECT_TRUE(contains(other.out, "product type 0 is not available yet")) << other.out;
}

TEST(TessaroCli, BuildsTheExamplePumpProject) {
  // The example projects are built from a copy, so the source tree stays clean.
  const fs::path examples = fs::path(TESSARO_SOURCE_DIR) / "examples";
  if (!fs::is_directory(examples / "Pump")) GTEST_SKIP() << "examples/Pump is not there yet";
  TempDir tmp;
  fs::copy(examples / "Pump", tmp.path() / "Pump", fs::copy_options::recursive);
  CliRun r = cli({"build", (tmp.path() / "Pump").string()});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(cli({"dump", (tmp.path() / "Pump" / "bin" / "bank1.bin").string(),
                 (tmp.path() / "Pump" / "bin" / "bank2.bin").string()}).code, 0);
}

TEST(TessaroCli, DumpDecodesAndVerifies) {
  Project p;
  ASSERT_EQ(cli({"build", p.dir.string()}).code, 0);
  const std::string b1 = (p.dir / "bin" / "bank1.bin").string(), b2 = (p.dir / "bin" / "bank2.bin").string();

  CliRun text = cli({"dump", b1, b2});
  EXPECT_EQ(text.code, 0) << text.out;
  EXPECT_TRUE(contains(text.out, "checksum @2044: 1464 stored, 1464 computed, ok")) << text.out;
  EXPECT_TRUE(contains(text.out, "read request 3")) << text.out;

  CliRun alone = cli({"dump", "--json", b2});  // bank1.bin is found beside it
  EXPECT_EQ(alone.code, 0) << alone.out;
  EXPECT_TRUE(contains(alone.out, "\"read_requests\":[")) << alone.out;

  {
    std::fstream f(b1, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x01');
  }
  CliRun corrupt = cli({"dump", b1});
  EXPECT_EQ(corrupt.code, 1);
  EXPECT_TRUE(contains(corrupt.out, "MISMATCH")) << corrupt.out;

  EXPECT_EQ(cli({"dump", (p.dir / "missing.bin").string()}).code, 1);
}

TEST(TessaroCli, CheckRunsTheRegisteredTableChecks) {
  Project p;
  CliRun r = cli({"check", p.dir.string()});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "nothing was checked")) << r.out;
  EXPECT_EQ(cli({"check", (p.tmp.path() / "none").string()}).code, 1);
}

TEST(TessaroCli, UsageAndHelp) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } cases[] = {
      {{}, 2, "no command given"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"build"}, 2, "build takes one PROJECT_DIR"},
      {{"build", "a", "b"}, 2, "build takes one PROJECT_DIR"},
      {{"dump"}, 2, "dump needs at least one bank file"},
      {{"build", "--bogus", "x"}, 2, "unknown option --bogus"},
      {{"--type", "11", "build", "x"}, 2, "not a product type"},
      {{"--type"}, 2, "--type needs"},
      {{"--json", "build", "x"}, 2, "--json belongs to dump"},
      {{"--help"}, 0, "Commands:"},
      {{"build", "--help"}, 0, "Usage: tessaro-cli [--type N] build PROJECT_DIR"},
      {{"check", "--help"}, 0, "Usage: tessaro-cli [--type N] check PROJECT_DIR"},
      {{"dump", "--help"}, 0, "--json"},
  };
  for (const auto& c : cases) {
    CliRun r = cli(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.code, c.code) << joined << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.says)) << joined << "\n" << r.out;
  }
}

}  // namespace
