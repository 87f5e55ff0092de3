/*
 * Checks buildAndSave, which builds a project's banks and writes them into the project's bin
 * folder. It must produce exact, repeatable output and leave the old banks untouched when a build
 * error, an unusable bin entry or an unreplaceable bank file stops it. The tests also check that a
 * table that exists but cannot be read stops the build, while a missing table counts as empty. A
 * missing bin folder is created, a missing project is refused, and unknown product types are
 * rejected. SavedProject gives every test and case a fresh copy of the "full" fixture in its own
 * temporary folder, so no run sees another's files. A final test walks the image registry and
 * builds, sizes and dumps each image's empty project.
 */
#include "compiler/bank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "compiler_test_util.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
using namespace tessaro::testing;
namespace fs = std::filesystem;

namespace {

struct SavedProject {
  // tmp is declared before dir, so it is constructed first and dir's initializer can use
  // tmp.path(); members are initialized in declaration order.
  TempDir tmp;
  fs::path dir = tmp.path() / "Pump";
  SavedProject() {
    copyProject(dataDir() / "full", dir);
    fs::create_directory(dir / "bin");
  }
  // With the default empty name this is the bin folder itself.
  fs::path bin(const char* name = "") const { return dir / "bin" / name; }
  std::vector<std::string> binEntries() const {
    std::vector<std::string> names;
    // The names are sorted so comparisons do not depend on the order the file system lists
    // entries.
    for (const auto& e : fs::directory_iterator(dir / "bin")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Binary mode writes the text byte for byte, and the temporary stream closes at the end of the
// statement, so the file is complete before the next call.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(BuildAndSave, WritesTheBanksAndRepeatsThemExactly) {
  SavedProject p;
  BuildOutcome first = buildAndSave(p.dir, 5);
  ASSERT_TRUE(first.ok) << first.message;
  ASSERT_EQ(first.files.size(), 2u);
  EXPECT_EQ(first.files[0].path, p.bin("bank1.bin"));
  EXPECT_EQ(first.files[0].size, 4096u);
  // bank1 is 4096 bytes and bank2 388 for the "full" fixture, and both must equal the hand-worked
  // images.
  EXPECT_EQ(first.files[1].size, 388u);
  const Bytes b1 = fileBytes(p.bin("bank1.bin")), b2 = fileBytes(p.bin("bank2.bin"));
  EXPECT_EQ(b1, readExpectedImage(dataDir() / "full_expected" / "bank1.txt"));
  EXPECT_EQ(b2, readExpectedImage(dataDir() / "full_expected" / "bank2.txt"));

  ASSERT_TRUE(buildAndSave(p.dir, 5).ok);
  EXPECT_EQ(fileBytes(p.bin("bank1.bin")), b1);
  EXPECT_EQ(fileBytes(p.bin("bank2.bin")), b2);
  // Only the two bank files may remain after a second build over existing banks.
  EXPECT_EQ(p.binEntries(), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));  // no temporaries left
}

TEST(BuildAndSave, BuildErrorLeavesOldBanksUntouched) {
  struct Case {
    const char* file;
    const char* text;
    std::vector<std::string> mentioned;
  } cases[] = {
      {"J1939_Transmit.xml",
       "<TransmitJ1939><row PGN=\"1\"></TransmitJ1939>",
       {"J1939_Transmit.xml", "not well-formed", "line 1"}},
      {"Modbus_Write_Req.xml",
       "<ModbusWriteRequest><row SlaveID=\"1\" Type=\"Coil Status\" Address=\"1\" NPoint=\"1\" "
       "PollTime=\"1\" MaxError=\"1\"/><row SlaveID=\"1\" Type=\"Coil Status\" Address=\"1\" "
       "NPoint=\"abc\" PollTime=\"1\" MaxError=\"1\"/></ModbusWriteRequest>",
       {"Modbus_Write_Req.xml", "row 2", "\"NPoint\"", "abc"}},
  };
  for (const auto& c : cases) {
    SavedProject p;
    writeText(p.bin("bank1.bin"), "old bank 1");
    writeText(p.bin("bank2.bin"), "old bank 2");
    writeText(p.dir / c.file, c.text);
    BuildOutcome out = buildAndSave(p.dir, 5);
    EXPECT_FALSE(out.ok);
    for (const auto& m : c.mentioned) EXPECT_NE(out.message.find(m), std::string::npos) << out.message;
    EXPECT_EQ(*readFileBytes(p.bin("bank1.bin")), "old bank 1");
    EXPECT_EQ(*readFileBytes(p.bin("bank2.bin")), "old bank 2");
    // No extra file is left beside the old banks.
    EXPECT_EQ(p.binEntries().size(), 2u);
  }
}

TEST(BuildAndSave, UnwritableBinFolderIsReportedAndNothingChanges) {
  // "bin" is no folder: the message says what stands there, and it stays.
  struct BinCase {
    const char* name;
    void (*make)(const fs::path& bin);
    const char* says;
  } const bins[] = {
      {"a file", [](const fs::path& bin) { writeText(bin, "not a folder"); }, "bin is not a folder."},
      {"a link that leads nowhere", [](const fs::path& bin) { fs::create_symlink(bin.parent_path() / "gone", bin); },
       "bin is a symbolic link to "},
      {"a link to a file",
       [](const fs::path& bin) {
         writeText(bin.parent_path() / "plain", "x");
         fs::create_symlink(bin.parent_path() / "plain", bin);
       },
       "bin is not a folder."},
  };
  for (const BinCase& c : bins) {
    SavedProject p;
    fs::remove(p.bin());
    c.make(p.dir / "bin");
    // The message of a failed save is the same text that binFolderProblem gives for the same
    // folder.
    EXPECT_EQ(binFolderProblem(p.dir).value_or(""), buildAndSave(p.dir, 5).message) << c.name;
    BuildOutcome out = buildAndSave(p.dir, 5);
    EXPECT_FALSE(out.ok) << c.name;
    EXPECT_NE(out.message.find(c.says), std::string::npos) << c.name << ": " << out.message;
    // The message describes what stands at bin rather than passing on the system's "File exists"
    // text.
    EXPECT_EQ(out.message.find("File exists"), std::string::npos) << out.message;
    // Whatever stood at bin is still there afterwards.
    EXPECT_TRUE(fs::is_symlink(p.dir / "bin") || fs::is_regular_file(p.dir / "bin")) << c.name;
  }
  {  // a link to a folder is the folder
    SavedProject p;
    fs::remove(p.bin());
    fs::create_directory(p.dir / "elsewhere");
    fs::create_symlink(p.dir / "elsewhere", p.dir / "bin");
    EXPECT_FALSE(binFolderProblem(p.dir));
    // A link to a folder counts as the bin folder, and the banks are written into its target.
    EXPECT_TRUE(buildAndSave(p.dir, 5).ok);
    EXPECT_TRUE(fs::exists(p.dir / "elsewhere" / "bank1.bin"));
  }
  {  // bank2.bin cannot be replaced: bank1.bin must not be replaced either
    SavedProject p;
    writeText(p.bin("bank1.bin"), "old bank 1");
    // A folder named bank2.bin cannot be replaced by a file. The save must then fail without
    // replacing bank1.bin, and no temporary may stay behind.
    fs::create_directory(p.bin("bank2.bin"));
    BuildOutcome out = buildAndSave(p.dir, 5);
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.message.find("bank2.bin"), std::string::npos) << out.message;
    EXPECT_EQ(*readFileBytes(p.bin("bank1.bin")), "old bank 1");
    EXPECT_EQ(p.binEntries(), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
  }
}

// Only a table file that does not exist is an empty table: a name under
// which something exists that cannot be read as a file stops the build with
// the reason, instead of building as if its rows were not there.
TEST(BuildAndSave, TableFileThatExistsButCannotBeReadStopsTheBuild) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& table);
    const char* reason;
  } cases[] = {
      {"a link that leads nowhere", [](const fs::path& t) { fs::create_symlink(t.parent_path() / "gone.xml", t); },
       "it is a symbolic link to "},
      {"a link to itself", [](const fs::path& t) { fs::create_symlink(t, t); }, "cannot be followed"},
      {"a folder", [](const fs::path& t) { fs::create_directory(t); }, "it is a folder"},
  };
  for (const Case& c : cases) {
    SavedProject p;
    writeText(p.bin("bank1.bin"), "old bank 1");
    writeText(p.bin("bank2.bin"), "old bank 2");
    fs::remove(p.dir / "J1939_Receive.xml");
    c.make(p.dir / "J1939_Receive.xml");
    BuildOutcome out = buildAndSave(p.dir, 5);
    EXPECT_FALSE(out.ok) << c.name;
    EXPECT_NE(out.message.find("J1939_Receive.xml"), std::string::npos) << out.message;
    EXPECT_NE(out.message.find("cannot be read: "), std::string::npos) << out.message;
    EXPECT_NE(out.message.find(c.reason), std::string::npos) << c.name << ": " << out.message;
    // The old banks stay as they were, so an unreadable table stops the build before anything is
    // saved.
    EXPECT_EQ(*readFileBytes(p.bin("bank1.bin")), "old bank 1");
    EXPECT_EQ(*readFileBytes(p.bin("bank2.bin")), "old bank 2");
  }
  // A file that is simply not there is still an empty table.
  SavedProject p;
  fs::remove(p.dir / "J1939_Receive.xml");
  EXPECT_TRUE(buildAndSave(p.dir, 5).ok);
}

