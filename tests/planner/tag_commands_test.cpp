// Tags and item tags through the dispatcher: names unique without case, the link table's
// foreign key, item types, orders, and nothing handed to sync.
#include "planner/tag_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/workspace_commands.h"

namespace kestry::planner {
namespace {

using Rows = std::vector<std::string>;

// Each test works on a workspace that SetUp builds. The helpers return a reply as one text, "ok "
// and the JSON or "error " and the message, so a refusal is compared in the same way as a result.
class TagCommands : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    root_ = make_workspace("tags");
    drop_welcome_page(root_);
    // The journal is emptied last, so that nothing the set-up steps may have recorded counts in a
    // test that expects it to be empty.
    db::clear_journaled_local_ops();
  }
  std::string create(Json payload) { return call("create_tag", Json{{"payload", payload}}); }
  std::string update(Json payload) { return call("update_tag", Json{{"payload", payload}}); }
  // Sorted by tag id, so that a comparison doesn't depend on the order in which the links were
  // written.
  Rows links(const std::string& item) {
    return rows(root_, "SELECT tag_id FROM item_tags WHERE item_id = ? ORDER BY tag_id", {item});
  }
  std::filesystem::path root_;
};

// The cases share one workspace and run in order: "WORK" must find the tag "w" that the first case
// made and get it back instead of a second row.
TEST_F(TagCommands, CreateNormalisesNamesAndKeepsThemUniqueWithoutCase) {
  struct Case {
    Json payload;
    std::string answer_has;  // a piece of the answer
  };
  // The outer spaces go first and then the leading hashes: "  ##Work " becomes "Work", while "#
  // Work" keeps its inner space as " Work" and so counts as another name. A blank color becomes
  // null. A blank id gets a generated one with the prefix "tag_", but " g " is kept with its
  // spaces.
  const std::vector<Case> cases = {
      {{{"id", "w"}, {"name", "  ##Work "}, {"color", " "}},
       R"("id":"w","name":"Work","color":null)"},
      {{{"id", "other"}, {"name", "WORK"}, {"color", "red"}}, R"("id":"w","name":"Work")"},
      {{{"id", "sp"}, {"name", "# Work"}}, R"("name":" Work")"},
      {{{"name", "###"}}, "error Tag name cannot be empty"},
      {{{"name", "  "}}, "error Tag name cannot be empty"},
      {{{"id", "kid"}, {"name", "kid"}, {"parentId", "nobody"}},
       "error FOREIGN KEY constraint failed"},
      {{{"id", " g "}, {"name", "Go"}}, R"("id":" g ")"},
      {{{"id", "  "}, {"name", "alpha"}}, R"("id":"tag_)"},
  };
  for (const auto& c : cases) {
    const std::string answer = create(c.payload);
    EXPECT_NE(answer.find(c.answer_has), std::string::npos) << answer;
  }
  EXPECT_EQ(rows(root_, "SELECT id FROM tags WHERE name = 'Work'"), Rows{"w"});
  EXPECT_EQ(rows(root_, "SELECT COUNT(*) || '' FROM tags WHERE id = 'kid'"), Rows{"0"});
  Rows names;
  for (const Json& t : value("get_tags")) names.push_back(t["name"]);
  // The space sorts before the letters, and case is ignored: plain byte order would put "Go"
  // before "alpha".
  EXPECT_EQ(names, (Rows{" Work", "alpha", "Go", "Work"}));
  EXPECT_TRUE(db::journaled_local_ops().empty());
}

