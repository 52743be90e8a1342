// The assistant's workspace tools through the headless host, answer by answer as the front end
// would get them.
#include <gtest/gtest.h>

#include <date/date.h>

#include <chrono>
#include <string>

#include "common/json.h"
#include "db/page_fts.h"
#include "db/query.h"
#include "db/workspace_db.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

// Sends tool calls to a host process as JSON lines and compares the answers, mostly as serialized
// text, so that an extra or missing member fails too. The fixture creates a workspace in one host
// run and seeds it by direct SQL; each of its tests then starts another host on the same data
// folder. Answers are matched to calls by position. Parameters are pasted in as raw JSON, which
// lets a test send null or an array, while the tool name must need no escaping.
std::string tool_line(const std::string& tool, const std::string& parameters) {
  return R"({"cmd":"execute_workspace_tool","args":{"tool":")" + tool + R"(","parameters":)" +
         parameters + "}}\n";
}

std::string answer(const Json& line) { return dump_json(line); }
std::string error(const std::string& text) { return dump_json(Json{{"ok", false}, {"error", text}}); }

// Counts whole UTC days and formats them as year-month-day, so negative offsets and month ends
// need no special handling.
std::string day_from_today(int days) {
  const auto today = date::floor<date::days>(std::chrono::system_clock::now());
  return date::format("%F", today + date::days(days));
}

// The unknown tool gets the same error as the known one: the missing workspace is reported before
// the tool's name matters.
TEST(WorkspaceToolsHost, WithoutAWorkspaceEveryToolFails) {
  const auto run = test::run_host(tool_line("read_page", "{}") + tool_line("nope", "{}"));
  ASSERT_EQ(run.lines.size(), 2u) << run.errors;
  EXPECT_EQ(answer(run.lines[0]), error("No active workspace path configured"));
  EXPECT_EQ(answer(run.lines[1]), error("No active workspace path configured"));
}

class SeededHost : public testing::Test {
 protected:
  // The host run is over before the database is opened here, and the assertions stop the setup at
  // the first failed insert, so no test relies on half the rows.
  void SetUp() override {
    const auto made = test::run_host(
        R"({"cmd":"initialize_new_workspace","args":{"workspacePath":")" + root_.string() + "\"}}\n",
        data_);
    ASSERT_EQ(made.lines.size(), 1u) << made.errors;
    ASSERT_EQ(made.lines[0]["ok"], true) << answer(made.lines[0]);
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn) << conn.message();
    ASSERT_TRUE(conn->execute(
        "INSERT INTO pages (id, title, content) VALUES ('a/b/Plan.md', 'Plan', 'the plan xylophone')"));
    // The ids run against the alphabet, g1 for "work" and g2 for "Alpha", so the answer's order of
    // Alpha before work cannot come from the ids.
    ASSERT_TRUE(conn->execute("INSERT INTO tags (id, name) VALUES ('g1', 'work'), ('g2', 'Alpha')"));
    ASSERT_TRUE(conn->execute("INSERT INTO item_tags (tag_id, item_id, item_type) VALUES "
                              "('g1', 'a/b/Plan.md', 'page'), ('g2', 'a/b/Plan.md', 'page')"));
    db::refresh_page_fts(*conn, "a/b/Plan.md", "the plan xylophone");
    // Six matching pages are one more than the five a search returns when its limit is unusable,
    // so the cut is visible.
    for (int i = 0; i < 6; ++i) {
      const std::string id = "budget" + std::to_string(i);
      ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title, content) VALUES ('" + id + "', '" +
                                id + "', 'budget notes')"));
      db::refresh_page_fts(*conn, id, "budget notes");
    }
    // Due dates run from 20 days ago (t100) to 19 days ahead (t139), one task a day. The day
    // counts expected below follow from this range.
    for (int i = 0; i < 40; ++i) {
      const auto id = "t" + std::to_string(100 + i);
      ASSERT_TRUE(conn->execute("INSERT INTO tasks (id, title, status, due_date) VALUES ('" + id +
                                "', '" + id + "', 'To Do', '" + day_from_today(i - 20) + "')"));
    }
  }
  test::HostRun run(const std::string& input) { return test::run_host(input, data_); }
  // A database that cannot be opened gives an empty list, which fails the comparison instead of
  // crashing.
  std::vector<std::string> page_ids() {
    auto conn = db::open_workspace_db(root_.string());
    return conn ? db::query_text_list(*conn, "SELECT id FROM pages ORDER BY id", {})
                : std::vector<std::string>{};
  }

  // Declared before the two paths because members are initialized in this order and both are built
  // from it.
  test::TempDir dir_{"kestry-tools"};
  std::filesystem::path data_ = dir_.path() / "data";
  std::filesystem::path root_ = dir_.path() / "ws";
};

