// The scope tree and scoped context against a real workspace: order, folders, task counts
// that agree with the scoped task lists, and a parent cycle that ends the walk.
#include "planner/scope_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/workspace_commands.h"

namespace kestry::planner {
namespace {

using Rows = std::vector<std::string>;

class ScopeCommands : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("scopes");
    drop_welcome_page(root_);
  }
  void sql(const std::string& statement) {
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(statement)) << statement;
  }
  // The id doubles as the title. A fatal assertion here leaves only this helper, so a task that
  // could not be created shows up later as a wrong count.
  void task(const std::string& id, Json fields) {
    fields["id"] = id;
    fields["title"] = id;
    ASSERT_TRUE(call("create_scoped_task", Json{{"task", fields}}).starts_with("ok"));
  }
  // id -> taskCount of every node of the tree.
  std::map<std::string, int> counts() {
    std::map<std::string, int> out;
    // The lambda calls itself through the std::function, which it captures by reference. Results
    // are keyed by id, so a node listed twice in the tree would not be noticed here.
    std::function<void(const Json&)> walk = [&](const Json& nodes) {
      for (const Json& n : nodes) {
        out[n["id"]] = n["taskCount"];
        walk(n["children"]);
      }
    };
    walk(value("get_scope_tree"));
    return out;
  }
  Rows context(Json scope) {
    Rows ids;
    for (const Json& n : value("get_scoped_context", Json{{"scopeNodeId", scope}}))
      ids.push_back(n["id"]);
    return ids;
  }
  std::filesystem::path root_;
};

TEST_F(ScopeCommands, AnEmptyWorkspaceHasNoTreeAndNoContext) {
  EXPECT_EQ(call("get_scope_tree"), "ok []");
  EXPECT_EQ(call("get_scoped_context", Json{{"scopeNodeId", nullptr}}), "ok []");
}

TEST_F(ScopeCommands, TheTreeCountsEachTaskOncePerScopeAndListsFolders) {
  sql("INSERT INTO pages (id, title, parent_id, content) VALUES ('b', 'b', NULL, 'x'), "
      "('A', 'A', NULL, ''), ('a', 'a', NULL, ''), ('A/k', 'k', 'A', ''), "
      "('A/k/g', 'g', 'A/k', ''), ('A/s1', 's1', 'A', ''), ('A/s2', 's2', 'A', ''), "
      "('lost/o', 'o', 'lost', ''), ('lost/o/p', 'p', 'lost/o', '')");
  // "grand" is linked to A/k/g and also to its ancestor A, and "siblings" to two children of A.
  // Each must count once in A, giving 2 and not 4. "done" still counts under "a", and "free" has
  // no page and counts nowhere.
  task("grand", {{"pageId", "A/k/g"}, {"pageIds", {"A"}}});
  task("siblings", {{"pageIds", {"A/s1", "A/s2"}}});
  task("done", {{"pageId", "a"}, {"status", "done"}});
  task("free", Json::object());
  task("orphaned", {{"pageId", "lost/o/p"}});

  Json tree = value("get_scope_tree");
  Rows roots;
  for (const Json& n : tree) roots.push_back(n["id"]);
  // "lost" has no row: it is the folder of "lost/o", which is itself the parent of a page.
  EXPECT_EQ(roots, (Rows{"A", "a", "b", "lost"}));
  EXPECT_EQ(tree[2]["children"], Json::array());
  EXPECT_EQ(tree[0]["children"][0]["parentId"], "A");
  EXPECT_EQ(tree[0]["nodeType"], "page");
  EXPECT_EQ(tree[3]["nodeType"], "folder");
  EXPECT_EQ(tree[3]["title"], "lost");
  EXPECT_EQ(tree[3]["parentId"], nullptr);
  EXPECT_EQ(tree[3]["children"][0]["id"], "lost/o");
  EXPECT_EQ(tree[3]["children"][0]["nodeType"], "page");
  // Counts rise through the parents: "grand" gives 1 to A/k/g and 1 to A/k, and "orphaned" gives 1
  // to lost/o/p and 1 to lost/o.
  const std::map<std::string, int> pages = {{"A", 2},    {"A/k", 1}, {"A/k/g", 1},
                                            {"A/s1", 1}, {"A/s2", 1}, {"a", 1},
                                            {"b", 0},    {"lost/o", 1}, {"lost/o/p", 1}};
  auto expected = pages;
  // The folder is added only to the copy, because the loop below compares the counts of real pages
  // with their scoped task lists.
  expected["lost"] = 1;
  EXPECT_EQ(counts(), expected);
  for (const auto& [id, count] : pages)
    EXPECT_EQ(value("get_scoped_tasks", Json{{"scopeNodeId", id}}).size(), size_t(count)) << id;

  // A scope takes in its page and everything beneath it. The child comes before its parent here,
  // so the order is not top-down; it fits an order by title.
  EXPECT_EQ(context("A/k"), (Rows{"A/k/g", "A/k"}));
  EXPECT_EQ(context("nowhere"), Rows{});
  // A blank scope means the whole workspace: the nine page rows, without the folder "lost", which
  // has no row.
  EXPECT_EQ(context(" ").size(), 9u);
  EXPECT_EQ(value("get_scoped_context", Json{{"scopeNodeId", "b"}}),
            Json::parse(R"([{"id":"b","title":"b","nodeType":"page","content":"x"}])"));
}

