// Item page links and subtasks through the dispatcher: the link form of page ids, item types,
// subtasks under their task's foreign key and deleted with it.
#include "planner/link_commands.h"
#include "planner/subtask_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/workspace_commands.h"

namespace kestry::planner {
namespace {

using Rows = std::vector<std::string>;

class LinkAndSubtaskCommands : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("links");
    drop_welcome_page(root_);
  }
  // The item id stays "i" and no task or event is created for it, so links need no item row behind
  // them. An array goes under "pageIds" and a single id under "pageId", which lets one table drive
  // the add, remove and set commands.
  std::string link(const std::string& command, const std::string& type, Json page) {
    const char* key = page.is_array() ? "pageIds" : "pageId";
    return call(command, Json{{"itemId", "i"}, {"itemType", type}, {key, page}});
  }
  Rows pages(const std::string& type = "task") {
    Rows out;
    for (const Json& p : value("get_item_pages", Json{{"itemId", "i"}, {"itemType", type}}))
      out.push_back(p);
    return out;
  }
  std::string subtask(const std::string& command, Json payload) {
    return call(command, Json{{"subtask", payload}});
  }
  std::filesystem::path root_;
};

TEST_F(LinkAndSubtaskCommands, PageLinksAreStoredInLinkForm) {
  struct Case {
    std::string command;
    Json page;
    Rows after;
  };
  // The cases run in order on one item, so each expected list builds on the one before and a case
  // cannot be moved alone. Ids are trimmed and lose ".md", a repeated id is stored once, and an id
  // with nothing left ("   ", ".md") is answered with ok but adds nothing. Lists come back with
  // capitals first: "B", "Projects/Plan", "a". Setting replaces the whole list, where "A.md" and "
  // A " collapse into one "A".
  const std::vector<Case> cases = {
      {"add_item_page", " Projects/Plan.md ", {"Projects/Plan"}},
      {"add_item_page", "Projects/Plan", {"Projects/Plan"}},
      {"add_item_page", "   ", {"Projects/Plan"}},
      {"add_item_page", ".md", {"Projects/Plan"}},
      {"add_item_page", "a", {"Projects/Plan", "a"}},
      {"add_item_page", "B", {"B", "Projects/Plan", "a"}},
      {"remove_item_page", "Projects/Plan.md", {"B", "a"}},
      {"remove_item_page", "nothing", {"B", "a"}},
      {"set_item_pages", Json{"B", "A.md", " A ", ""}, {"A", "B"}},
      {"set_item_pages", Json::array(), {}},
  };
  // This event link shares the item id "i" with the task links below. It has to survive all the
  // cases, including the last one, which empties the task's list.
  ASSERT_EQ(link("add_item_page", "event", "kept"), "ok null");
  for (const auto& c : cases) {
    EXPECT_EQ(link(c.command, "task", c.page), "ok null") << c.command << " " << c.page;
    EXPECT_EQ(pages(), c.after) << c.command << " " << c.page;
  }
  EXPECT_EQ(pages("event"), Rows{"kept"});
  EXPECT_EQ(link("add_item_page", "Task", "x"),
            "error Invalid item_type 'Task'. Must be 'task' or 'event'");
  // Reading with the type that the writer has just refused gives an empty list.
  EXPECT_EQ(pages("Task"), Rows{});
}

TEST_F(LinkAndSubtaskCommands, SubtasksLiveUnderTheirTaskAndGoWithIt) {
  ASSERT_TRUE(
      call("create_scoped_task", Json{{"task", {{"id", "t"}, {"title", "t"}}}}).starts_with("ok"));
  // SQLite by default leaves foreign keys unchecked until a connection turns them on, so this
  // error also shows that the command's connection does so.
  EXPECT_EQ(subtask("create_subtask", {{"taskId", "none"}, {"title", "x"}}),
            "error FOREIGN KEY constraint failed");
  // A blank id counts as no id and is replaced by a generated one, while the empty title is
  // accepted and the empty deadline comes back as "", not null.
  Json made =
      value("create_subtask",
            Json{{"subtask", {{"id", " "}, {"taskId", "t"}, {"title", ""}, {"deadline", ""}}}});
  EXPECT_TRUE(made["id"].get<std::string>().starts_with("sub_")) << made;
  EXPECT_EQ(made["status"], "todo");
  EXPECT_EQ(made["priority"], "none");
  EXPECT_EQ(made["deadline"], "");
  const std::string id = made["id"];
  Json other = value("create_subtask", Json{{"subtask", {{"taskId", "t"}, {"title", "y"}}}});
  EXPECT_NE(other["id"], made["id"]);
  EXPECT_EQ(subtask("create_subtask", {{"id", id}, {"taskId", "t"}, {"title", "z"}}),
            "error UNIQUE constraint failed: subtasks.id");

  struct Case {
    Json change;
    Json deadline;
  };
  // All changes hit the same subtask in turn. A false clearDeadline keeps the stored date, a blank
  // deadline becomes null (creation kept "" instead), and a true clearDeadline wins over the "d"
  // sent with it.
  const std::vector<Case> cases = {
      {{{"deadline", "2024-01-01"}}, "2024-01-01"},
      {{{"clearDeadline", false}}, "2024-01-01"},
      {{{"deadline", "  "}}, nullptr},
      {{{"deadline", "d"}, {"clearDeadline", true}}, nullptr},
  };
  for (const auto& c : cases) {
    Json change = c.change;
    change["id"] = id;
    EXPECT_EQ(value("update_subtask", Json{{"subtask", change}})["deadline"], c.deadline) << change;
  }
  // Updating an unknown id is an error, whereas deleting one further down is answered with ok.
  EXPECT_EQ(subtask("update_subtask", {{"id", "ghost"}, {"title", "n"}}),
            "error Query returned no rows");
  // Only the two successful creations count; the refused foreign key and the duplicate id left no
  // row.
  EXPECT_EQ(value("get_subtasks", Json{{"taskId", "t"}}).size(), 2u);
  EXPECT_EQ(value("get_task_by_id", Json{{"id", "t"}})["subtasks"].size(), 2u);
  EXPECT_EQ(call("delete_subtask", Json{{"id", "ghost"}}), "ok null");
  ASSERT_EQ(call("delete_scoped_task", Json{{"id", "t"}}), "ok null");
  EXPECT_EQ(call("get_subtasks", Json{{"taskId", "t"}}), "ok []");
}

}  // namespace
}  // namespace kestry::planner
