// Every example project under examples/ stays valid for the product type
// named in its `product_type` file: the settings pass their checks, and every
// table window its step buttons open (for the project's hardware variant)
// loads the file, finds nothing to report and saves back the very same bytes.
#include <gtest/gtest.h>

#include <fstream>

#include "common/atomic_file.hpp"
#include "tables/pargen.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;
namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(TESSARO_SOURCE_DIR) / "examples";

std::vector<fs::path> exampleFolders() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.is_directory()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

ProductType productTypeOf(const fs::path& folder) {
  std::ifstream in(folder / "product_type");
  int type = -1;
  in >> type;
  return type;
}

// The windows the project's step buttons open, for its hardware variant.
std::vector<std::string> windowsOf(ProductType type, const fs::path& folder) {
  const int variant = Select_Type_808(type, fileOf(Set_Files(type, folder), ProjectFile::ParGen));
  std::vector<std::string> out;
  for (const auto& step : productInfoOrDefault(type).steps)
    for (const char* button : step)
      if (std::string w = dialogForButton(type, button, variant); !w.empty()) out.push_back(w);
  return out;
}

}  // namespace

TEST(Examples, EveryExampleIsValidForItsProductType) {
  const TextTable texts;
  const std::vector<fs::path> folders = exampleFolders();
  ASSERT_GE(folders.size(), 3u);
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder.filename().string());
    const ProductType type = productTypeOf(folder);
    ASSERT_TRUE(isKnownProductType(type)) << "no product_type file";
    ASSERT_TRUE(fs::exists(folder / "README.md"));
    const ProjectFiles files = Set_Files(type, folder);
    TempDir copies;

    ParGenSettings settings(type);
    const auto loaded = settings.load(fileOf(files, ProjectFile::ParGen));
    EXPECT_TRUE(loaded.ok && loaded.message.empty()) << loaded.message;
    const auto settingsError = settings.Controllo_Dati(texts);
    EXPECT_FALSE(settingsError) << settingsError->message;
    EXPECT_EQ(settings.toXml(), readFileBytes(fileOf(files, ProjectFile::ParGen)));

    int checked = 0;
    for (const std::string& window : windowsOf(type, folder)) {
      const TableRecord* record = findTableRecord(window);
      if (!record) continue;  // a window whose table is not there yet
      ++checked;
      if (!record->isGrid()) {
        const auto issue = record->check(type, files);
        EXPECT_FALSE(issue) << window << ": " << issue->table << " row " << issue->row << ": " << issue->message;
        continue;
      }
      const TableSchema schema = record->schema(type);
      const fs::path& file = fileOf(files, schema.file);
      ASSERT_TRUE(fs::exists(file)) << window;
      TableGrid grid(schema);
      const TableLoadResult r = loadTable(schema, file, grid);
      EXPECT_TRUE(r.ok && r.message.empty()) << window << ": " << r.message;
      const auto error = record->validate(grid, texts, type);
      EXPECT_FALSE(error) << window << ": " << error->message;
      const fs::path copy = copies.path() / file.filename();
      ASSERT_TRUE(saveTable(schema, grid, type, copy));
      EXPECT_EQ(readFileBytes(copy), readFileBytes(file)) << window;
    }
    EXPECT_GT(checked, 0);
  }
}
