// Every example project under examples/ stays valid for its product type
// (the number in its `product_type` file): its settings and every table its
// step dialogs open pass the checks their OK runs, and each file saves back
// to the very same bytes, as files the editors wrote.
#include <gtest/gtest.h>

#include "common/atomic_file.hpp"
#include "example_projects.hpp"
#include "tables/pargen.hpp"
#include "tables/table_checks.hpp"
#include "tables/table_registry.hpp"
#include "temp_dir.hpp"

using namespace tessaro;

TEST(ExampleProjects, EveryTablePassesItsChecksAndSavesUnchanged) {
  const auto examples = test::exampleProjects();
  ASSERT_FALSE(examples.empty());
  for (const test::ExampleProject& e : examples) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(isKnownProductType(e.type)) << "examples/" << e.name << "/product_type names no product type";
    EXPECT_TRUE(std::filesystem::exists(e.dir / "README.md"));
    const ProjectTableChecks checks = projectTableChecks(e.type);
    // A window not registered yet has no check; every registered one is checked.
    for (const std::string& w : checks.unchecked) EXPECT_EQ(findTableRecord(w), nullptr) << w;
    for (const TableIssue& issue : runTableChecks(checks.checks, e.dir))
      ADD_FAILURE() << issue.table << ": row " << issue.row << ": " << issue.message;

    const ProjectFiles files = Set_Files(e.type, e.dir);
    ParGenSettings settings(e.type);
    ASSERT_TRUE(settings.load(fileOf(files, ProjectFile::ParGen)).ok);
    EXPECT_EQ(settings.toXml(), readFileBytes(fileOf(files, ProjectFile::ParGen)).value_or(""));
    TempDir copy;
    int tables = 0;
    for (const std::string& w : windowsOfType(e.type)) {
      const TableRecord* record = findTableRecord(w);
      // Types 7 and 9: the project's device kind opens one of two windows on the same file.
      if (!record || !record->isGrid() || !openedForProject(e.type, w, e.dir)) continue;
      const TableRules rules = tableRulesFor(*record, e.type, files);
      const auto& file = fileOf(files, rules.schema.file);
      if (!std::filesystem::exists(file)) continue;
      TableGrid grid(rules.schema);
      const TableLoadResult loaded = loadTable(rules.schema, file, grid);
      ASSERT_TRUE(loaded.ok && loaded.message.empty()) << w << ": " << loaded.message;
      const auto saved = copy.path() / file.filename();
      ASSERT_TRUE(saveTable(rules.schema, grid, e.type, saved));
      EXPECT_EQ(readFileBytes(saved), readFileBytes(file)) << w;
      ++tables;
    }
    EXPECT_GT(tables, 0);
  }
}
