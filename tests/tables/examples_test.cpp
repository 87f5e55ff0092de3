// Every example project stays valid: each table window of its product type
// finds nothing to object to, and each grid table saves back to the very
// same bytes it was loaded from.
#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

TEST(Examples, EveryTableOfEveryExampleIsValidAndSavesUnchanged) {
  int seen = 0;
  for (const auto& e : fs::directory_iterator(fs::path(TESSARO_SOURCE_DIR) / "examples")) {
    const auto typeText = readFileBytes(e.path() / "product_type");
    if (!typeText) continue;
    ++seen;
    const ProductType type = std::stoi(*typeText);
    SCOPED_TRACE(e.path().filename().string() + ", product type " + std::to_string(type));
    for (const TableIssue& i : runTableChecks(projectTableChecks(type).checks, e.path()))
      ADD_FAILURE() << i.table << " row " << i.row << ": " << i.message;

    const ProjectFiles files = Set_Files(type, e.path());
    TempDir out;
    for (const std::string& window : windowsOfType(type)) {
      const TableRecord* record = findTableRecord(window);
      if (!record || !record->isGrid()) continue;
      TableSchema schema = record->schema(type);
      const fs::path& file = fileOf(files, schema.file);
      if (!fs::exists(file)) continue;
      fillProjectItems(schema, files);
      TableGrid grid(schema);
      ASSERT_TRUE(loadTable(schema, file, grid).ok) << window;
      ASSERT_TRUE(saveTable(schema, grid, type, out.path() / file.filename()));
      EXPECT_EQ(readFileBytes(out.path() / file.filename()), readFileBytes(file)) << window;
    }
  }
  EXPECT_GE(seen, 2);
}