TEST_F(SeededHost, ReadPageAnswers) {
  const auto r = run(tool_line("Read_Page", "{}") + tool_line("read_page ", "{}") +
                     tool_line("read_page", R"({"page_id": 7, "title": "Plan"})") +
                     tool_line("read_page", R"({"page_id": "  "})") +
                     tool_line("read_page", R"({"pageId": "a/b/Plan.md"})") +
                     tool_line("read_page", R"({"page_id": "../../etc/passwd"})") +
                     tool_line("read_page", R"({"target_page": ".kestry/workspace.json"})"));
  ASSERT_EQ(r.lines.size(), 7u) << r.errors;
  // Tool names are matched exactly: neither a capital letter nor a trailing space is forgiven.
  EXPECT_EQ(answer(r.lines[0]), error("Unsupported workspace tool: Read_Page"));
  EXPECT_EQ(answer(r.lines[1]), error("Unsupported workspace tool: read_page "));
  // A number is not taken as an id, and the title, though it names a seeded page, does not stand
  // in for it.
  EXPECT_EQ(answer(r.lines[2]), error("Missing page_id parameter"));
  EXPECT_EQ(answer(r.lines[3]), error("Missing page_id parameter"));
  EXPECT_EQ(answer(r.lines[4]),
            R"({"ok":true,"value":{"content":"the plan xylophone","found":true,"id":"a/b/Plan",)"
            R"("tags":["Alpha","work"],"title":"Plan"}})");
  // A path leading out of the workspace is answered like any unknown page: the call succeeds and
  // reports nothing found.
  EXPECT_EQ(answer(r.lines[5]),
            R"({"ok":true,"value":{"found":false,"id":"../../etc/passwd",)"
            R"("message":"Page '../../etc/passwd' not found in workspace."}})");
  EXPECT_EQ(r.lines[6]["value"]["found"], false) << answer(r.lines[6]);
  EXPECT_EQ(page_ids(), (std::vector<std::string>{"Welcome", "a/b/Plan", "budget0", "budget1",
                                                  "budget2", "budget3", "budget4", "budget5"}))
      << "a refused read adds no page (the stored \".md\" is dropped when the host opens the database)";
}

TEST_F(SeededHost, TaskToolsAndTheirDayCounts) {
  const auto r = run(tool_line("query_deadlines", "{}") +
                     tool_line("query_tasks", R"({"daysAhead": 7, "days_ahead": 14})") +
                     tool_line("query_deadlines", R"({"daysAhead": 7, "days_ahead": 14})") +
                     tool_line("query_tasks", R"({"days_ahead": "7", "filter": 3})") +
                     tool_line("query_tasks", R"({"days_ahead": -3, "filter": "pending"})") +
                     tool_line("query_tasks", R"({"days_ahead": 2147483647})"));
  ASSERT_EQ(r.lines.size(), 6u) << r.errors;
  const Json& all = r.lines[0]["value"];
  EXPECT_EQ(all["filter"], "all");
  EXPECT_EQ(all["daysAhead"], 30);
  // The task list stops at 25 of the 40 seeded tasks, while the deadlines hold them all, as the
  // latest is due within the default 30 days.
  EXPECT_EQ(all["tasks"].size(), 25u);
  EXPECT_EQ(all["deadlines"].size(), 40u);
  // The earliest due date comes first, overdue or not, and the stored status "To Do" is answered
  // as "pending".
  EXPECT_EQ(answer(all["deadlines"][0]),
            R"({"dueDate":")" + day_from_today(-20) +
                R"(","source":"Workspace","status":"pending","title":"t100","type":"task"})");
  // With both spellings given, days_ahead wins over daysAhead. Offsets -20 to 14 make 35
  // deadlines.
  EXPECT_EQ(r.lines[1]["value"]["daysAhead"], 14);
  EXPECT_EQ(r.lines[1]["value"]["deadlines"].size(), 35u);
  EXPECT_EQ(answer(r.lines[1]), answer(r.lines[2])) << "query_tasks is query_deadlines";
  // The string "7" is not read as a number, so the default of 30 applies; a filter that is no
  // string becomes empty rather than "all".
  EXPECT_EQ(r.lines[3]["value"]["daysAhead"], 30);
  EXPECT_EQ(r.lines[3]["value"]["filter"], "");
  // Offsets -20 to -3 make 18.
  EXPECT_EQ(r.lines[4]["value"]["deadlines"].size(), 18u) << "due three or more days ago";
  EXPECT_EQ(r.lines[5]["value"]["deadlines"].size(), 40u) << "a count past the calendar is held";
}

TEST_F(SeededHost, SearchAnswersItsHits) {
  const auto r = run(tool_line("search_workspace", R"({"query": "budget", "limit": -1})") +
                     tool_line("search_workspace", R"({"query": "budget", "limit": 2.5})") +
                     tool_line("search_workspace", R"({"query": "budget", "limit": 2})") +
                     tool_line("search_workspace", R"({"query": "plan \"x\""})") +
                     tool_line("search_workspace", "null") + tool_line("search_workspace", "[1]"));
  ASSERT_EQ(r.lines.size(), 6u) << r.errors;
  // A negative or fractional limit falls back to five, whereas the limit of 2 below is obeyed.
  EXPECT_EQ(r.lines[0]["value"]["count"], 5);
  EXPECT_EQ(r.lines[1]["value"]["count"], 5);
  EXPECT_EQ(r.lines[2]["value"]["count"], 2);
  // The quotes come back unchanged in the query and do not stop the search from finding the page.
  EXPECT_EQ(answer(r.lines[3]["value"]["query"]), R"("plan \"x\"")");
  ASSERT_EQ(r.lines[3]["value"]["count"], 1) << answer(r.lines[3]);
  EXPECT_EQ(r.lines[3]["value"]["results"][0]["id"], "a/b/Plan");
  EXPECT_EQ(r.lines[3]["value"]["results"][0]["title"], "Plan");
  const std::string empty = R"({"ok":true,"value":{"count":0,"query":"","results":[]}})";
  // Parameters that are not an object count as an empty query, which succeeds with no hits.
  EXPECT_EQ(answer(r.lines[4]), empty);
  EXPECT_EQ(answer(r.lines[5]), empty);
}

}  // namespace
}  // namespace kestry
