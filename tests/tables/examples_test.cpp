// Every example project (a folder of examples/ with a file "product_type")
// is what its dialogs would write: each registered table of its type and its
// settings load, pass their OK checks and save back to the very same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/atomic_file.hpp"
#include "tables/pargen.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

struct Example {
  fs::path dir;
  ProductType type;
};

std::vector<Example> examples() {
  std::vector<Example> out;
  for (const auto& e : fs::directory_iterator(fs::path(TESSARO_SOURCE_DIR) / "examples")) {
    std::ifstream typeFile(e.path() / "product_type");
    int type = -1;
    if (typeFile >> type) out.push_back({e.path(), type});
  }
  std::sort(out.begin(), out.end(), [](const Example& a, const Example& b) { return a.dir < b.dir; });
  return out;
}

}  // namespace

TEST(ExampleProjects, EveryTableAndTheSettingsSaveBackUnchanged) {
  const std::vector<Example> all = examples();
  ASSERT_GE(all.size(), 3u);
  for (const Example& ex : all) {
    SCOPED_TRACE(ex.dir.filename().string());
    ASSERT_TRUE(isKnownProductType(ex.type)) << ex.type;
    EXPECT_TRUE(runTableChecks(projectTableChecks(ex.type).checks, ex.dir).empty());

    const ProjectFiles files = Set_Files(ex.type, ex.dir);
    TempDir out;
    int compared = 0;
    for (const std::string& window : windowsOfType(ex.type)) {
      const TableRecord* record = findTableRecord(window);
      if (!record || !record->isGrid()) continue;
      const TableSchema schema = record->schema(ex.type);
      const fs::path& file = fileOf(files, schema.file);
      if (!fs::exists(file)) continue;
      TableGrid grid(schema);
      const TableLoadResult loaded = loadTable(schema, file, grid);
      ASSERT_TRUE(loaded.ok && loaded.message.empty()) << window << ": " << loaded.message;
      EXPECT_GT(loaded.rowsRead, 0) << window;
      const fs::path copy = out.path() / file.filename();
      ASSERT_TRUE(saveTable(schema, grid, ex.type, copy));
      EXPECT_EQ(readFileBytes(copy), readFileBytes(file)) << window;
      ++compared;
    }
    EXPECT_GT(compared, 0);

    const fs::path& parGen = fileOf(files, ProjectFile::ParGen);
    ParGenSettings settings(ex.type);
    ASSERT_TRUE(settings.load(parGen).ok);
    EXPECT_EQ(settings.toXml(), readFileBytes(parGen).value_or("")) << "ParGen.xml";
  }
}
