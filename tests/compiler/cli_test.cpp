// Runs the built tessaro-cli program as scripts do.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <fstream>

#include "compiler_test_util.hpp"
#include "example_projects.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
using namespace tessaro::testing;
namespace fs = std::filesystem;

namespace {

// The result of one run. code stays -1 when the program could not be started or did not exit
// normally, for example when a signal ended it.
struct CliRun {
  int code = -1;
  std::string out;  // standard output and standard error together
};

// Wraps s in single quotes for the POSIX shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s' and no argument is split or expanded.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs tessaro-cli from the build folder through popen's shell, with stderr joined to stdout. It
// reads until end of file and only then takes the exit status from pclose.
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
  // WEXITSTATUS means something only after WIFEXITED is true.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Member order matters here: tmp is declared first, so the temporary folder exists before dir is
// computed from its path.
struct Project {
  TempDir tmp;
  fs::path dir = tmp.path() / "Pump";
  // Each Project is a fresh copy of the full fixture under the name Pump.
  Project() { copyProject(dataDir() / "full", dir); }
};

TEST(TessaroCli, BuildWritesBanksAndPrintsSizes) {
  Project p;
  // Without --type the default product type writes two banks, and bank2 is compared byte for byte
  // with its hand-written image.
  CliRun r = cli({"build", p.dir.string()});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "bank1.bin  4096 bytes")) << r.out;
  EXPECT_TRUE(contains(r.out, "bank2.bin  388 bytes")) << r.out;
  EXPECT_EQ(fileBytes(p.dir / "bin" / "bank2.bin"), readExpectedImage(dataDir() / "full_expected" / "bank2.txt"));
}

