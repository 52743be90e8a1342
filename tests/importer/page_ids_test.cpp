// Page ids of imported notes: cleaned from the source path, and never one that a row or a
// Markdown file already has.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/connection.h"
#include "db/statement_cache.h"
#include "importer/page_ids.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::importer {
namespace {

// The cleaned base is tried first, then " (1)", " (2)" and so on. For "a" the rows "a" and "a (1)"
// are taken, so the answer is "a (2)".
TEST(UniquePageId, TakesTheFirstFreeCandidate) {
  test::TempDir dir;
  const std::string root = dir.path().string();
  auto conn = db::Connection::open(":memory:");
  ASSERT_TRUE(conn);
  // The table has just the id column, so the look-up can use no other.
  ASSERT_TRUE(conn->execute_batch(
      "CREATE TABLE pages (id TEXT PRIMARY KEY);"
      "INSERT INTO pages VALUES ('a'), ('a (1)'), ('dir/b');"));
  std::filesystem::create_directories(dir.path() / "dir");
  // No row names this page, so only a look at the disk under root can turn "dir/c" into "dir/c
  // (1)".
  test::write_file_text(dir.path() / "dir" / "c.md", "a file without its row");
  const std::pair<std::string, std::string> cases[] = {
      {"a", "a (2)"},        {"a.md.md", "a (2)"},     {"/dir/b/", "dir/b (1)"},
      {"dir\\b.md", "dir/b (1)"}, {"dir/c", "dir/c (1)"}, {"fresh", "fresh"},
  };
  db::StatementCache cache(*conn);
  for (const auto& [base, id] : cases) {
    auto unique = unique_page_id(cache, root, base);
    ASSERT_TRUE(unique) << unique.message();
    EXPECT_EQ(*unique, id) << base;
  }
  // This database has no pages table. The failed query must come back as an error, because reading
  // it as "no such row" would hand out an id that may be taken.
  auto broken = db::Connection::open(":memory:");
  ASSERT_TRUE(broken);
  db::StatementCache no_table(*broken);
  EXPECT_FALSE(unique_page_id(no_table, root, "a")) << "a failed look-up never gives an id";
}

// Only a whole ".." segment counts as climbing, so "Wait... what" and "Drafts.." pass. Backslashes
// are turned into slashes before that check, as the warning for "a/..\\x.md" shows. A path that
// leads into .kestry is refused in any letter case, whether the note's path or the subfolder
// brings it in.
TEST(ImportedPageBase, CleansThePathAndRefusesWhatClimbs) {
  struct Case {
    std::string path;
    std::optional<std::string> subfolder;
    std::string result;  // the id, or the warning
  };
  const Case cases[] = {
      {"./a.md", std::nullopt, "a"},
      {"a//b/./c.md.md", std::nullopt, "a/b/c"},
      {"notes\\x.markdown", std::nullopt, "notes/x.markdown"},
      {"x.md", "/Imported/", "Imported/x"},
      {"x.md", "", "x"},
      {"../x.md", std::nullopt, "Skipping note with invalid traversal path: ../x.md"},
      {"a/..\\x.md", std::nullopt, "Skipping note with invalid traversal path: a/../x.md"},
      {"Wait... what.md", std::nullopt, "Wait... what"},
      {"x.md", "Drafts..", "Drafts../x"},
      {"x.md", "a/../..", "Skipping note due to invalid target subfolder traversal"},
      {"./.kestry/blobs/x.md", std::nullopt,
       "Skipping note with invalid traversal path: ./.kestry/blobs/x.md"},
      {"x.md", ".KESTRY", "Skipping note with invalid traversal path: x.md"},
  };
  for (const auto& c : cases) {
    auto base = imported_page_base(c.path, c.subfolder);
    EXPECT_EQ(base ? *base : base.message(), c.result) << c.path;
  }
}

}  // namespace
}  // namespace kestry::importer
