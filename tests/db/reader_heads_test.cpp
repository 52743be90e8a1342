// The short readers of the context report against the full lists they stand for: the same
// rows in the same order, ties, unreadable rows and missing pages included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/assistant_rows.h"
#include "db/query.h"
#include "db/scope_rows.h"
#include "db/task_rows.h"
#include "db/workspace_db.h"
#include "support/temp_dir.h"

namespace kestry::db {
namespace {

using Lines = std::vector<std::string>;

class ReaderHeads : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / ".kestry");
    auto opened = open_workspace_db(dir_.path().string());
    ASSERT_TRUE(opened) << opened.message();
    conn_.emplace(std::move(*opened));
    // A task on a page that has no row is seeded past the foreign key, as older files hold it.
    run("PRAGMA foreign_keys = OFF");
    // Equal titles tie in the sort; a blob content and a blob page title cannot be read.
    for (int i = 0; i < 12; ++i) {
      // p0, p3, p6 and p9 share the title "Same"; p0 is the root and the other eleven are its
      // children.
      run("INSERT INTO pages (id, title, content, parent_id) VALUES (?1, ?2, ?3, ?4)",
          {"p" + std::to_string(i), i % 3 == 0 ? "Same" : "T" + std::to_string(i),
           "content " + std::to_string(i), i == 0 ? std::optional<std::string>() : "p0"});
    }
    // p3 loses its content and p6 its title, which leaves ten pages with both readable, still more
    // than the 8 asked for below.
    run("UPDATE pages SET content = x'00ff' WHERE id = 'p3'");
    run("UPDATE pages SET title = x'00ff' WHERE id = 'p6'");
    for (int i = 0; i < 16; ++i) {
      // t0, t4, t8 and t12 are done and t0, t5, t10 and t15 have no date, so 12 tasks are open and
      // 12 are dated. Dates take three values and thus tie often. Tasks from t12 on wrap round to
      // p0 again, and t7 points at a page without a row.
      run("INSERT INTO tasks (id, title, status, priority, due_date, page_id, created_at) "
          "VALUES (?1, ?2, ?3, 'Low', ?4, ?5, '2025-01-01')",
          {"t" + std::to_string(i), "Task " + std::to_string(i), i % 4 == 0 ? "Done" : "To Do",
           i % 5 == 0 ? std::optional<std::string>() : "2025-03-0" + std::to_string(i % 3 + 1),
           i == 7 ? "missing" : "p" + std::to_string(i % 12)});
    }
  }
  // A failed ASSERT here leaves this helper alone: the test is marked failed, but SetUp goes on to
  // its next statement.
  void run(const std::string& sql, Params params = {}) {
    auto stmt = conn_->prepare(sql);
    ASSERT_TRUE(stmt) << stmt.message();
    ASSERT_TRUE(stmt->bind(params));
    auto stepped = stmt->step();
    ASSERT_TRUE(stepped) << sql << ": " << stepped.message();
  }
  // Declared before conn_ so that it is destroyed after it: the database is closed before its
  // directory is removed.
  test::TempDir dir_{"kestry-reader-heads"};
  std::optional<Connection> conn_;
};

TEST_F(ReaderHeads, TheDocumentTreeHeadIsTheFullTreeCut) {
  // The first pass has no scope, the second is limited to p0.
  for (const std::optional<std::string> scope : {std::optional<std::string>(), std::optional<std::string>("p0")}) {
    auto full = query_scoped_context(*conn_, scope);
    auto heads = query_scoped_context_heads(*conn_, scope, 8);
    ASSERT_TRUE(full && heads);
    // An unreadable row that was dropped but still counted towards the limit would leave fewer
    // than 8.
    ASSERT_EQ(heads->size(), 8u);
    for (std::size_t i = 0; i < heads->size(); ++i) {
      EXPECT_EQ((*heads)[i].id, (*full)[i].id);
      EXPECT_EQ((*heads)[i].title, (*full)[i].title);
      EXPECT_EQ((*heads)[i].content, (*full)[i].content);
    }
  }
}

TEST_F(ReaderHeads, TheTaskHeadKeepsTheFullOrderAndSourceTitles) {
  auto full = query_scoped_tasks(*conn_, std::nullopt);
  const auto open = [](const ScopedTask& t) { return t.status != "Done"; };
  // The filter has to act before the limit. Were ten rows taken first and the done ones removed
  // after, fewer than ten could remain.
  auto heads = query_scoped_task_heads(*conn_, std::nullopt, 10, open);
  ASSERT_TRUE(full && heads);
  Lines expected, got;
  for (const auto& t : *full) {
    // Builds the expected head the long way: filter the full list in its own order, then stop at
    // ten.
    if (open(t) && expected.size() < 10) expected.push_back(t.id + " " + t.source_title);
  }
  for (const auto& t : *heads) got.push_back(t.id + " " + t.source_title);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.size(), 10u);
}

TEST_F(ReaderHeads, TheDatedTaskHeadIsTheJoinedListCut) {
  const auto line = [](const DatedTaskRow& r) {
    return r.id + " " + r.page_id.value_or("-") + " " + r.page_title.value_or("-");
  };
  Lines joined, head;
  // The statement has no ORDER BY, so the short reader is held to whatever order SQLite gives this
  // join.
  for (const auto& r : query_list_skipping(
           *conn_,
           "SELECT t.id, t.title, t.status, t.due_date, t.page_id, p.title FROM tasks t "
           "LEFT JOIN pages p ON t.page_id = p.id WHERE t.due_date IS NOT NULL AND t.due_date != ''",
           {}, [](Row& row) {
             return DatedTaskRow{row.text(0),          row.text(1), row.text(2), row.text(3),
                                 row.optional_text(4), row.optional_text(5)};
           })) {
    joined.push_back(line(r));
  }
  const auto all = [](const DatedTaskRow&) { return true; };
  // 100 is above the 12 dated tasks, so nothing is cut here and the lists must agree in full.
  for (const auto& r : list_dated_task_rows(*conn_, all, 100)) head.push_back(line(r));
  EXPECT_EQ(head, joined);
  // Guards the comparison itself: t7 must be in the list, with its page id kept and no title, as
  // the left join gives it.
  EXPECT_NE(std::find(joined.begin(), joined.end(), "t7 missing -"), joined.end());
  head.clear();
  for (const auto& r : list_dated_task_rows(*conn_, all, 5)) head.push_back(line(r));
  EXPECT_EQ(head, Lines(joined.begin(), joined.begin() + 5));
}

}  // namespace
}  // namespace kestry::db