TEST_F(ScopeCommands, NestedFoldersWithoutRowsHoldTheirPages) {
  // Neither "Work" nor "Work/2024" has a row. Both folders are made up from the parent ids, take
  // the last part of the path as their title and are nested in each other like pages.
  sql("INSERT INTO pages (id, title, parent_id) VALUES ('Work/2024/q1', 'q1', 'Work/2024'), "
      "('Work/plan', 'plan', 'Work'), ('Alpha', 'Alpha', NULL)");
  Json tree = value("get_scope_tree");
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0]["id"], "Alpha");
  const Json& work = tree[1];
  EXPECT_EQ(work["id"], "Work");
  EXPECT_EQ(work["nodeType"], "folder");
  Rows children;
  for (const Json& n : work["children"]) children.push_back(n["id"]);
  EXPECT_EQ(children, (Rows{"Work/2024", "Work/plan"}));
  EXPECT_EQ(work["children"][0]["nodeType"], "folder");
  EXPECT_EQ(work["children"][0]["title"], "2024");
  EXPECT_EQ(work["children"][0]["parentId"], "Work");
  EXPECT_EQ(work["children"][0]["children"][0]["id"], "Work/2024/q1");
}

TEST_F(ScopeCommands, AParentCycleEndsTheWalk) {
  sql("INSERT INTO pages (id, title, parent_id) VALUES ('R', 'R', NULL), ('R/x', 'x', 'R'), "
      "('c1', 'c1', 'c2'), ('c2', 'c2', 'c1'), ('self', 'self', 'self')");
  // With this change every page has a parent that exists, so none can be a root and no folder is
  // needed. That is why the tree below is empty.
  sql("UPDATE pages SET parent_id = 'R/x' WHERE id = 'R'");  // R -> R/x -> R
  task("one", {{"pageId", "c1"}});
  task("two", {{"pageId", "R/x"}});
  task("three", {{"pageId", "self"}});
  EXPECT_EQ(call("get_scope_tree"), "ok []");
  // The walk goes from c1 to c2 and meets c1 again, where it must stop; each page is listed once.
  EXPECT_EQ(context("c1"), (Rows{"c1", "c2"}));
  EXPECT_EQ(context("R"), (Rows{"R", "R/x"}));
  EXPECT_EQ(context("self"), Rows{"self"});
  // The task is linked to c1 and is reached from c2 through the cycle, still only once.
  EXPECT_EQ(value("get_scoped_tasks", Json{{"scopeNodeId", "c2"}}).size(), 1u);
  EXPECT_EQ(value("get_scoped_tasks", Json{{"scopeNodeId", "R"}}).size(), 1u);
}

}  // namespace
}  // namespace kestry::planner
