// The event commands through the dispatcher against a real workspace: the derived end, what is
// stored and replied, the scope and calendar conditions and what is handed to sync.
#include "planner/event_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planner/event_times.h"
#include "support/workspace_commands.h"

namespace kestry::planner {
namespace {

using Rows = std::vector<std::string>;

// A bare time wraps at midnight and a full date-time carries into the next day or year. The forms
// are strict: with T the seconds are needed, so 2025-03-01T09:00 comes back unchanged, as do a
// bare date, free text and an hour of 25.
TEST(DerivedEndTime, IsAnHourLaterInTheFormOfTheStart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"09:30", "10:30"},
      {"23:30", "00:30"},
      {"9:05", "10:05"},
      {"2025-03-01T23:30:00", "2025-03-02T00:30:00"},
      {"2025-12-31T23:00:00", "2026-01-01T00:00:00"},
      {"2025-03-01 09:00", "2025-03-01 10:00"},
      {"2025-03-01T09:00", "2025-03-01T09:00"},
      {"2025-03-01", "2025-03-01"},
      {"soon", "soon"},
      {"25:00", "25:00"},
  };
  for (const auto& [start, end] : cases) EXPECT_EQ(derived_end_time(start), end) << start;
}

// The pages form one tree, P over P/c over P/c/g, with Q beside it, which the scope tests walk.
// The journal is cleared last in SetUp, so a test sees just its own operations.
class EventCommands : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("plans");
    drop_welcome_page(root_);
    sql("INSERT INTO pages (id, title, parent_id) VALUES ('P', 'Plans', NULL), ('P/c', 'c', "
        "'P'), ('P/c/g', 'g', 'P/c'), ('Q', 'Q', NULL); INSERT INTO calendars (id, name, color) "
        "VALUES ('work', 'Work', '#000')");
    db::clear_journaled_local_ops();
  }
  void sql(const std::string& statement) {
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(statement)) << statement;
  }
  Json create(Json event) { return value("create_scoped_event", Json{{"event", event}}); }
  // Gives the raw reply where create gives the value, since several updates are meant to fail.
  std::string update(Json event) { return call("update_scoped_event", Json{{"event", event}}); }
  // "calendar|date|end_date|end_time|page" of the event, NULL as "-".
  std::string stored(const std::string& id) {
    auto row = rows(root_,
                    "SELECT COALESCE(calendar_id, '-') || '|' || COALESCE(date, '-') || '|' || "
                    "COALESCE(end_date, '-') || '|' || end_time || '|' || COALESCE(page_id, '-') "
                    "FROM events WHERE id = ?",
                    {id});
    return row.empty() ? "none" : row[0];
  }
  // Ids in reply order. A null calendar sets no calendar condition.
  Rows scoped_ids(Json scope, Json calendar = nullptr) {
    Rows ids;
    for (const Json& e :
         value("get_scoped_events", Json{{"scopeNodeId", scope}, {"calendarId", calendar}}))
      ids.push_back(e["id"]);
    return ids;
  }
  std::filesystem::path root_;
};

TEST_F(EventCommands, CreateDerivesWhatIsMissingAndStoresTheRest) {
  struct Case {
    Json event;
    std::string stored;
  };
  // The date falls back to the part of the start before T, or to the whole text when there is no
  // T, and the end date follows the date, an empty one included. A blank calendarId means default.
  // Both endings are cut from P/c.md.md. nodeId counts when pageId is absent; a blank pageId still
  // wins and leaves the event without a page, as does an unknown page.
  const std::vector<Case> cases = {
      {{{"startTime", "09:30"}}, "default|09:30|09:30|10:30|-"},
      {{{"startTime", "2025-03-01T23:30:00"}},
       "default|2025-03-01|2025-03-01|2025-03-02T00:30:00|-"},
      {{{"startTime", "2025-03-01 09:00"}},
       "default|2025-03-01 09:00|2025-03-01 09:00|2025-03-01 "
       "10:00|-"},
      {{{"startTime", "09:30"}, {"date", ""}}, "default|||10:30|-"},
      {{{"startTime", "09:30"}, {"calendarId", "  "}, {"endTime", "x"}}, "default|09:30|09:30|x|-"},
      {{{"startTime", "09:30"}, {"calendarId", "work"}, {"pageId", "P/c.md.md"}},
       "work|09:30|09:30|10:30|P/c"},
      {{{"startTime", "09:30"}, {"pageId", " "}, {"nodeId", "P"}}, "default|09:30|09:30|10:30|-"},
      {{{"startTime", "09:30"}, {"nodeId", "P"}}, "default|09:30|09:30|10:30|P"},
      {{{"startTime", "09:30"}, {"pageId", "Nowhere"}}, "default|09:30|09:30|10:30|-"},
  };
  int n = 0;
  for (const auto& c : cases) {
    Json event = c.event;
    const std::string id = "e" + std::to_string(n++);
    event["id"] = id;
    event["title"] = "t";
    create(event);
    EXPECT_EQ(stored(id), c.stored) << event;
  }
  // Unlike a blank one, " work" is taken as written and matches no calendar. The count of 9 then
  // shows that the refused insert left no row.
  EXPECT_EQ(call("create_scoped_event",
                 Json{{"event", {{"title", "t"}, {"startTime", "1"}, {"calendarId", " work"}}}}),
            "error FOREIGN KEY constraint failed");
  EXPECT_EQ(rows(root_, "SELECT CAST(COUNT(*) AS TEXT) FROM events"), Rows{"9"});
}

