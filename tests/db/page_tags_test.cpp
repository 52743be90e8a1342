// A page's tag links rebuilt from its text on every save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/page_tags.h"

namespace kestry::db {
namespace {

class PageTags : public test::OpenedWorkspace {
 protected:
  std::vector<std::string> links(const std::string& page) {
    return query_text_list(*conn,
                           "SELECT tag_id FROM item_tags WHERE item_id = ? AND item_type = 'page' "
                           "ORDER BY tag_id",
                           {page});
  }
  std::vector<std::string> tags() {
    return query_text_list(*conn, "SELECT id || ':' || name FROM tags ORDER BY id", {});
  }
};

TEST_F(PageTags, NamesFoundOnceEachAndCreatedWhenNew) {
  sync_page_tags(*conn, "p", "Plan #Work and #work, see (#work/q1)");
  EXPECT_EQ(tags(), (std::vector<std::string>{"tag_work:work", "tag_work_q1:work/q1"}));
  EXPECT_EQ(links("p"), (std::vector<std::string>{"tag_work", "tag_work_q1"}));
}

TEST_F(PageTags, AnExistingTagInAnotherCaseIsLinkedAsItIs) {
  ASSERT_TRUE(conn->execute("INSERT INTO tags (id, name) VALUES ('tag_mine', 'Work')"));
  sync_page_tags(*conn, "p", "#work");
  EXPECT_EQ(tags(), std::vector<std::string>{"tag_mine:Work"});
  EXPECT_EQ(links("p"), std::vector<std::string>{"tag_mine"});
}

// A name whose id another tag holds ("a/b" beside "a_b") is neither created nor linked, while
// the names around it are; of two new names of the text that make one id, the first takes it.
TEST_F(PageTags, ANameWhoseIdIsTakenIsSkippedAndTheRestAreMade) {
  ASSERT_TRUE(conn->execute("INSERT INTO tags (id, name) VALUES ('tag_a_b', 'a_b')"));
  sync_page_tags(*conn, "p", "#z #a/b #m");
  EXPECT_EQ(tags(), (std::vector<std::string>{"tag_a_b:a_b", "tag_m:m", "tag_z:z"}));
  EXPECT_EQ(links("p"), (std::vector<std::string>{"tag_m", "tag_z"}));
  struct Case {
    const char* text;
    const char* id;
    const char* name;  // of the tag that holds the id
  };
  for (const Case& c :
       {Case{"#x/y #q #x_y", "tag_x_y", "x/y"}, Case{"#u_v #q #u/v", "tag_u_v", "u_v"}}) {
    sync_page_tags(*conn, "shared", c.text);
    EXPECT_EQ(query_text_list(*conn, "SELECT name FROM tags WHERE id = ?1", {c.id}),
              std::vector<std::string>{c.name})
        << c.text;
  }
}

TEST_F(PageTags, LinksFollowTheTextButTagsAndOtherItemsStay) {
  ASSERT_TRUE(conn->execute("INSERT INTO tags (id, name) VALUES ('tag_hand', 'hand')"));
  ASSERT_TRUE(conn->execute(
      "INSERT INTO item_tags (tag_id, item_id, item_type) VALUES ('tag_hand', 'p', 'page'), "
      "('tag_hand', 'p', 'task')"));
  sync_page_tags(*conn, "p", "#a #b");
  EXPECT_EQ(links("p"), (std::vector<std::string>{"tag_a", "tag_b"})) << "hand links replaced";
  sync_page_tags(*conn, "p", "no tags left");
  EXPECT_TRUE(links("p").empty());
  EXPECT_EQ(tags().size(), 3u);
  EXPECT_EQ(query_text_list(*conn, "SELECT item_type FROM item_tags", {}),
            std::vector<std::string>{"task"});
}

// Saves of one page in a row, after which its links are those of its last text alone, however
// the earlier links and tags came to be. The cases share the database, so later ones find
// their tags already made.
TEST_F(PageTags, LinksAfterSuccessiveSaves) {
  struct Case {
    const char* page;
    std::vector<std::string> texts;
    std::vector<std::string> links;
  };
  const std::vector<Case> cases = {
      {"SomeStaySomeGoSomeCome", {"#a #b #c", "#c #d #a"}, {"tag_a", "tag_c", "tag_d"}},
      {"AllStayInAnotherOrderAndCase", {"#a #b", "#B #A"}, {"tag_a", "tag_b"}},
      {"OneLeft", {"#a #b #c", "#b"}, {"tag_b"}},
      {"AnIdTakenByAnotherNameLosesItsLink", {"#a_b #z", "#a/b #z"}, {"tag_z"}},
      {"BackAfterNone", {"#a", "none", "#a #n"}, {"tag_a", "tag_n"}},
      {"AllNewAfterOld", {"#a #b", "#x1 #x2"}, {"tag_x1", "tag_x2"}},
      {"KeptBesideANameWhoseIdIsTaken", {"#a_b", "#a/b #a_b"}, {"tag_a_b"}},
  };
  for (const auto& c : cases) {
    for (const std::string& text : c.texts) sync_page_tags(*conn, c.page, text);
    EXPECT_EQ(links(c.page), c.links) << c.page;
  }
}

// "a/b" makes the id of "a_b"; a tag named "a/b" made by hand under another id is still found.
TEST_F(PageTags, ANameSharingAnIdIsFoundByItsName) {
  ASSERT_TRUE(conn->execute("INSERT INTO tags (id, name) VALUES ('tag_mine', 'A/B')"));
  sync_page_tags(*conn, "p", "#a_b");
  sync_page_tags(*conn, "p", "#a/b #a_b");
  EXPECT_EQ(links("p"), (std::vector<std::string>{"tag_a_b", "tag_mine"}));
}

TEST_F(PageTags, ALinkWhoseTagIsGoneGoes) {
  sync_page_tags(*conn, "p", "#a");
  ASSERT_TRUE(conn->execute_batch("PRAGMA foreign_keys = OFF"));
  ASSERT_TRUE(conn->execute(
      "INSERT INTO item_tags (tag_id, item_id, item_type) VALUES ('tag_gone', 'p', 'page')"));
  sync_page_tags(*conn, "p", "#a #b");
  EXPECT_EQ(links("p"), (std::vector<std::string>{"tag_a", "tag_b"}));
}

// Ids of any text go when their names leave the page (the lists travel to SQLite as JSON).
TEST_F(PageTags, ALinkToATagOfAnOddIdGoesToo) {
  const std::string odd = "tag \"q\\b\x01é";
  ASSERT_TRUE(conn->execute("INSERT INTO tags (id, name) VALUES (?1, 'odd')", {odd}));
  sync_page_tags(*conn, "p", "#odd #even");
  ASSERT_EQ(links("p"), (std::vector<std::string>{odd, "tag_even"}));
  sync_page_tags(*conn, "p", "#even #new");
  EXPECT_EQ(links("p"), (std::vector<std::string>{"tag_even", "tag_new"}));
}

// A save that keeps a tag leaves its link row as it was; a link made by hand still goes, and
// the task's link stays.
TEST_F(PageTags, LinksThatStayAreNotRewritten) {
  sync_page_tags(*conn, "p", "#keep #drop");
  ASSERT_TRUE(conn->execute("INSERT INTO tags (id, name) VALUES ('tag_hand', 'hand')"));
  ASSERT_TRUE(conn->execute(
      "INSERT INTO item_tags (tag_id, item_id, item_type) VALUES ('tag_hand', 'p', 'page'), "
      "('tag_hand', 'p', 'task')"));
  const char* kKeptRow = "SELECT CAST(rowid AS TEXT) FROM item_tags WHERE tag_id = 'tag_keep'";
  const std::vector<std::string> before = query_text_list(*conn, kKeptRow, {});
  ASSERT_EQ(before.size(), 1u);
  sync_page_tags(*conn, "p", "#new #Keep");
  EXPECT_EQ(links("p"), (std::vector<std::string>{"tag_keep", "tag_new"}));
  EXPECT_EQ(query_text_list(*conn, kKeptRow, {}), before);
  EXPECT_EQ(query_text_list(*conn, "SELECT tag_id FROM item_tags WHERE item_type = 'task'", {}),
            std::vector<std::string>{"tag_hand"});
}

}  // namespace
}  // namespace kestry::db
