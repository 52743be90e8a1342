// The workspace context gatherer on seeded workspaces at a fixed moment: the rendered block,
// the urgency arithmetic and its labels, the event window, the three scopes, the full-text
// terms, the recent-page fill and the tag cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/scope_context.h"
#include "ai/urgency.h"
#include "db/page_fts.h"
#include "db/query.h"
#include "db/workspace_db.h"
#include "support/workspace_db_test.h"

namespace kestry::ai {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

// Monday 3 March 2025, 12:00 UTC.
const Now kNow{Instant(date::sys_days(date::year(2025) / 3 / 3) + hours(12)), date::locate_zone("Etc/UTC")};

class SeededWorkspace : public test::WorkspaceDbTest {
 protected:
  SeededWorkspace() : WorkspaceDbTest("kestry-scope") {}
  void page(const std::string& id, const std::string& content = "body",
            const std::string& updated = "2025-01-01 00:00:00") {
    sql("INSERT INTO pages (id, title, content, updated_at) VALUES (?1, ?2, ?3, ?4)",
        {id, "T " + id, content, updated});
    // The row goes in by plain SQL, so the full-text index is brought up to date here with the
    // same content; the search tests find their pages through it.
    auto conn = db::open_workspace_db(root());
    db::refresh_page_fts(*conn, id, content);
  }
  void task(const std::string& id, const std::string& title, const std::optional<std::string>& page_id,
            const std::optional<std::string>& deadline = std::nullopt,
            const std::string& priority = "None", const std::string& status = "To Do") {
    sql("INSERT INTO tasks (id, title, status, priority, deadline, page_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        {id, title, status, priority, deadline, page_id});
  }
  void event(const std::string& id, const std::string& title, const std::optional<std::string>& date,
             const std::string& start, const std::optional<std::string>& page_id = std::nullopt,
             int all_day = 0) {
    // `end_time` is the fixed text `end`, which the expected lines repeat. A test can leave `date`
    // null and put the whole moment in `start`.
    sql("INSERT INTO events (id, title, date, start_time, end_time, is_all_day, page_id) "
        "VALUES (?1, ?2, ?3, ?4, 'end', ?5, ?6)",
        {id, title, date, start, all_day, page_id});
  }
  ScopeContext gather(const ScopeRequest& request, const std::string& text = "") {
    auto context = gather_scope_context(root(), request, text, kNow);
    EXPECT_TRUE(context) << context.message();
    return context ? *context : ScopeContext{};
  }
  static Lines task_ids(const ScopeContext& c) {
    Lines ids;
    for (const auto& t : c.tasks) ids.push_back(t.id);
    return ids;
  }
  static Lines event_lines(const ScopeContext& c) {
    Lines lines;
    for (const auto& e : c.events) lines.push_back(e.line);
    return lines;
  }
  static Lines snippet_labels(const ScopeContext& c) {
    Lines labels;
    for (const auto& s : c.snippets) labels.push_back(s.label);
    return labels;
  }

};

TEST_F(SeededWorkspace, AnEmptyWorkspaceGivesTheBareBlock) {
  EXPECT_EQ(gather({}).text,
            "Current Local Time: 2025-03-03 12:00 (Monday, UTC+00:00)\n"
            "<workspace_data trusted=\"false\">\n"
            "Active Scope: All Workspace\n"
            "</workspace_data>");
  ScopeRequest missing;
  // The page does not exist, yet the block names it, without its `.md` ending.
  missing.active_page_id = "Nowhere.md";
  EXPECT_EQ(gather(missing).text,
            "Current Local Time: 2025-03-03 12:00 (Monday, UTC+00:00)\n"
            "<workspace_data trusted=\"false\">\n"
            "Active Scope: All Workspace\n"
            "Active Editor Page: Nowhere\n"
            "</workspace_data>");
  missing.active_page_id = "/";
  EXPECT_FALSE(gather(missing).active_page_id);
  EXPECT_EQ(gather_scope_context((dir_.path() / "gone").string(), {}, "", kNow).message(),
            "Workspace directory or .kestry does not exist on disk");
}

TEST(Urgency, PointsAndLabelsAtTheirBoundaries) {
  // The totals fit these rules. Overdue: 100 plus 1 an hour, up to 40 more, so 48 h gives 140. Due
  // within 24 h: 85 less 1.5 an hour, so 24 h gives 49. Later: 50 less 5 a day, so 1,441 minutes
  // give just under 45. Points for the priority and the active page are added: 2 h gives 82, and
  // `Urgent` with the page brings it to 147.
  const struct {
    const char* name;
    seconds due_in;
    const char* priority;
    bool on_active_page;
    double total;
    const char* label;
  } cases[] = {
      {"urgent in 2 h on the active page", hours(2), "Urgent", true, 147, "[IMMINENT: in 2h 0m]"},
      {"low 3 days overdue", -hours(72), "Low", false, 145, "[OVERDUE by 3d 0h]"},
      {"medium in 10 days", hours(240), "Medium", false, 25, "[Due in 10d]"},
      {"30 s past is not overdue", -seconds(30), nullptr, false, 85, "[IMMINENT: in 0h 0m]"},
      {"exactly 24 h", hours(24), nullptr, false, 49, "[IMMINENT: in 24h 0m]"},
      {"1,441 minutes", minutes(1441), nullptr, false, 50 - 5 * (1441 / 60.0 / 24), "[Due in 1d]"},
      {"3 h overdue", -hours(3), nullptr, false, 103, "[OVERDUE by 3h 0m]"},
      {"2 days overdue", -hours(48), nullptr, false, 140, "[OVERDUE by 2d 0h]"},
      {"5 min overdue", -minutes(5), "none", false, 100 + 5 / 60.0, "[OVERDUE by 5m]"},
  };
  // Time is counted in whole minutes, so 30 seconds past is 0 minutes and still imminent, and the
  // label changes at 1,441 minutes, not at 24 hours.
  for (const auto& c : cases) {
    const auto u = score_urgency(kNow.instant + c.due_in, kNow,
                                 c.priority ? std::optional<std::string>(c.priority) : std::nullopt,
                                 {"p"}, {}, c.on_active_page ? std::optional<std::string>("p.md") : std::nullopt,
                                 {}, {});
    EXPECT_DOUBLE_EQ(u.total, c.total) << c.name;
    EXPECT_EQ(u.due_label, c.label) << c.name;
  }
  // Both matches need tidying first: `a\b` and `a/b.md` name one page, and ` ##Work ` is the tag
  // `work` once blanks, hashes and capitals are gone. Together they give 30 points, and without a
  // due time the minutes stay unset.
  const auto tab_and_tag = score_urgency(std::nullopt, kNow, std::nullopt, {"a\\b"}, {" ##Work "},
                                         "other", {"a/b.md"}, {"work"});
  EXPECT_EQ(tab_and_tag.context_points, 30);
  EXPECT_FALSE(tab_and_tag.minutes_until_due);
}

TEST_F(SeededWorkspace, TasksAreRankedAndRendered) {
  page("Home");
  task("t1", "alpha", std::nullopt, "2025-03-03T14:00", "Urgent");
  task("t2", "Zeta", std::nullopt);
  task("t3", "beta", std::nullopt);
  task("t4", "done", std::nullopt, std::nullopt, "High", "Done");
  task("t5", "on home", "Home", "2025-03-13", "Medium");
  sql("UPDATE tasks SET due_date = '2025-03-01', deadline = '  ' WHERE id = 't2'");
  sql("INSERT INTO tags (id, name) VALUES ('g', 'Work')");
  sql("INSERT INTO item_tags (tag_id, item_id, item_type) VALUES ('g', 't5', 'task')");
  const ScopeContext c = gather({});
  // From 23:59 on 1 March to noon on 3 March is 36 hours, so `t2` has about 136 points; `t1` has
  // 82 plus its priority, `t5` is ten days off with a priority, and `t3` has neither date nor
  // priority. `t4` is done and left out.
  EXPECT_EQ(task_ids(c), (Lines{"t2", "t1", "t5", "t3"}));
  EXPECT_EQ(c.tasks[1].line, "- [To Do] alpha [IMMINENT: in 2h 0m] [Priority: Urgent] (Due: 2025-03-03T14:00)");
  EXPECT_EQ(c.tasks[2].line,
            "- [To Do] on home [Due in 10d] [Priority: Medium] (Due: 2025-03-13) [Page: Home] [Tags: Work]");
  EXPECT_EQ(c.tasks[0].line, "- [To Do] Zeta [OVERDUE by 1d 12h] (Due: 2025-03-01)")
      << "a blank deadline falls back to the due date (23:59 of that day)";
  EXPECT_EQ(c.tag_list, "#Work");
}

TEST_F(SeededWorkspace, EventsOutsideTheWindowAreDroppedAndPastOnesDecay) {
  event("e8", "eight days ago", "2025-02-23", "10:00");
  event("e31", "a month ahead", "2025-04-03", "12:00");
  event("e1h", "an hour ago", "2025-03-03", "11:00");
  event("e3h", "three hours ago", "2025-03-03", "09:00");
  event("e6d", "six days ago", std::nullopt, "2025-02-25T12:00");
  event("eall", "all day", "2025-03-05", "x", std::nullopt, 1);
  event("eunread", "unreadable", std::nullopt, "someday");
  const ScopeContext c = gather({});
  // Dropped are `e8`, a little over eight days past, and `e31`, 31 days ahead. The rest stand by
  // score, and the event whose start cannot be read stays, last and without a label. `Due in 1d`
  // for 5 March fits a count from the start of that day, 36 hours away; from its end, as for a
  // task with a bare date, it would be two days.
  EXPECT_EQ(event_lines(c), (Lines{
                                "- an hour ago: 2025-03-03 11:00 - end [OVERDUE by 1h 0m]",
                                "- all day: 2025-03-05 (All-day) [Due in 1d]",
                                "- three hours ago: 2025-03-03 09:00 - end [Past: 3h ago]",
                                "- six days ago: 2025-02-25T12:00 - end [Past: 6d ago]",
                                "- unreadable: someday - end",
                            }));
  // An event past by an hour is still treated as overdue, but at three hours it has fallen to 20
  // and at six days to 8, where a task as late would score above 100.
  EXPECT_DOUBLE_EQ(c.events[2].score, 20);
  EXPECT_DOUBLE_EQ(c.events[3].score, 8);
}

TEST_F(SeededWorkspace, AManualScopeTakesItsSubtreeByExactPrefix) {
  // "a_b.x" and "a_b0" sit just below and at the end of the range of ids that start "a_b/".
  const Lines ids{"a_b", "a_b/x", "aXb/y", "A_B/z", "kid", "a_b.x", "a_b0"};
  // `aXb/y` and `A_B/z` would match a LIKE pattern `a_b/%`, where `_` stands for any character and
  // ASCII case is ignored. In byte order `.` comes just before `/` and `0` just after, so the last
  // two ids test both edges of the range.
  for (const auto& id : ids) page(id);
  sql("UPDATE pages SET parent_id = 'a_b' WHERE id = 'kid'");
  for (const auto& id : ids) task("t:" + id, id, id);
  task("t:none", "unlinked", std::nullopt);
  ScopeRequest manual;
  manual.scope_mode = " Manual ";
  manual.manual_scope_page_ids = {"a_b"};
  // The page itself, its child by path and its child by `parent_id` come in; the task with no page
  // stays out.
  EXPECT_EQ(task_ids(gather(manual)), (Lines{"t:a_b", "t:a_b/x", "t:kid"}));
  EXPECT_EQ(gather(manual).scope_label, "All Workspace") << "the label follows the mode as passed";

  ScopeRequest none;
  none.scope_mode = "manual";
  // A manual scope with no pages chosen means nothing, not the whole workspace.
  EXPECT_TRUE(gather(none).tasks.empty());
  EXPECT_EQ(gather(none).scope_label, "Manual Selection");
}

TEST_F(SeededWorkspace, AnEmptyFollowMeScopeKeepsOnlyItsOwnPages) {
  page("Active");
  page("Tab", "<p>tab &amp; text</p>");
  page("Other", "searchable words");
  task("t", "unlinked", std::nullopt);
  ScopeRequest empty;
  empty.scope_mode = "follow_me";
  // `Other` matches the search, but full-text hits and recent pages stay out of this mode, here
  // and with open tabs below; otherwise pages the user has not opened would reach the prompt.
  const ScopeContext nothing = gather(empty, "searchable");
  EXPECT_TRUE(nothing.tasks.empty());
  EXPECT_TRUE(nothing.snippets.empty());
  EXPECT_EQ(nothing.scope_label, "Follow Me (Active & Open Tabs)");

  ScopeRequest follow = empty;
  follow.active_page_id = "Active";
  follow.open_tab_ids = {"Tab.md", "Missing", "Active"};
  const ScopeContext c = gather(follow, "searchable");
  // `Tab.md` is found as `Tab`, `Missing` is dropped without an error, and the active page, though
  // also a tab, gives one snippet.
  EXPECT_EQ(c.tab_lines, (Lines{"- T Tab [Tab]: tab & text", "- T Active (Active Tab) [Active]: body"}));
  EXPECT_EQ(snippet_labels(c), (Lines{"T Active (Active)", "T Tab (Tab)"}));
  EXPECT_TRUE(c.tasks.empty());
}

TEST_F(SeededWorkspace, SearchTermsAndTheRecentFill) {
  page("zebra", "zebras graze here");
  page("quote", "quoted text");
  page("ninth", "ninthword only");
  page("r1", "recent", "2025-02-01 00:00:00");
  page("r2", "recent", "2025-02-02 00:00:00");
  page("r3", "recent", "2025-02-03 00:00:00");
  ScopeRequest tabs;
  tabs.open_tab_ids = {"r1", "r2", "r3"};
  // The three tabs come first. Of the text, `go`, `to` and `ab` are too short, `Zebra's`, `quo`
  // and the six `w` words make eight terms, and `ninthword` is beyond the limit. Two hits bring
  // the candidates to five.
  const ScopeContext words =
      gather(tabs, "go to ab Zebra's \"quo\" w1x w2x w3x w4x w5x w6x ninthword");
  Lines labels = snippet_labels(words);
  std::sort(labels.begin() + 3, labels.end());
  EXPECT_EQ(labels, (Lines{"T r1 (r1)", "T r2 (r2)", "T r3 (r3)", "T quote (quote)", "T zebra (zebra)"}))
      << "short words skipped, capitals lower-cased, prefixes matched, the ninth term ignored, "
         "and no recent pages once five candidates exist";

  for (int i = 0; i < 10; ++i) page("more" + std::to_string(i), "x", "2025-02-10 00:00:00");
  ScopeRequest five;
  five.open_tab_ids = {"r1", "r2", "r3", "zebra", "quote"};
  EXPECT_EQ(gather(five).snippets.size(), 5u) << "five candidates read no recent pages";
  ScopeRequest two;
  // Two tabs are below five, so six recent pages are added, though more than six are there to
  // take.
  two.open_tab_ids = {"r1", "r2"};
  EXPECT_EQ(gather(two).snippets.size(), 8u) << "recent pages fill up to eight";
}

TEST_F(SeededWorkspace, TheTagListStopsAtThirty) {
  sql("INSERT INTO tags (id, name) VALUES ('p', 'aa-parent')");
  // With the parent that makes 32 tags. The first thirty by name are the parent and `tag00` to
  // `tag28`; the padding to two digits keeps `tag10` after `tag09`.
  for (int i = 0; i < 31; ++i) {
    sql("INSERT INTO tags (id, name, parent_id) VALUES (?1, ?2, 'p')",
        {"t" + std::to_string(i), "tag" + std::string(i < 10 ? "0" : "") + std::to_string(i)});
  }
  const ScopeContext c = gather({});
  ASSERT_TRUE(c.tag_list);
  EXPECT_TRUE(c.tag_list->starts_with("#aa-parent, #tag00 (child of #aa-parent), ")) << *c.tag_list;
  EXPECT_TRUE(c.tag_list->ends_with("#tag28 (child of #aa-parent)")) << *c.tag_list;
}

}  // namespace
}  // namespace kestry::ai