TEST_F(EventCommands, CreateRepliesWhatItWroteAndAFreshId) {
  Json reply = create({{"title", "t"},
                       {"startTime", "09:00"},
                       {"pageId", "P"},
                       {"pageIds", {"Q"}},
                       {"tags", {" t1 ", ""}}});
  const std::string id = reply["id"];
  EXPECT_TRUE(id.starts_with("ev_")) << id;
  // The main page comes first, ahead of those in pageIds.
  EXPECT_EQ(reply["pageIds"], Json({"P", "Q"}));
  EXPECT_EQ(reply["sourceTitle"], "Plans");
  EXPECT_EQ(reply["tags"], Json({" t1 ", ""}));
  EXPECT_EQ(reply["notificationLeadTime"], 0);
  EXPECT_EQ(value("get_event_by_id", Json{{"id", id}})["pageIds"], Json({"P", "Q"}));

  // An unknown page is dropped and the event is still created. The reply to create then says
  // Workspace, while reading the event back says Entire Workspace.
  Json orphan = create({{"title", "t"}, {"startTime", "09:00"}, {"pageId", "X"}});
  EXPECT_NE(orphan["id"], reply["id"]);
  EXPECT_EQ(orphan["pageId"], nullptr);
  EXPECT_EQ(orphan["sourceTitle"], "Workspace");
  EXPECT_EQ(value("get_event_by_id", Json{{"id", orphan["id"]}})["sourceTitle"],
            "Entire Workspace");
  EXPECT_EQ(call("get_event_by_id", Json{{"id", "missing"}}), "ok null");
}

TEST_F(EventCommands, UpdateChangesOnlyWhatIsGivenAndRepliesTheStoredEvent) {
  create({{"id", "u"}, {"title", "t"}, {"startTime", "09:00"}, {"calendarId", "work"}});
  struct Case {
    Json change;
    std::string stored;  // or the error
  };
  // The cases run in order on one event and build on each other. A new startTime does not derive
  // date or end again. clearCalendarId true wins over a calendarId in the same call; false lets
  // the calendarId through. An empty pageId removes the page. An unknown page, dropped on create,
  // fails here.
  const std::vector<Case> cases = {
      {Json::object(), "work|09:00|09:00|10:00|-"},
      {{{"startTime", "11:00"}}, "work|09:00|09:00|10:00|-"},
      {{{"clearCalendarId", true}, {"calendarId", "work"}}, "-|09:00|09:00|10:00|-"},
      {{{"clearCalendarId", false}, {"calendarId", "default"}}, "default|09:00|09:00|10:00|-"},
      {{{"pageId", "P/c.md"}}, "default|09:00|09:00|10:00|P/c"},
      {{{"pageId", ""}}, "default|09:00|09:00|10:00|-"},
      {{{"pageId", "Old.md"}}, "error FOREIGN KEY constraint failed"},
      {{{"calendarId", "nope"}}, "error FOREIGN KEY constraint failed"},
  };
  for (const auto& c : cases) {
    Json change = c.change;
    change["id"] = "u";
    // Read before the call, so a failed update can be shown to change nothing in these columns.
    const std::string before = stored("u");
    const std::string answer = update(change);
    if (c.stored.starts_with("error")) {
      EXPECT_EQ(answer, c.stored) << change;
      EXPECT_EQ(stored("u"), before) << change;
    } else {
      EXPECT_TRUE(answer.starts_with("ok {\"id\":\"u\"")) << answer;
      EXPECT_EQ(stored("u"), c.stored) << change;
    }
  }
  EXPECT_EQ(update({{"id", "ghost"}, {"pageIds", {"Q"}}}),
            "error Event with id 'ghost' not found after update");
  EXPECT_EQ(rows(root_, "SELECT page_id FROM item_pages WHERE item_id = 'ghost'"), Rows{"Q"});
}