TEST(BuildAndSave, MissingBinFolderIsCreatedMissingProjectIsRefused) {
  SavedProject p;
  fs::remove_all(p.bin());
  EXPECT_TRUE(buildAndSave(p.dir, 5).ok);
  // The missing bin folder is created and filled with full-size banks.
  EXPECT_EQ(fs::file_size(p.bin("bank1.bin")), 4096u);

  BuildOutcome none = buildAndSave(p.tmp.path() / "NoSuchProject", 5);
  EXPECT_FALSE(none.ok);
  EXPECT_NE(none.message.find("NoSuchProject"), std::string::npos);
  // A project path that does not exist is named in the message, and nothing is created there.
  EXPECT_FALSE(fs::exists(p.tmp.path() / "NoSuchProject"));
}

TEST(BuildAndSave, ProjectWithoutTablesReplacesOldBanksWithDefaultsAndAnEmptyBank2) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "Empty";
  fs::create_directories(dir / "bin");
  writeText(dir / "bin" / "bank1.bin", "old bank 1");
  // The old bank2 holds 388 bytes, the size of a full table, and every one must go.
  writeText(dir / "bin" / "bank2.bin", std::string(388, 'x'));  // entries the device must not keep
  BuildOutcome out = buildAndSave(dir, 5);
  ASSERT_TRUE(out.ok) << out.message;
  const Bytes b1 = fileBytes(dir / "bin" / "bank1.bin");
  ASSERT_EQ(b1.size(), 4096u);
  // Without any table file bank1 still gets its defaults in all 4096 bytes, checked here at word
  // 0, offset 2044 and the last byte.
  EXPECT_EQ(u32At(b1, 0), 1000000u);
  EXPECT_EQ(u32At(b1, 2044), 810u);
  EXPECT_EQ(b1[4095], 0xFF);
  // bank2 is replaced by an empty file rather than left with the old entries.
  EXPECT_EQ(fs::file_size(dir / "bin" / "bank2.bin"), 0u);
}