TEST(TessaroCli, BuildErrorsExitWithOne) {
  Project p;
  // A non-numeric SlaveID stops the build before anything is written. The exit code is 1, the
  // error names the file, row and attribute, and no bank1.bin appears.
  std::ofstream(p.dir / "Modbus_Read_Req.xml") << "<ModbusWriteRequest><row SlaveID=\"x\"/></ModbusWriteRequest>";
  CliRun bad = cli({"build", p.dir.string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_TRUE(contains(bad.out, "Modbus_Read_Req.xml, row 1, attribute \"SlaveID\"")) << bad.out;
  EXPECT_FALSE(fs::exists(p.dir / "bin" / "bank1.bin"));

  // A missing project folder also exits with 1. --type 11 is refused, with code 2 in UsageAndHelp,
  // before any bin folder is created.
  EXPECT_EQ(cli({"build", (p.tmp.path() / "none").string()}).code, 1);
  CliRun other = cli({"--type", "11", "build", p.dir.string()});
  EXPECT_NE(other.code, 0);
  EXPECT_FALSE(fs::exists(p.dir / "bin"));
}

// `(ulimit -f N; tessaro-cli build P)`: the child's file-size limit lets the
// 4096-byte bank 1 be written only in part. The build reports the write
// failure (EFBIG), exits 1, leaves no temporary file, and the old banks stay.
CliRun cliUnderFileSizeLimit(const std::vector<std::string>& args, rlim_t maxBytes) {
  // The program is run directly by fork and execv, without a shell. The file-size limit is set
  // only in the child, whose stdout and stderr both go into the pipe.
  int fds[2];
  // If the pipe cannot be made, the result is code -1 with no output.
  if (::pipe(fds) != 0) return {};
  const std::string program = (fs::path(TESSARO_BIN_DIR) / "tessaro-cli").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Soft and hard limits are set alike, so the child cannot raise its own limit again.
    const rlimit limit{maxBytes, maxBytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent closed its write end just above, so read sees end of file once the child exits.
  // Were that end left open, this loop would block forever.
  CliRun r;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child whose execv failed reports 127 through _exit.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(TessaroCli, BuildUnderAFileSizeLimitReportsTheFailureAndKeepsTheOldBanks) {
  Project p;
  fs::create_directories(p.dir / "bin");
  // The old banks are written first, so the test can show they survive the failed build.
  ASSERT_TRUE(writeFileAtomic(p.dir / "bin" / "bank1.bin", std::string("old bank 1")));
  ASSERT_TRUE(writeFileAtomic(p.dir / "bin" / "bank2.bin", std::string("old bank 2")));
  // 1000 bytes is below bank1's 4096, so its write fails part way.
  CliRun r = cliUnderFileSizeLimit({"build", p.dir.string()}, 1000);
  // By default SIGXFSZ ends a process that exceeds RLIMIT_FSIZE, which would give code -1 here.
  // Exit 1 shows the build handles the failed write and reports it.
  EXPECT_EQ(r.code, 1) << r.out;  // not killed by SIGXFSZ
  EXPECT_TRUE(contains(r.out, "File too large")) << r.out;
  EXPECT_TRUE(contains(r.out, "bank1.bin")) << r.out;
  EXPECT_EQ(readFileBytes(p.dir / "bin" / "bank1.bin"), "old bank 1");
  EXPECT_EQ(readFileBytes(p.dir / "bin" / "bank2.bin"), "old bank 2");
  // Any file in bin other than the two banks, such as a leftover temporary, fails the test.
  // left.front() is streamed only when the expectation fails, that is, when left is not empty.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(p.dir / "bin"))
    if (e.path().filename() != "bank1.bin" && e.path().filename() != "bank2.bin") left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST(TessaroCli, BuildsChecksAndDumpsEveryExampleProject) {
  // The example projects are built from a copy, so the source tree stays clean.
  const auto examples = test::exampleProjects();
  ASSERT_FALSE(examples.empty());
  for (const test::ExampleProject& e : examples) {
    SCOPED_TRACE(e.name);
    // A negative type means the example folder has no product_type file.
    ASSERT_GE(e.type, 0) << "examples/" << e.name << " has no product_type file";
    TempDir tmp;
    const fs::path dir = tmp.path() / e.name;
    fs::copy(e.dir, dir, fs::copy_options::recursive);
    // Banks copied along with the example are removed, so the dump sees only what this build
    // wrote.
    fs::remove_all(dir / "bin");
    const std::string type = std::to_string(e.type);
    CliRun check = cli({"--type", type, "check", dir.string()});
    EXPECT_EQ(check.code, 0) << check.out;
    CliRun build = cli({"--type", type, "build", dir.string()});
    ASSERT_EQ(build.code, 0) << build.out;
    std::vector<std::string> dump = {"--type", type, "dump"};
    for (const auto& bank : fs::directory_iterator(dir / "bin")) dump.push_back(bank.path().string());
    // Three arguments come before the banks, so a size above 3 means the build wrote at least one
    // bank.
    ASSERT_GT(dump.size(), 3u);
    CliRun dumped = cli(dump);
    EXPECT_EQ(dumped.code, 0) << dumped.out;
    EXPECT_TRUE(contains(dumped.out, "consistent")) << dumped.out;
    // Only type 8 projects also write a GSD file.
    if (e.type == 8) {
      CliRun g = cli({"--type", type, "gsd", dir.string(), (dir / "unit.gsd").string()});
      EXPECT_EQ(g.code, 0) << g.out;
    }
    // An EDS file in the folder is the one the configurator writes for it, and conforms.
    for (const auto& f : fs::directory_iterator(e.dir)) {
      // An .eds file in the source folder must match byte for byte what the eds command writes for
      // the copy, and must also pass eds --check.
      if (f.path().extension() != ".eds") continue;
      const fs::path out = tmp.path() / "written.eds";
      CliRun eds = cli({"--type", type, "eds", dir.string(), out.string()});
      EXPECT_EQ(eds.code, 0) << eds.out;
      EXPECT_FALSE(contains(eds.out, "warning")) << eds.out;
      EXPECT_EQ(readFileBytes(out), readFileBytes(f.path())) << f.path().filename();
      CliRun conform = cli({"eds", "--check", f.path().string()});
      EXPECT_EQ(conform.code, 0) << conform.out;
    }
  }
}

TEST(TessaroCli, DumpDecodesAndVerifies) {
  Project p;
  ASSERT_EQ(cli({"build", p.dir.string()}).code, 0);
  const std::string b1 = (p.dir / "bin" / "bank1.bin").string(), b2 = (p.dir / "bin" / "bank2.bin").string();

  // Both banks are dumped together, and the checksum line shows the block's last word at byte
  // 2044.
  CliRun text = cli({"dump", b1, b2});
  EXPECT_EQ(text.code, 0) << text.out;
  EXPECT_TRUE(contains(text.out, "@2044  checksum                                     1464\n")) << text.out;
  EXPECT_TRUE(contains(text.out, "read request 3")) << text.out;

  CliRun alone = cli({"dump", "--json", b2});  // bank1.bin is found beside it
  EXPECT_EQ(alone.code, 0) << alone.out;
  EXPECT_TRUE(contains(alone.out, "{\"title\":\"read request 3\",")) << alone.out;

  {
    // The file is opened for reading and writing so it is not truncated. The inner block closes
    // it, flushing the byte, before the dump runs.
    std::fstream f(b1, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x01');
  }
  CliRun corrupt = cli({"dump", b1});
  EXPECT_EQ(corrupt.code, 1);
  // The changed byte makes the computed checksum 1465 against the stored 1464, and dump exits 1.
  EXPECT_TRUE(contains(corrupt.out, "bank1.bin: checksum 1464 stored, 1465 computed")) << corrupt.out;

  // A bank that does not exist also gives exit 1.
  EXPECT_EQ(cli({"dump", (p.dir / "missing.bin").string()}).code, 1);
}

// dump reads no input larger than the largest bank file of the type (the
// compiler's 100000-byte bank2 buffer): a device such as /dev/zero, a pipe or
// a huge file is refused before any of it is read.
TEST(TessaroCli, DumpRefusesInputLargerThanAnyBankBeforeReadingIt) {
  // 200 * 1024 = 204800 bytes of zeros, over the 100000-byte limit. Opening a FIFO with no writer
  // for reading blocks, so the pipe case finishes only if dump refuses it without opening it for
  // reading.
  TempDir tmp;
  const fs::path big = tmp.path() / "bank2.bin";
  std::ofstream(big, std::ios::binary) << std::string(200 * 1024, '\0');
  const fs::path fifo = tmp.path() / "pipe.bin";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string file;
    const char* says;
  } cases[] = {
      {"/dev/zero", "/dev/zero: it is not a regular file"},
      {fifo.string(), "pipe.bin: it is not a regular file"},
      {big.string(), "it is 204800 bytes, more than 100000 (the largest bank file of product type 5)"},
      {(tmp.path() / "none.bin").string(), "none.bin: it does not exist"},
  };
  // Every refusal starts with "Cannot read the file " and goes on to give the reason.
  for (const Case& c : cases) {
    CliRun r = cli({"dump", c.file});
    EXPECT_EQ(r.code, 1) << c.file << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "Cannot read the file ")) << r.out;
    EXPECT_TRUE(contains(r.out, c.says)) << r.out;
  }
}

// A copy of the example project, with the table files only.
struct PumpCopy {
  TempDir tmp;
  fs::path dir = tmp.path() / "Pump";
  PumpCopy() {
    // Only .xml files are copied, so nothing else from the example comes along, bin included.
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(fs::path(TESSARO_SOURCE_DIR) / "examples" / "Pump"))
      if (e.path().extension() == ".xml") fs::copy_file(e.path(), dir / e.path().filename());
  }
  // Replaces the first `from` in a table file by `to`.
  void edit(const char* file, const std::string& from, const std::string& to) {
    // Only the first match is replaced. A missing from fails the test, and since ASSERT returns
    // only from edit, the caller goes on with the file unchanged.
    std::ifstream in(dir / file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    text.replace(at, from.size(), to);
    // The file is rewritten with truncation, so a shorter text leaves no tail of the old one.
    std::ofstream(dir / file, std::ios::trunc) << text;
  }
};

TEST(TessaroCli, CheckPassesTheExampleProject) {
  PumpCopy p;
  CliRun r = cli({"check", p.dir.string()});
  EXPECT_EQ(r.code, 0) << r.out;
  // The output is compared whole: this one line and nothing more.
  EXPECT_EQ(r.out, "5 tables checked, no errors\n");
  // check of a missing folder exits with 1.
  EXPECT_EQ(cli({"check", (p.tmp.path() / "none").string()}).code, 1);
}

TEST(TessaroCli, CheckPrintsTheFirstErrorOfEachTableAsItsDialogWould) {
  // Each case makes one edit in a fresh copy and expects exactly one printed line: the edited
  // table's first error, worded as its dialog words it. In the first map case, dropping the third
  // pair leaves 2 pairs for 3 points.
  struct Case {
    const char* file;
    std::string from, to;
    std::string line;  // the whole line printed
  } cases[] = {
      {"ParGen.xml", "<J1939_TIMEOUT>3<", "<J1939_TIMEOUT>100001<",
       "ParGen.xml: Error J1939!! TimeOut must be between 0 and 100000s  (element J1939_TIMEOUT)"},
      {"J1939_Receive.xml", "PGN=\"0xFEEE\"", "PGN=\"0x1FEEE\"",
       "J1939_Receive.xml: row 2: Error in row 2!! PGN must be between 0x0000 and 0xFFFF"},
      {"J1939_Transmit.xml", "SourceAddress=\"0x80\" NumByte=\"12\"", "SourceAddress=\"240\" NumByte=\"12\"",
       "J1939_Transmit.xml: row 2: Error in row 2!! Source Address must be between 0 and 239"},
      {"Modbus_Write_Req.xml", "SlaveID=\"2\"", "SlaveID=\"248\"",
       "Modbus_Write_Req.xml: row 4: Error row 4!! Slave ID must be between 1 and 247"},
      {"Modbus_Read_Req.xml", "[2,1][4,3][6,5]", "[2,1][4,3]",
       "Modbus_Read_Req.xml: row 1: 4  (map check of Regs_Status_Map: Wrong number of map pairs: 2 pairs for 3 "
       "points)"},
      {"Modbus_Write_Req.xml", "[1,1][1,2][1,3][1,4]", "[1,1][1,2][1,3][1,9]",
       "Modbus_Write_Req.xml: row 2: 3  (map check of Regs_Status_Map: Map value out of range: pair 4 [1,9]; the byte "
       "must be 0 to 2000 and the bit 1 to 8)"},
  };
  for (const Case& c : cases) {
    PumpCopy p;
    p.edit(c.file, c.from, c.to);
    CliRun r = cli({"check", p.dir.string()});
    EXPECT_EQ(r.code, 1) << c.line;
    EXPECT_EQ(r.out, c.line + "\n");
  }

  // Each broken table reports its first error only; a file that is not XML
  // is named with the reader's message.
  PumpCopy p;
  // The receive table gets errors in rows 1 and 2, and only row 1 is printed. The transmit file is
  // cut off inside a tag and is reported as unreadable.
  p.edit("J1939_Receive.xml", "PGN=\"0xF004\"", "PGN=\"0x10000\"");
  p.edit("J1939_Receive.xml", "PGN=\"0xFEEE\"", "PGN=\"x\"");
  std::ofstream(p.dir / "J1939_Transmit.xml", std::ios::trunc) << "<TransmitJ1939><row";
  CliRun r = cli({"check", p.dir.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(contains(r.out, "J1939_Receive.xml: row 1: Error in row 1!! PGN")) << r.out;
  EXPECT_FALSE(contains(r.out, "row 2")) << r.out;
  EXPECT_TRUE(
      contains(r.out, "J1939_Transmit.xml: The file " + (p.dir / "J1939_Transmit.xml").string() + " cannot be read"))
      << r.out;
}

// What an XML tool writes around the content (a declaration, comments) is
// not data: the project checks and builds exactly as without it.
TEST(TessaroCli, ADeclarationAndCommentsChangeNothing) {
  // plain stays untouched as the reference. tool gets declarations, comments and a processing
  // instruction before the root, inside it and between rows.
  PumpCopy plain, tool;
  tool.edit("ParGen.xml", "<Par_Gen>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Par_Gen>");
  tool.edit("J1939_Receive.xml", "<ReceiveJ1939>", "<?xml version=\"1.0\"?>\n<!-- c -->\n<ReceiveJ1939><!-- note -->");
  tool.edit("J1939_Receive.xml", "/><row", "/>\n<!-- note --><?pi x?>\n<row");
  tool.edit("Modbus_Read_Req.xml", "/><row", "/>\n<!-- note -->\n<row");
  const CliRun check = cli({"check", tool.dir.string()});
  EXPECT_EQ(check.code, 0) << check.out;
  ASSERT_EQ(cli({"build", plain.dir.string()}).code, 0);
  ASSERT_EQ(cli({"build", tool.dir.string()}).code, 0);
  // Both banks must come out the same, byte for byte.
  for (const char* bank : {"bank1.bin", "bank2.bin"})
    EXPECT_EQ(readFileBytes(tool.dir / "bin" / bank), readFileBytes(plain.dir / "bin" / bank)) << bank;
}

// `check` and `build` read a project through one reader: a file that stops
// the one stops the other, and both name the file and why.
TEST(TessaroCli, CheckAndBuildGiveOneVerdict) {
  // damage is a plain function pointer, which the case lambdas can convert to because they capture
  // nothing. In the size case, 1 << 30 = 1073741824 bytes exceeds the 33554432-byte limit, 1 <<
  // 25.
  struct Case {
    const char* name;
    const char* file;
    void (*damage)(PumpCopy&);
    const char* says;
  } cases[] = {
      {"two root elements", "J1939_Receive.xml",
       [](PumpCopy& p) { p.edit("J1939_Receive.xml", "</ReceiveJ1939>", "</ReceiveJ1939><ReceiveJ1939/>"); },
       "more than one root element"},
      {"a folder as the table", "J1939_Transmit.xml",
       [](PumpCopy& p) {
         fs::remove(p.dir / "J1939_Transmit.xml");
         fs::create_directory(p.dir / "J1939_Transmit.xml");
       },
       "it is a folder"},
      {"a link that leads nowhere", "Modbus_Read_Req.xml",
       [](PumpCopy& p) {
         fs::remove(p.dir / "Modbus_Read_Req.xml");
         fs::create_symlink(p.dir / "elsewhere.xml", p.dir / "Modbus_Read_Req.xml");
       },
       "it is a symbolic link to "},
      {"< in an attribute value", "Modbus_Write_Req.xml",
       [](PumpCopy& p) { p.edit("Modbus_Write_Req.xml", "SlaveID=\"2\"", "SlaveID=\"2<3\""); },
       "line 1: \"<\" inside an attribute value"},
      {"an undefined entity", "ParGen.xml",
       [](PumpCopy& p) { p.edit("ParGen.xml", "<J1939_TIMEOUT>3<", "<J1939_TIMEOUT>&three;<"); },
       "line 1: the entity \"&three;\" is not defined"},
      {"a file of NUL bytes", "J1939_Receive.xml",
       [](PumpCopy& p) { std::ofstream(p.dir / "J1939_Receive.xml", std::ios::trunc) << std::string(4096, '\0'); },
       "line 1: a NUL byte, which XML does not allow"},
      {"a NUL after the document", "J1939_Transmit.xml",
       [](PumpCopy& p) { std::ofstream(p.dir / "J1939_Transmit.xml", std::ios::app) << std::string("\n\0\0", 3); },
       "line 2: a NUL byte"},
      {"not UTF-8", "Modbus_Read_Req.xml",
       [](PumpCopy& p) { p.edit("Modbus_Read_Req.xml", "Mnemonic=\"", "Mnemonic=\"\xE9"); },
       "line 1: the byte 0xE9, which is not UTF-8 text"},
      {"text between rows", "J1939_Receive.xml",
       [](PumpCopy& p) { p.edit("J1939_Receive.xml", "/><row", "/>\nx\n<row"); },
       "line 2: the text \"x\" directly inside the table element \"ReceiveJ1939\""},
      {"a setting holding an element", "ParGen.xml",
       [](PumpCopy& p) { p.edit("ParGen.xml", "<J1939_TIMEOUT>3<", "<J1939_TIMEOUT>3<b>5</b><"); },
       "the setting \"J1939_TIMEOUT\" holds the element \"b\""},
      {"larger than any editor writes", "J1939_Receive.xml",
       [](PumpCopy& p) { fs::resize_file(p.dir / "J1939_Receive.xml", std::uintmax_t{1} << 30); },
       "it is 1073741824 bytes, more than 33554432"},
      {"-- in a comment", "J1939_Receive.xml",
       [](PumpCopy& p) { p.edit("J1939_Receive.xml", "</ReceiveJ1939>", "</ReceiveJ1939><!-- a -- b -->"); },
       "\"--\" inside a comment"},
  };
  // Each case runs both commands on the same damaged copy. Both must exit 1 and name the file and
  // the reason, and build must leave no bank1.bin.
  for (const Case& c : cases) {
    PumpCopy p;
    c.damage(p);
    const CliRun check = cli({"check", p.dir.string()});
    const CliRun build = cli({"build", p.dir.string()});
    EXPECT_EQ(check.code, 1) << c.name << "\n" << check.out;
    EXPECT_EQ(build.code, 1) << c.name << "\n" << build.out;
    for (const CliRun* r : {&check, &build}) {
      EXPECT_TRUE(contains(r->out, c.file)) << c.name << "\n" << r->out;
      EXPECT_TRUE(contains(r->out, c.says)) << c.name << "\n" << r->out;
    }
    EXPECT_FALSE(fs::exists(p.dir / "bin" / "bank1.bin")) << c.name;
  }
  // An undamaged copy passes both commands, so the failures above come from the damage alone.
  PumpCopy sound;
  EXPECT_EQ(cli({"check", sound.dir.string()}).code, 0);
  EXPECT_EQ(cli({"build", sound.dir.string()}).code, 0);
}

TEST(TessaroCli, CheckOfAnEmptyProjectChecksEveryTableOfTheType) {
  // A project without files: settings defaults and empty tables.
  TempDir tmp;
  // An empty folder checked as type 6: the settings take their defaults and the tables are empty,
  // yet five tables are reported as checked.
  CliRun r = cli({"--type", "6", "check", tmp.path().string()});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "5 tables checked, no errors")) << r.out;
  EXPECT_FALSE(contains(r.out, "Not checked yet")) << r.out;
}

TEST(TessaroCli, UpdateCommandPrintsTheUpdaterBesideTheProgram) {
  PumpCopy p;
  // Expected paths are built with lexically_normal and the native separator so the text comparison
  // is exact.
  const std::string bin = fs::path(TESSARO_BIN_DIR).lexically_normal().string();
  const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
  TempDir master;
  // An empty .sim file in the master folder, which the printed command line names in quotes.
  ASSERT_TRUE(writeFileAtomic(master.path() / "sim40806.sim", ""));
  const std::string m = master.path().lexically_normal().string();
  // The can route with port COM7 and bitrate index 8 prints the updater path beside tessaro-cli.
  // The command line then gives the port, the index, the fixed letters, the quoted .sim file and
  // the project's bin folder ending in a separator.
  CliRun can = cli(
      {"update-command", "--route", "can", "--port", "COM7", "--bitrate-index", "8", "--master", m, p.dir.string()});
  EXPECT_EQ(can.code, 0) << can.out;
  EXPECT_EQ(can.out, "Program: " + bin + sep + "CAN_40806_Update\nCommand line: COM7 8 FW FR PW PR \"" + m + sep +
                         "sim40806.sim\" \"" + p.dir.string() + sep + "bin" + sep + "\"\n");

  // --type before the command and after it: the updater of type 4 is not built here, and is named as missing.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--type", "4", "update-command", "--route", "can", "--port", "COM1", p.dir.string()},
        std::vector<std::string>{"update-command", "--type", "4", "--route", "can", "--port", "COM1",
                                 p.dir.string()}}) {
    // --type is accepted both before and after the command; either way the run exits 1 and names
    // the missing updater.
    CliRun r = cli(args);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(contains(r.out, sep + "CAN_40805_Update was not found")) << r.out;
  }

  CliRun help = cli({"update-command", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(contains(help.out, "--route")) << help.out;
  EXPECT_TRUE(contains(cli({"--help"}).out, "update-command")) << "main help lists it";
  // The can route without --port is a usage error, exit 2.
  CliRun noPort = cli({"update-command", "--route", "can", p.dir.string()});
  EXPECT_EQ(noPort.code, 2);
  EXPECT_TRUE(contains(noPort.out, "the can route needs --port")) << noPort.out;
}

// The frame-table gateways: build, check and dump of the hand-computed projects.
TEST(TessaroCli, BuildCheckAndDumpOfTheFrameTableTypes) {
  // banks pairs each bank file with the text file of its expected image; type 9 writes two of
  // them.
  struct Case {
    const char* type;
    const char* fixture;
    std::vector<std::pair<std::string, std::string>> banks;  // bank file, expected image
  } const cases[] = {
      {"3", "ethernet3", {{"bank.bin", "ethernet3_expected/bank.txt"}}},
      {"8", "profibus8", {{"bank.bin", "profibus8_expected/bank.txt"}}},
      {"9",
       "ethernet9",
       {{"bank_k.bin", "ethernet9_expected/bank_k.txt"}, {"bank.bin", "ethernet9_expected/bank.txt"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempDir tmp;
    const fs::path dir = tmp.path() / c.fixture;
    copyProject(dataDir() / c.fixture, dir);
    CliRun built = cli({"--type", c.type, "build", dir.string()});
    EXPECT_EQ(built.code, 0) << built.out;
    for (const auto& [bank, expected] : c.banks) {
      EXPECT_EQ(fileBytes(dir / "bin" / bank), readExpectedImage(dataDir() / expected)) << bank;
      // The build output must list each bank followed by two spaces.
      EXPECT_TRUE(contains(built.out, bank + "  ")) << built.out;
    }
    // Only the first bank file is passed to dump.
    CliRun dumped = cli({"--type", c.type, "dump", (dir / "bin" / c.banks.front().first).string()});
    EXPECT_EQ(dumped.code, 0) << dumped.out;
    EXPECT_TRUE(contains(dumped.out, "banks consistent")) << dumped.out;
    CliRun checked = cli({"--type", c.type, "check", dir.string()});
    EXPECT_EQ(checked.code, 0) << checked.out;
    EXPECT_TRUE(contains(checked.out, "no errors")) << checked.out;
  }
}

TEST(TessaroCli, GsdWritesTheFileOrSaysWhatTheDialogWould) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "Profi";
  copyProject(dataDir() / "profibus8", dir);
  // The output path is given without an extension and is written as unit.gsd.
  CliRun ok = cli({"--type", "8", "gsd", dir.string(), (tmp.path() / "unit").string()});
  EXPECT_EQ(ok.code, 0) << ok.out;
  EXPECT_TRUE(contains(ok.out, "unit.gsd  ")) << ok.out;
  const Bytes gsd = fileBytes(tmp.path() / "unit.gsd");
  const std::string text(gsd.begin(), gsd.end());
  EXPECT_TRUE(contains(text, "Max_Module=2\r\n")) << text;  // 29 bytes in, 25 out, packed

  // Each case starts from the fixture with one 65-byte transport-protocol receive row and settings
  // asking for module 1 and sending. One file is then replaced, or removed when content is
  // nullptr.
  struct Case {
    const char* type;
    const char* file;
    const char* content;  // nullptr: remove the file
    const char* says;
  } const cases[] = {
      {"8", "ParGen.xml", nullptr, "Error! Please set the Set Communication Parameter before to create the GSD file"},
      {"8", "ParGen.xml", "<Par_Gen><Profi_Module>1</Profi_Module></Par_Gen>", "module greater of 64 byte"},
      {"8", "J1939_Transmit.xml", nullptr, "there is no transmit frame"},
      {"5", "ParGen.xml", "<Par_Gen/>", "Product type 5 has no GSD file."},
  };
  for (const Case& c : cases) {
    // The folder name is made from the type, the file and whether content is written, so every
    // case gets its own project.
    const fs::path project = tmp.path() / (std::string("p") + c.type + c.file + (c.content ? "x" : ""));
    copyProject(dataDir() / "profibus8", project);
    std::ofstream(project / "J1939_Receive.xml", std::ios::trunc)
        << "<ReceiveNMEA2000><row TransportProtocol=\"Y\" NumBytes=\"65\"/></ReceiveNMEA2000>";
    std::ofstream(project / "ParGen.xml", std::ios::trunc)
        << "<Par_Gen><Profi_Module>1</Profi_Module><Profi_Send_J1939>1</Profi_Send_J1939></Par_Gen>";
    // Only the no-transmit case swaps that receive row for a plain one.
    if (std::string(c.says).find("no transmit") != std::string::npos)
      std::ofstream(project / "J1939_Receive.xml", std::ios::trunc) << "<ReceiveNMEA2000><row/></ReceiveNMEA2000>";
    if (c.content)
      std::ofstream(project / c.file, std::ios::trunc) << c.content;
    else
      fs::remove(project / c.file);
    const fs::path out = tmp.path() / "out.gsd";
    // out.gsd is removed before each run, so the check below sees only this run.
    fs::remove(out);
    CliRun r = cli({"--type", c.type, "gsd", project.string(), out.string()});
    EXPECT_EQ(r.code, 1) << c.says << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.says)) << r.out;
    EXPECT_FALSE(fs::exists(out)) << c.says;
  }
}

TEST(TessaroCli, UsageAndHelp) {
  // Usage errors exit with 2 and help exits with 0; each case must also print its phrase.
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
      {{"check", "--help"}, 0, "Usage: tessaro-cli [--type N] check [--strict] PROJECT_DIR"},
      {{"dump", "--help"}, 0, "--json"},
      {{"gsd", "x"}, 2, "takes PROJECT_DIR and the file to write"},
      {{"gsd", "--help"}, 0, "Usage: tessaro-cli [--type N] gsd PROJECT_DIR OUT.gsd"},
      {{"build", "--strict", "x"}, 2, "--strict belongs to check"},
      {{"check", "--help"}, 0, "--strict   warnings fail the check too"},
      {{"--help"}, 0, "2 usage error, also a --type that the project's product_type file contradicts"},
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

// A project folder that names its product type is built as that type
// without --type, and a --type that contradicts it is refused.
TEST(TessaroCli, TheProjectFolderNamesItsProductType) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "Crane";
  fs::copy(fs::path(TESSARO_SOURCE_DIR) / "examples" / "Crane", dir, fs::copy_options::recursive);
  fs::remove_all(dir / "bin");
  // The Crane example's product_type file says 4, so --type 5 contradicts it: exit 2 and no bin
  // folder.
  CliRun other = cli({"--type", "5", "build", dir.string()});
  EXPECT_EQ(other.code, 2) << other.out;
  EXPECT_TRUE(contains(other.out, "is of product type 4 (its file product_type), not 5")) << other.out;
  EXPECT_FALSE(fs::exists(dir / "bin"));
  // Without --type the project builds as type 4, whose only bank is bank.bin.
  CliRun built = cli({"build", dir.string()});
  EXPECT_EQ(built.code, 0) << built.out;
  std::vector<std::string> banks;
  for (const auto& f : fs::directory_iterator(dir / "bin")) banks.push_back(f.path().filename().string());
  EXPECT_EQ(banks, std::vector<std::string>{"bank.bin"});
  // With --type 8, both check and gsd exit 2.
  for (const char* command : {"check", "gsd"}) EXPECT_EQ(cli({"--type", "8", command, dir.string(), "x"}).code, 2);
  EXPECT_EQ(cli({"check", dir.string()}).code, 0);

  // check --strict fails on a warning: a map row whose frame is gone.
  const fs::path monitor = tmp.path() / "EngineMonitor";
  fs::copy(fs::path(TESSARO_SOURCE_DIR) / "examples" / "EngineMonitor", monitor, fs::copy_options::recursive);
  std::string map = *readFileBytes(monitor / "Define_J1939_Rec.xml");
  // The 13 characters of Num_Frame="0" become frame 9. Plain check only warns and exits 0,
  // --strict exits 1, and build still succeeds.
  map.replace(map.find("Num_Frame=\"0\""), 13, "Num_Frame=\"9\"");
  std::ofstream(monitor / "Define_J1939_Rec.xml", std::ios::trunc) << map;
  CliRun warned = cli({"check", monitor.string()});
  EXPECT_EQ(warned.code, 0) << warned.out;
  EXPECT_TRUE(contains(warned.out, "warning: Define_J1939_Rec.xml: row 1: ")) << warned.out;
  EXPECT_EQ(cli({"check", "--strict", monitor.string()}).code, 1);
  EXPECT_EQ(cli({"build", monitor.string()}).code, 0);
}

// A path that names no regular file is written as given, or refused with
// the reason; it never gets an extension.
TEST(TessaroCli, GsdToAPathThatIsNoFileSaysWhatStandsThere) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "Profi";
  copyProject(dataDir() / "profibus8", dir);
  // Whether /dev/null.gsd already existed is recorded first, so the check below tests only that
  // this run created none.
  const bool before = fs::exists("/dev/null.gsd");
  CliRun null = cli({"--type", "8", "gsd", dir.string(), "/dev/null"});
  EXPECT_EQ(null.code, 1) << null.out;
  EXPECT_TRUE(contains(null.out, "Cannot write the file /dev/null: it is not a regular file.")) << null.out;
  EXPECT_EQ(fs::exists("/dev/null.gsd"), before);
  // A folder as the output is refused as well, and no name with .gsd added is written beside it.
  CliRun folder = cli({"--type", "8", "gsd", dir.string(), tmp.path().string()});
  EXPECT_EQ(folder.code, 1) << folder.out;
  EXPECT_TRUE(contains(folder.out, "a folder stands there")) << folder.out;
  EXPECT_FALSE(fs::exists(tmp.path().string() + ".gsd"));
}

TEST(TessaroCli, EdsRefusesAProjectItCannotDescribeAndChecksAnyFile) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "p";
  fs::create_directories(dir);
  // SubIndex "one" is not a number, so eds refuses the project, naming the file, row and
  // attribute, and writes nothing.
  std::ofstream(dir / "CANopen_Define_Server_SDO_Read.xml")
      << "<D><row NrPdo=\"1\" Index=\"0x2000\" SubIndex=\"one\" Dimension=\"0\"/></D>";
  const fs::path out = tmp.path() / "out.eds";
  CliRun r = cli({"eds", dir.string(), out.string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(contains(r.out, "CANopen_Define_Server_SDO_Read.xml, row 1, attribute \"SubIndex\"")) << r.out;
  EXPECT_FALSE(fs::exists(out));

  // Without --type the CANopen gateway's file; a type without one is refused.
  fs::remove(dir / "CANopen_Define_Server_SDO_Read.xml");
  // With that file gone the folder is empty, and without --type eds writes the CANopen gateway's
  // file.
  EXPECT_EQ(cli({"eds", dir.string(), out.string()}).code, 0);
  EXPECT_EQ(cli({"--type", "5", "eds", dir.string(), out.string()}).code, 1);
  // eds without an output path, and build with --check, are both usage errors, exit 2.
  EXPECT_EQ(cli({"eds", dir.string()}).code, 2);
  EXPECT_EQ(cli({"build", "--check", dir.string()}).code, 2);

  std::string text = *readFileBytes(out);
  // "SubNumber=5" is 11 characters. Setting its first occurrence to 6 makes eds --check compare it
  // with the number of [1018] sub-index sections.
  text.replace(text.find("SubNumber=5"), 11, "SubNumber=6");
  std::ofstream(out, std::ios::binary | std::ios::trunc) << text;
  CliRun bad = cli({"eds", "--check", out.string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_TRUE(contains(bad.out, "SubNumber=6 but [1018] has 5 sub-index sections")) << bad.out;
}

TEST(TessaroCli, CanopenBuildCheckAndDumpWithType4) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "c";
  copyProject(dataDir() / "canopen_full", dir);
  // Type 4 builds the same 2236-byte image that canopen_image_test checks, identical to the
  // hand-written expected file.
  CliRun r = cli({"--type", "4", "build", dir.string()});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "bank.bin  2236 bytes")) << r.out;
  EXPECT_EQ(fileBytes(dir / "bin" / "bank.bin"), readExpectedImage(dataDir() / "canopen_full_expected.txt"));
  CliRun d = cli({"--type", "4", "dump", "--json", (dir / "bin" / "bank.bin").string()});
  EXPECT_EQ(d.code, 0) << d.out;
  EXPECT_TRUE(contains(d.out, "\"ok\":true")) << d.out;
  // The fixture is built to exercise the compiler, not the dialogs: check names what they would refuse.
  CliRun c = cli({"--type", "4", "check", dir.string()});
  // check exits 1 and names the client SDO file's request whose PGN is over 0xFFFF.
  EXPECT_EQ(c.code, 1);
  EXPECT_TRUE(contains(c.out,
                       "CANopen_Define_Client_SDO.xml: Error in Request SDO Write (1/2)!! PGN must be between "
                       "0x0000 and 0xFFFF"))
      << c.out;
}