TEST_F(TagCommands, UpdateAndDeleteKeepTheirRules) {
  ASSERT_TRUE(create({{"id", "p"}, {"name", "parent"}}).starts_with("ok"));
  ASSERT_TRUE(create({{"id", "c"}, {"name", "child"}, {"parentId", "p"}}).starts_with("ok"));
  // Create answers a taken name with the existing tag, but a rename to one is an error, here too
  // without regard to case.
  EXPECT_EQ(update({{"id", "c"}, {"name", "PARENT"}}), "error UNIQUE constraint failed: tags.name");
  EXPECT_EQ(update({{"id", "ghost"}}), "error Query returned no rows");
  // clearParentId wins over a parentId in the same payload. An empty color is stored as it is,
  // where create turns a blank one into null.
  EXPECT_NE(update({{"id", "c"}, {"color", ""}, {"clearParentId", true}, {"parentId", "p"}})
                .find(R"("color":"","parentId":null)"),
            std::string::npos);
  // The child gets its parent back, so that deleting "p" below has a reference to undo.
  ASSERT_NE(update({{"id", "c"}, {"parentId", "p"}}).find(R"("parentId":"p")"), std::string::npos);
  ASSERT_EQ(call("add_item_tag", Json{{"itemId", "x"}, {"itemType", "task"}, {"tagId", "p"}}),
            "ok null");
  EXPECT_EQ(call("delete_tag", Json{{"id", "p"}}), "ok null");
  // One row is left: the child outlives its parent and has no parent any more.
  EXPECT_EQ(rows(root_, "SELECT COALESCE(parent_id, '-') FROM tags"), Rows{"-"});
  EXPECT_EQ(links("x"), Rows{});
  EXPECT_EQ(call("delete_tag", Json{{"id", "ghost"}}), "ok null");
}

TEST_F(TagCommands, ItemLinksCheckTheirTypeAndTheTagsForeignKey) {
  ASSERT_TRUE(create({{"id", "t1"}, {"name", "b"}}).starts_with("ok"));
  ASSERT_TRUE(create({{"id", "t2"}, {"name", "A"}}).starts_with("ok"));
  const auto set = [&](const std::string& type, Json ids) {
    return call("set_item_tags", Json{{"itemId", "i"}, {"itemType", type}, {"tagIds", ids}});
  };
  // The type is compared with its case, so "Task" is refused.
  EXPECT_EQ(set("Task", {"t1"}),
            "error Invalid item_type 'Task'. Must be 'page', 'task', or 'event'");
  // Ids are trimmed, blank ones dropped and repeats merged: three entries leave one link.
  EXPECT_EQ(set("task", {" t1 ", "", "t1"}), "ok null");
  EXPECT_EQ(links("i"), Rows{"t1"});
  // The set is replaced as a whole or not at all: "t2" exists, but "nope" fails, and the old link
  // to "t1" stays.
  EXPECT_EQ(set("task", {"t2", "nope"}), "error FOREIGN KEY constraint failed");
  EXPECT_EQ(links("i"), Rows{"t1"});
  EXPECT_EQ(set("task", {"t1", "t2"}), "ok null");
  Rows order;
  for (const Json& t : value("get_item_tags", Json{{"itemId", "i"}, {"itemType", "task"}}))
    order.push_back(t["id"]);
  // The tags come by name, "A" before "b", and not by id or in the order sent.
  EXPECT_EQ(order, (Rows{"t2", "t1"}));
  EXPECT_EQ(call("add_item_tag", Json{{"itemId", "i"}, {"itemType", "note"}, {"tagId", "t1"}}),
            "error Invalid item_type 'note'");
  // Unlike set_item_tags, adding one tag doesn't trim the id, so " t1" names no tag.
  EXPECT_EQ(call("add_item_tag", Json{{"itemId", "i"}, {"itemType", "task"}, {"tagId", " t1"}}),
            "error FOREIGN KEY constraint failed");
  ASSERT_EQ(call("add_item_tag", Json{{"itemId", "B"}, {"itemType", "page"}, {"tagId", "t1"}}),
            "ok null");
  ASSERT_EQ(call("add_item_tag", Json{{"itemId", "e"}, {"itemType", "event"}, {"tagId", "t1"}}),
            "ok null");
  // The list goes by item type first: event, page, task. By item id it would begin with "B".
  EXPECT_EQ(call("get_tagged_items", Json{{"tagId", "t1"}}),
            R"(ok [{"itemId":"e","itemType":"event"},{"itemId":"B","itemType":"page"},)"
            R"({"itemId":"i","itemType":"task"}])");
  // Removing accepts a type that adding refuses.
  EXPECT_EQ(call("remove_item_tag", Json{{"itemId", "i"}, {"itemType", "note"}, {"tagId", "t1"}}),
            "ok null");
  EXPECT_EQ(set("task", Json::array()), "ok null");
  EXPECT_EQ(links("i"), Rows{});
}

}  // namespace
}  // namespace kestry::planner
