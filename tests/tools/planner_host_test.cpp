// The planner driven through the headless host, as a script would: a page tree with tasks in
// several branches and links, whose scope tree agrees with the scoped lists, also after a
// parent cycle is planted in the database by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

// In creation order, parents first; Welcome comes with a new workspace.
const std::vector<std::string> kPages = {"Welcome",      "Work", "Work/Plans", "Work/Plans/Q1",
                                         "Work/Archive", "Home", "Home/Garden"};

// One run of the host: commands in, answers by id out.
class Script {
 public:
  int cmd(const std::string& name, Json args = Json::object()) {
    const int id = next_++;
    text_ += dump_json(Json{{"cmd", name}, {"args", std::move(args)}, {"id", id}}) + "\n";
    return id;
  }
  void run(const fs::path& data_dir) {
    result_ = test::run_host(text_, data_dir);
    EXPECT_EQ(result_.status, 0) << result_.errors;
  }
  Json value(int id) const {
    for (const Json& line : result_.lines) {
      if (line.contains("id") && line["id"] == id) {
        EXPECT_EQ(line.value("ok", false), true) << dump_json(line);
        return line.value("value", Json());
      }
    }
    ADD_FAILURE() << "no answer for " << id;
    return Json();
  }

 private:
  std::string text_;
  int next_ = 1;
  test::HostRun result_;
};

// For every node of the tree: its taskCount equals the length of its scoped task list, and its
// scoped context is exactly the page and the pages below it (by id prefix).
void expect_tree_agrees(const fs::path& data, std::map<std::string, size_t>* counts) {
  Script s;
  const int tree = s.cmd("get_scope_tree");
  const int all_pages = s.cmd("get_scoped_context", {{"scopeNodeId", nullptr}});
  std::map<std::string, std::pair<int, int>> asked;  // page -> (tasks, context)
  for (const auto& page : kPages)
    asked[page] = {s.cmd("get_scoped_tasks", {{"scopeNodeId", page}}),
                   s.cmd("get_scoped_context", {{"scopeNodeId", page}})};
  s.run(data);

  std::vector<std::string> every;
  for (const Json& p : s.value(all_pages)) every.push_back(p["id"]);
  std::function<void(const Json&)> walk = [&](const Json& nodes) {
    for (const Json& node : nodes) {
      const std::string id = node["id"];
      (*counts)[id] = node["taskCount"];
      ASSERT_TRUE(asked.contains(id)) << id;
      EXPECT_EQ(node["taskCount"].get<size_t>(), s.value(asked[id].first).size()) << id;
      std::set<std::string> context, expected;
      for (const Json& p : s.value(asked[id].second)) context.insert(p["id"]);
      for (const auto& page : every)
        if (page == id || page.starts_with(id + "/")) expected.insert(page);
      EXPECT_EQ(context, expected) << id;
      walk(node["children"]);
    }
  };
  walk(s.value(tree));
}

TEST(PlannerHost, TheScopeTreeAgreesWithTheScopedListsAlsoAcrossACycle) {
  test::TempDir dir("kestry-planner-host");
  const fs::path data = dir.path() / "data";
  const fs::path root = dir.path() / "ws";

  Script build;
  build.cmd("initialize_new_workspace", {{"workspacePath", root.string()}});
  for (size_t i = 1; i < kPages.size(); ++i)
    build.cmd("create_note", {{"relativePath", kPages[i]}, {"isFolder", false}});
  const std::vector<Json> tasks = {
      {{"title", "q1"}, {"pageId", "Work/Plans/Q1"}, {"pageIds", {"Work"}}},
      {{"title", "both"}, {"pageIds", {"Work/Archive", "Home/Garden"}}},
      {{"title", "garden"}, {"pageId", "Home/Garden"}, {"status", "done"}},
      {{"title", "plans"}, {"pageId", "Work/Plans"}, {"dueDate", "2024-01-01"}},
      {{"title", "free"}},
  };
  for (const Json& t : tasks) build.cmd("create_scoped_task", {{"task", t}});
  const int linked = build.cmd("create_scoped_task", {{"task", {{"title", "late"}}}});
  build.run(data);
  const std::string late = build.value(linked)["id"];

  Script links;
  links.cmd("add_item_page", {{"itemId", late}, {"itemType", "task"}, {"pageId", "Home.md"}});
  links.run(data);

  std::map<std::string, size_t> before;
  expect_tree_agrees(data, &before);
  EXPECT_EQ(before, (std::map<std::string, size_t>{{"Welcome", 0},
                                                   {"Work", 3},
                                                   {"Work/Plans", 2},
                                                   {"Work/Plans/Q1", 1},
                                                   {"Work/Archive", 1},
                                                   {"Home", 3},
                                                   {"Home/Garden", 2}}));

  {  // Work -> Work/Plans -> Work, planted by hand.
    auto conn = db::Connection::open((root / ".kestry" / "kestry.db").string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("UPDATE pages SET parent_id = 'Work/Plans' WHERE id = 'Work'"));
  }
  std::map<std::string, size_t> after;
  expect_tree_agrees(data, &after);
  EXPECT_EQ(after,
            (std::map<std::string, size_t>{{"Welcome", 0}, {"Home", 3}, {"Home/Garden", 2}}));

  Script cycle;
  const int work = cycle.cmd("get_scoped_tasks", {{"scopeNodeId", "Work"}});
  const int context = cycle.cmd("get_scoped_context", {{"scopeNodeId", "Work/Plans"}});
  cycle.run(data);
  EXPECT_EQ(cycle.value(work).size(), 3u);
  EXPECT_EQ(cycle.value(context).size(), 4u);
}

}  // namespace
}  // namespace kestry