TEST(BuildAndSave, EveryProductTypeHasAnImageAndNoOtherNumberBuilds) {
  for (ProductType type : kProductTypes) EXPECT_NE(findImage(type), nullptr) << type;
  SavedProject p;
  BuildOutcome out = buildAndSave(p.dir, 11);
  EXPECT_FALSE(out.ok);
  // An unknown type gets this exact message and writes nothing into bin.
  EXPECT_EQ(out.message, "There is no product type 11.");
  EXPECT_TRUE(!fs::exists(p.bin()) || fs::is_empty(p.bin()));
  EXPECT_EQ(bankFilesOf(5), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

}  // namespace

namespace tessaro {
namespace {

// Every image builds an empty project into the catalogue's bank files, in
// the catalogue's order, none larger than the dump accepts.
TEST(ImageRegistry, EmptyProjectGivesTheCatalogueBankFiles) {
  for (const ImageRecord& image : imageRegistry()) {
    SCOPED_TRACE(image.type);
    ASSERT_TRUE(isKnownProductType(image.type));
    // Each image builds directly from an empty in-memory project, without buildAndSave or any
    // folder.
    const BankSet banks = image.build(ProjectInMemory{});
    std::vector<std::string> names;
    for (const BankFile& b : banks) {
      names.push_back(b.name);
      EXPECT_LE(b.bytes.size(), image.largestBank) << b.name;
    }
    // The bank names must match the catalogue exactly, in order.
    EXPECT_EQ(names, bankFilesOf(image.type));
    ASSERT_NE(image.dump, nullptr);
    std::vector<BankInput> inputs;
    for (const BankFile& b : banks) inputs.push_back({b.name, b.name, b.bytes});
    // The image's dump must accept its own empty-project banks, so the builder and the dump agree.
    EXPECT_TRUE(image.dump(inputs, DumpFormat::Text).ok);
  }
}

}  // namespace
}  // namespace tessaro
