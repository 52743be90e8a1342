// A page's tag links rebuilt from its text on every save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/page_tags.h"
#include "format/page_tag_names.h"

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

// The rebuild cut into parts of a few rows each leaves what one whole rebuild leaves, row for
// row and in the same order, through every path a save takes: new tags, tags saved again, a
// mix, ids that collide, hand links, other letter cases, links to tags that are gone, no tags.
TEST_F(PageTags, ARebuildInPartsLeavesTheRowsOfOneRebuild) {
  const std::vector<std::vector<std::string>> histories = {
      {"#a #b #c #d #e", "#c #d #f #a #g #h", "#h", "none", "#z #y #x #w #v #u"},
      {"#x/y #q #x_y #r #s", "#u_v #q #u/v #x_y", "#A #B #c/d #c_d"},
      {"#hand #keep #drop", "#new #Keep #hand #more #evenmore"},
      {"#p1 #p2 #p3 #p4 #p5 #p6 #p7", "#n1 #n2 #n3 #n4 #n5 #n6 #n7 #n8", "#n8 #p1 #o1"},
  };
  const auto dump = [](const Connection& c) {
    std::vector<std::string> rows = query_text_list(
        c, "SELECT id || ':' || name || ':' || ifnull(color, '-') FROM tags ORDER BY id", {});
    for (std::string& link : query_text_list(
             c, "SELECT tag_id || '>' || item_id || '/' || item_type FROM item_tags ORDER BY rowid",
             {}))
      rows.push_back(std::move(link));
    return rows;
  };
  // Tags and links made by hand, which some saves keep, rename or drop.
  const auto seed = [](const Connection& c) {
    ASSERT_TRUE(c.execute_batch(
        "INSERT INTO tags (id, name, color) VALUES ('tag_mine', 'Hand', '#fff'), ('tag_c_d', "
        "'c_d', NULL), ('tag_keep', 'KEEP', NULL);"
        "INSERT INTO item_tags (tag_id, item_id, item_type) VALUES ('tag_mine', 'p2', 'page'), "
        "('tag_mine', 'p2', 'task'), ('tag_keep', 'p2', 'page');"
        "PRAGMA foreign_keys = OFF;"
        "INSERT INTO item_tags (tag_id, item_id, item_type) VALUES ('tag_gone', 'p3', 'page');"
        "PRAGMA foreign_keys = ON;"));
  };
  for (const std::size_t rows : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    test::WorkspaceDir whole_ws, parts_ws;
    auto whole = open_workspace_db(whole_ws.path());
    auto parts = open_workspace_db(parts_ws.path());
    ASSERT_TRUE(whole && parts);
    seed(*whole);
    seed(*parts);
    for (std::size_t page = 0; page < histories.size(); ++page) {
      const std::string id = "p" + std::to_string(page);
      for (const std::string& text : histories[page]) {
        sync_page_tags(*whole, id, text);
        PageTagRebuild rebuild(id, format::find_page_tag_names(text));
        int runs = 0;
        while (!rebuild.run(*parts, rows)) ASSERT_LT(++runs, 1000) << text;
        EXPECT_EQ(dump(*parts), dump(*whole)) << "parts of " << rows << ", " << id << ": " << text;
      }
    }
  }
}

}  // namespace
}  // namespace kestry::db
