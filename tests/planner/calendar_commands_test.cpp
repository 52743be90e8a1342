// The calendar commands against a real workspace: the built-in calendar, generated ids, the
// order of the list, and a delete that moves the calendar's events.
#include "planner/calendar_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/schema_once.h"
#include "db/workspace_location.h"
#include "support/workspace_commands.h"

namespace kestry::planner {
namespace {

using Rows = std::vector<std::string>;

class CalendarCommands : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("plans");
  }
  // Returns the raw reply, which starts with ok or error, so that failures can be compared as
  // text.
  std::string create(Json calendar) {
    return call("create_calendar", Json{{"calendar", std::move(calendar)}});
  }
  // Keeps the order of the reply, which the byte-order test relies on.
  Rows names() {
    Rows out;
    for (const Json& c : value("get_calendars")) out.push_back(c["name"]);
    return out;
  }
  std::filesystem::path root_;
};

TEST_F(CalendarCommands, ANewWorkspaceHasTheBuiltInCalendarAndItComesBack) {
  Json list = value("get_calendars");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], "default");
  EXPECT_EQ(list[0]["name"], "Personal");
  EXPECT_EQ(list[0]["color"], "#7a2048");
  EXPECT_EQ(list[0]["isVisible"], true);
  EXPECT_TRUE(list[0]["createdAt"].is_string());

  EXPECT_EQ(call("delete_calendar", Json{{"id", "default"}}),
            "error Cannot delete default calendar");
  // Hiding the calendar gives it a state that differs from a freshly seeded one, so the read below
  // would notice if a schema pass had overwritten it.
  ASSERT_TRUE(call("update_calendar", Json{{"calendar", {{"id", "default"}, {"isVisible", false}}}})
                  .starts_with("ok"));
  EXPECT_EQ(create({{"id", "default"}, {"name", "x"}, {"color", "c"}}),
            "error UNIQUE constraint failed: calendars.id");
  // A row gone by hand is put back by the next schema pass, which keeps an existing one as is.
  EXPECT_EQ(value("get_calendars")[0]["isVisible"], false);
  {
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("DELETE FROM calendars"));
  }
  // The path is remembered as done after its first schema pass. Without forget the next command
  // would skip the pass and the deleted row would stay away.
  db::schema_ensured_paths().forget(db::workspace_db_path(root_.string()).string());
  EXPECT_EQ(names(), Rows{"Personal"});
}

TEST_F(CalendarCommands, CreateMakesIdsAndTheListIsInByteOrder) {
  Json made = value("create_calendar", Json{{"calendar", {{"name", "home"}, {"color", "#fff"}}}});
  const std::string id = made["id"];
  EXPECT_TRUE(id.starts_with("cal_")) << id;
  EXPECT_EQ(made["isVisible"], true);
  // An id with spaces around it is kept as written; one made up of blanks alone counts as missing
  // and gets a generated id.
  Json spaced = value(
      "create_calendar",
      Json{{"calendar", {{"id", " w "}, {"name", "Work"}, {"color", ""}, {"isVisible", false}}}});
  EXPECT_EQ(spaced["id"], " w ");
  EXPECT_EQ(spaced["isVisible"], false);
  Json blank =
      value("create_calendar", Json{{"calendar", {{"id", "  "}, {"name", ""}, {"color", "c"}}}});
  EXPECT_TRUE(blank["id"].get<std::string>().starts_with("cal_"));
  EXPECT_NE(blank["id"], made["id"]);
  // By first byte: the empty name, then P (0x50), W (0x57) and h (0x68), so capitals come before
  // small letters.
  EXPECT_EQ(names(), (Rows{"", "Personal", "Work", "home"}));
  // An empty color is accepted, an absent one is not.
  EXPECT_FALSE(create({{"name", "x"}}).starts_with("ok"));

  EXPECT_EQ(call("update_calendar", Json{{"calendar", {{"id", "nope"}, {"name", "n"}}}}),
            "error Query returned no rows");
  // Fields left out keep their value, so the color stays empty.
  Json renamed = value("update_calendar", Json{{"calendar", {{"id", " w "}, {"name", "Job"}}}});
  EXPECT_EQ(renamed["color"], "");
  EXPECT_EQ(renamed["name"], "Job");
  EXPECT_TRUE(db::journaled_local_ops().empty());
}

TEST_F(CalendarCommands, DeletingACalendarMovesItsEventsToTheBuiltInOne) {
  ASSERT_TRUE(create({{"id", "work"}, {"name", "Work"}, {"color", "c"}}).starts_with("ok"));
  for (const char* id : {"a", "b", "c"})
    ASSERT_TRUE(
        call("create_scoped_event",
             Json{{"event",
                   {{"id", id}, {"title", "t"}, {"startTime", "9:00"}, {"calendarId", "work"}}}})
            .starts_with("ok"));
  // Creating the events journals operations of its own; with those cleared, the list at the end
  // speaks for the deletes alone.
  db::clear_journaled_local_ops();
  EXPECT_EQ(call("delete_calendar", Json{{"id", "work"}}), "ok null");
  EXPECT_EQ(rows(root_, "SELECT id || calendar_id FROM events ORDER BY id"),
            (Rows{"adefault", "bdefault", "cdefault"}));
  EXPECT_EQ(names(), Rows{"Personal"});
  // An unknown id is a success, not an error.
  EXPECT_EQ(call("delete_calendar", Json{{"id", "nope"}}), "ok null");
  // Moving three events to another calendar records no event operation either.
  EXPECT_TRUE(db::journaled_local_ops().empty());
}

}  // namespace
}  // namespace kestry::planner
