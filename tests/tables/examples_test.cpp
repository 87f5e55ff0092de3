// Every example project under examples/ stays valid for its product type
// (the number in its `product_type` file): its settings and every table its
// step dialogs open pass the checks their OK runs, and every table loads and
// saves back to the very same bytes, as files the editors wrote.
#include <gtest/gtest.h>

#include <fstream>

#include "common/atomic_file.hpp"
#include "common/text.hpp"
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
    if (!e.is_directory()) continue;
    std::ifstream in(e.path() / "product_type");
    std::string text;
    std::getline(in, text);
    out.push_back({e.path(), Text_To_Int(trimView(text), -1)});
  }
  std::sort(out.begin(), out.end(), [](const Example& a, const Example& b) { return a.dir < b.dir; });
  return out;
}

}  // namespace

TEST(Examples, EveryExampleIsValidForItsProductType) {
  const std::vector<Example> all = examples();
  ASSERT_GE(all.size(), 6u);
  for (const Example& ex : all) {
    SCOPED_TRACE(ex.dir.filename().string());
    ASSERT_TRUE(isKnownProductType(ex.type)) << "product_type file missing or wrong";
    EXPECT_TRUE(fs::exists(ex.dir / "README.md"));
    EXPECT_TRUE(fs::exists(ex.dir / "ParGen.xml"));
    for (const TableIssue& i : runTableChecks(projectTableChecks(ex.type).checks, ex.dir))
      ADD_FAILURE() << i.table << ": row " << i.row << ": " << i.message;
    // The settings file is as the settings dialog writes it.
    ParGenSettings settings(ex.type);
    ASSERT_TRUE(settings.load(ex.dir / "ParGen.xml").ok);
    EXPECT_EQ(settings.toXml(), readFileBytes(ex.dir / "ParGen.xml"));

    // The grids the project opens load and save unchanged.
    TempDir tmp;
    int tables = 0;
    for (const std::string& window : windowsOfType(ex.type)) {
      const TableRecord* record = findTableRecord(window);
      if (!record || !record->isGrid() || !openedForProject(ex.type, window, ex.dir)) continue;
      const TableSchema schema = record->schema(ex.type);
      const fs::path file = fileOf(Set_Files(ex.type, ex.dir), schema.file);
      if (!fs::exists(file)) continue;
      ++tables;
      TableGrid grid(schema);
      const TableLoadResult loaded = loadTable(schema, file, grid);
      ASSERT_TRUE(loaded.ok && loaded.message.empty()) << window << ": " << loaded.message;
      const fs::path copy = tmp.path() / file.filename();
      ASSERT_TRUE(saveTable(schema, grid, ex.type, copy));
      EXPECT_EQ(readFileBytes(copy), readFileBytes(file)) << window;
    }
    EXPECT_GT(tables, 0);
  }
}
