// One reading of a project file for the build, the device file writers and
// the windows: what an XML tool writes around the editors' content changes
// nothing anywhere, and a file that cannot be read gets one message, with
// the same line, from the build and from the windows.
#include <gtest/gtest.h>

#include <regex>

#include "common/atomic_file.hpp"
#include "common/xml_file.hpp"
#include "compiler/bank.hpp"
#include "compiler/build_error.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "example_projects.hpp"
#include "tables/pargen.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

namespace {

namespace fs = std::filesystem;

// The file as an XML tool might write it: a declaration and a comment in
// front, a comment, a processing instruction and line breaks between the
// rows (or settings).
std::string decorated(const std::string& text) {
  static const std::regex between("(/>|</[^>]+>)(?=<)");
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- edited elsewhere -->\n" +
         std::regex_replace(text, between, "$1\n  <!-- note --><?tool x?>\n  ");
}

// Every file of a project, decorated or as it stands.
ProjectInMemory inMemory(const fs::path& dir, bool decorate) {
  ProjectInMemory p;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".xml") continue;
    const std::string text = readFileBytes(e.path()).value();
    p.set(e.path().filename().string(), decorate ? decorated(text) : text);
  }
  return p;
}

TEST(ProjectReading, ExamplesReadTheSameWhateverAnXmlToolWritesAroundTheirContent) {
  for (const test::ExampleProject& e : test::exampleProjects()) {
    SCOPED_TRACE(e.name);
    const ProjectInMemory plain = inMemory(e.dir, false), tool = inMemory(e.dir, true);
    const BankSet a = Build_Bank(tool, e.type), b = Build_Bank(plain, e.type);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].bytes == b[i].bytes) << a[i].name;
    for (DeviceFileKind kind : {DeviceFileKind::EDS, DeviceFileKind::GSD}) {
      if (const DescriptorRecord* d = findDescriptor(e.type, kind)) {
        EXPECT_EQ(d->write(tool), d->write(plain));
      }
    }

    // The windows: the same cells, and nothing to say about the file.
    TempDir copy;
    for (const auto& f : fs::directory_iterator(e.dir)) {
      if (f.path().extension() == ".xml") {
        ASSERT_TRUE(writeFileAtomic(copy.path() / f.path().filename(), decorated(readFileBytes(f.path()).value())));
      }
    }
    for (const TableIssue& issue : runTableChecks(projectTableChecks(e.type).checks, copy.path()))
      ADD_FAILURE() << issue.table << ": " << issue.message;
    ParGenSettings original(e.type), read(e.type);
    ASSERT_TRUE(original.load(fileOf(Set_Files(e.type, e.dir), ProjectFile::ParGen)).ok);
    const auto loaded = read.load(fileOf(Set_Files(e.type, copy.path()), ProjectFile::ParGen));
    EXPECT_EQ(loaded.message, "");
    EXPECT_EQ(read.toXml(), original.toXml());
    for (const std::string& w : windowsOfType(e.type)) {
      const TableRecord* record = findTableRecord(w);
      if (!record || !record->isGrid() || !openedForProject(e.type, w, e.dir)) continue;
      const TableRules rules = tableRulesFor(*record, e.type, Set_Files(e.type, e.dir));
      TableGrid a(rules.schema), b(rules.schema);
      const ProjectFile file = rules.schema.file;
      loadTable(rules.schema, fileOf(Set_Files(e.type, e.dir), file), a);
      const TableLoadResult r = loadTable(rules.schema, fileOf(Set_Files(e.type, copy.path()), file), b);
      EXPECT_EQ(r.message, "") << w;
      for (int row = 1; row < a.rows(); ++row)
        for (int c = 1; c < a.columns(); ++c) ASSERT_EQ(b.cell(row, c), a.cell(row, c)) << w << " " << row << "/" << c;
    }
  }
}

// The build and the windows read a file with one reader: the same words and
// the same line, and neither reads it as an empty table.
TEST(ProjectReading, BuildAndWindowsRefuseAFileWithTheSameLineAndReason) {
  const std::string row =
      "<row DataPage=\"0\" PGN=\"1\" SourceAddress=\"1\" TransportProtocol=\"N\" StartByte=\"\" NumBytes=\"\" "
      "CancelData=\"N\" Mnemonic=\"\"/>";
  struct Case {
    const char* name;
    std::string text;
    const char* line;
  } const cases[] = {
      {"text before the root", "junk\n\n\n<ReceiveJ1939>" + row + "</ReceiveJ1939>", "line 1: "},
      {"missing end tag", "<ReceiveJ1939>\n" + row + "\n", "line "},
      {"file of NUL bytes", std::string(2048, '\0'), "line 1: a NUL byte"},
      {"NUL after the document", "<ReceiveJ1939>" + row + "</ReceiveJ1939>\n\n" + std::string(4, '\0'),
       "line 3: a NUL byte"},
      {"invalid UTF-8", "<ReceiveJ1939>\n" + row + "\n<row Mnemonic=\"\xFF\"/></ReceiveJ1939>",
       "line 3: the byte 0xFF"},
      {"text between rows", "<ReceiveJ1939>" + row + "\n1234" + row + "</ReceiveJ1939>", "line 2: the text \"1234\""},
  };
  const TableRecord* record = findTableRecord("TFReceive_J1939_803");
  ASSERT_NE(record, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(writeFileAtomic(dir.path() / "J1939_Receive.xml", c.text));
    std::string built;
    try {
      Build_Bank(ProjectFolder(dir.path()), 5);
      ADD_FAILURE() << "built";
    } catch (const BuildError& e) {
      built = e.reason();
    }
    // "not well-formed XML (line N: reason)" or "line N: reason": the part from "line" on.
    const std::size_t at = built.find("line ");
    ASSERT_NE(at, std::string::npos) << built;
    std::string reason = built.substr(at);
    if (built.rfind("not well-formed", 0) == 0) reason.pop_back();  // the closing parenthesis
    EXPECT_EQ(reason.rfind(c.line, 0), 0u) << reason;

    const TableRules rules = tableRulesFor(*record, 5, Set_Files(5, dir.path()));
    TableGrid grid(rules.schema);
    const TableLoadResult window = loadTable(rules.schema, dir.path() / "J1939_Receive.xml", grid);
    EXPECT_FALSE(window.complete);  // so OK keeps the original before it replaces it
    EXPECT_NE(window.message.find(reason), std::string::npos) << window.message << "\n" << reason;
  }
}

}  // namespace
