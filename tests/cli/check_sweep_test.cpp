// `check` passes only what `build` builds: boundary values put into every
// setting and every attribute of the first row of every table of every
// example project, one at a time, each judged by the check and by the build
// as `tessaro-cli build` runs it (banks written).
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <pugixml.hpp>
#include <random>
#include <sstream>

#include "cli/project_check.hpp"
#include "common/atomic_file.hpp"
#include "compiler/bank.hpp"
#include "descriptors/descriptor_registry.hpp"
#include "example_projects.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

const char* const kBoundaryValues[] = {"", "abc", "-1", "65536", "4294967296", "12345678901234567890", " 7 "};

// One file of a project with one value replaced, as text to write.
struct Mutant {
  std::string file;
  std::string where;  // "element X" or "row 1, attribute X"
  std::string value;
  std::string text;
};

std::string serialize(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// The mutants of one file: its settings (the root's element children) when
// it is the settings file, else the attributes of its first row.
std::vector<Mutant> mutantsOf(const fs::path& file) {
  std::vector<Mutant> out;
  const std::string name = file.filename().string();
  pugi::xml_document doc;
  if (!doc.load_file(file.c_str(), pugi::parse_full)) return out;
  pugi::xml_node root = doc.document_element();
  if (name == "ParGen.xml") {
    for (pugi::xml_node setting : root.children()) {
      if (setting.type() != pugi::node_element) continue;
      const std::string old = setting.text().get();
      for (const char* value : kBoundaryValues) {
        setting.text().set(value);
        out.push_back({name, "element " + std::string(setting.name()), value, serialize(doc)});
      }
      setting.text().set(old.c_str());
    }
    return out;
  }
  pugi::xml_node row = root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  for (pugi::xml_attribute a : row.attributes()) {
    const std::string old = a.value();
    for (const char* value : kBoundaryValues) {
      a.set_value(value);
      out.push_back({name, "row 1, attribute " + std::string(a.name()), value, serialize(doc)});
    }
    a.set_value(old.c_str());
  }
  return out;
}

// A folder in memory where the machine has one: every build writes and
// syncs its banks, which on a disk would take most of the test's time.
struct SweepFolder {
  fs::path path;
  SweepFolder() {
    std::error_code ec;
    const fs::path shm("/dev/shm");
    const fs::path base = fs::is_directory(shm, ec) ? shm : fs::temp_directory_path();
    path = base / ("tessaro-sweep-" + std::to_string(std::random_device{}()));
    fs::create_directories(path);
  }
  ~SweepFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  SweepFolder(const SweepFolder&) = delete;
  SweepFolder& operator=(const SweepFolder&) = delete;
};

bool tablesPass(const fs::path& dir, ProductType type) {
  for (const TableIssue& i : runTableChecks(projectTableChecks(type).checks, dir))
    if (!i.warning) return false;
  return true;
}

TEST(CheckSweep, NoBoundaryValueInAnyExampleMakesCheckPassWhatBuildRefuses) {
  std::size_t mutants = 0, refusedByBuild = 0, tablesOnlyWouldPass = 0, disagreements = 0;
  std::size_t deviceFiles = 0, deviceDisagreements = 0;
  for (const test::ExampleProject& e : test::exampleProjects()) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(isKnownProductType(e.type));
    SweepFolder tmp;
    const fs::path dir = tmp.path / e.name;
    fs::copy(e.dir, dir, fs::copy_options::recursive);
    const DescriptorRecord* deviceFile = nullptr;
    for (const DescriptorRecord& r : descriptorRegistry())
      if (r.type == e.type) deviceFile = &r;
    for (const auto& entry : fs::directory_iterator(e.dir)) {
      if (entry.path().extension() != ".xml") continue;
      const std::string original = *readFileBytes(entry.path());
      for (const Mutant& m : mutantsOf(entry.path())) {
        ++mutants;
        std::ofstream(dir / m.file, std::ios::binary | std::ios::trunc) << m.text;
        const ProjectCheckReport report = checkProject(dir, e.type);
        const BuildOutcome built = buildAndSave(dir, e.type);
        refusedByBuild += !built.ok;
        const bool passes = report.errors() == 0;
        if (passes && !built.ok) {
          ++disagreements;
          ADD_FAILURE() << m.file << ", " << m.where << " = \"" << m.value << "\": check passes, build says "
                        << built.message;
        }
        if (!built.ok && tablesPass(dir, e.type)) ++tablesOnlyWouldPass;
        // The device file: what stops it is a warning of the check.
        if (deviceFile && passes) {
          ++deviceFiles;
          const IoResult written = writeDeviceFile(*deviceFile, dir, tmp.path / "device.file");
          const bool refused = !written || !deviceFileStepRefusal(*deviceFile, dir, TextTable()).empty();
          if (refused && report.warnings() == 0) {
            ++deviceDisagreements;
            ADD_FAILURE() << m.file << ", " << m.where << " = \"" << m.value
                          << "\": check warns of nothing, the device file is refused: " << written.message;
          }
        }
        std::ofstream(dir / m.file, std::ios::binary | std::ios::trunc) << original;
      }
    }
  }
  std::cout << "[ sweep    ] " << mutants << " mutants, " << refusedByBuild << " refused by build, "
            << tablesOnlyWouldPass << " of them passed by the table checks alone, " << disagreements
            << " passed by check; " << deviceFiles << " device files made, " << deviceDisagreements
            << " refused without a warning\n";
  EXPECT_GT(mutants, 3000u);
  EXPECT_GT(tablesOnlyWouldPass, 0u);  // the build step of check is what catches these
  EXPECT_EQ(disagreements, 0u);
  EXPECT_EQ(deviceDisagreements, 0u);
}

}  // namespace