TEST_F(EventCommands, EveryWriteOfAnEventRecordsItsOperation) {
  create({{"id", "a"}, {"title", "t"}, {"startTime", "09:00"}, {"pageId", "P"}});
  ASSERT_TRUE(update({{"id", "a"}, {"title", "u"}, {"isAllDay", true}}).starts_with("ok"));
  ASSERT_FALSE(update({{"id", "a"}, {"calendarId", "nope"}}).starts_with("ok"));
  ASSERT_FALSE(update({{"id", "ghost"}, {"title", "u"}}).starts_with("ok"));
  ASSERT_EQ(call("delete_scoped_event", Json{{"id", "a"}}), "ok null");
  ASSERT_EQ(call("delete_scoped_event", Json{{"id", "ghost"}}), "ok null");
  const auto ops = db::journaled_local_ops();
  // Six calls leave four operations: the two failed updates record nothing, while deleting an
  // unknown id succeeds and is recorded.
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0], db::WorkspaceOp(db::UpsertEventOp{"a", "P", "t", "09:00", "10:00", false}));
  // An update hands over the whole event: page and times were not in the change and still appear.
  EXPECT_EQ(ops[1], db::WorkspaceOp(db::UpsertEventOp{"a", "P", "u", "09:00", "10:00", true}));
  EXPECT_EQ(ops[2], db::WorkspaceOp(db::DeleteEventOp{"a"}));
  EXPECT_EQ(ops[3], db::WorkspaceOp(db::DeleteEventOp{"ghost"}));
  // The page id goes out under the key node_id, and as null when there is none.
  EXPECT_EQ(dump_json(db::to_json(db::UpsertEventOp{"a", std::nullopt, "t", "s", "e", false})),
            R"({"type":"upsertEvent","id":"a","node_id":null,"title":"t","start_time":"s",)"
            R"("end_time":"e","is_all_day":false})");
  EXPECT_EQ(dump_json(db::to_json(ops[2])), R"({"type":"deleteEvent","id":"a"})");
  // Deleting the event must leave no links to pages behind.
  EXPECT_EQ(rows(root_, "SELECT CAST(COUNT(*) AS TEXT) FROM item_pages WHERE item_id = 'a'"),
            Rows{"0"});
}

TEST_F(EventCommands, AScopeListsItsEventsByStartTextAndSurvivesAParentCycle) {
  // This one has Q as its main page and reaches the tree under P through pageIds alone.
  create({{"id", "linked"},
          {"title", "t"},
          {"startTime", "2025-01-01T08:00:00"},
          {"pageId", "Q"},
          {"pageIds", {"P/c/g"}}});
  create({{"id", "own"},
          {"title", "t"},
          {"startTime", "09:00"},
          {"pageId", "P/c"},
          {"calendarId", "work"}});
  create({{"id", "free"}, {"title", "t"}, {"startTime", "08:00"}});
  create({{"id", "elsewhere"}, {"title", "t"}, {"startTime", "07:00"}, {"pageId", "Q"}});
  create({{"id", "cleared"}, {"title", "t"}, {"startTime", "06:00"}});
  ASSERT_TRUE(update({{"id", "cleared"}, {"clearCalendarId", true}}).starts_with("ok"));

  // Start texts compare as strings, so 06:00, 08:00 and 09:00 come before 2025-01-01T08:00:00. A
  // scope takes in the pages below it, hence own and linked for P. Events without a page are
  // listed too, even for a scope that names no page.
  EXPECT_EQ(scoped_ids("P"), (Rows{"cleared", "free", "own", "linked"}));
  EXPECT_EQ(scoped_ids(" P/c/g "), (Rows{"cleared", "free", "linked"}));
  EXPECT_EQ(scoped_ids("Nowhere"), (Rows{"cleared", "free"}));
  // A blank scope means no scope, so all five events are listed.
  EXPECT_EQ(scoped_ids("  ").size(), 5u);
  // A calendar condition leaves out cleared, which has no calendar.
  EXPECT_EQ(scoped_ids(nullptr, "default"), (Rows{"elsewhere", "free", "linked"}));
  EXPECT_EQ(scoped_ids("P", "work"), Rows{"own"});

  // A cycle planted by hand: P under its own grandchild.
  sql("UPDATE pages SET parent_id = 'P/c/g' WHERE id = 'P'");
  // The pages now lead from P/c to P/c/g, on to P and back to P/c. The walk has to end, cover all
  // three and list an event once.
  EXPECT_EQ(scoped_ids("P/c"), (Rows{"cleared", "free", "own", "linked"}));
  Json listed = value("get_scoped_events", Json{{"scopeNodeId", "P"}});
  EXPECT_EQ(listed[2]["sourceTitle"], "c");
  EXPECT_EQ(listed[0]["sourceTitle"], "Entire Workspace");
}

}  // namespace
}  // namespace kestry::planner
