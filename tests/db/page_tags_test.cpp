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

// New tags come in the order of the text, and a name whose id another tag holds ("a/b" beside
// "a_b") is neither created nor linked, while the names around it are.
TEST_F(PageTags, ANameWhoseIdIsTakenIsSkippedAndTheRestKeepTheirOrder) {
  ASSERT_TRUE(conn->execute("INSERT INTO tags (id, name) VALUES ('tag_a_b', 'a_b')"));
  sync_page_tags(*conn, "p", "#z #a/b #m");
  EXPECT_EQ(query_text_list(*conn, "SELECT id FROM tags ORDER BY rowid", {}),
            (std::vector<std::string>{"tag_a_b", "tag_z", "tag_m"}));
  EXPECT_EQ(query_text_list(*conn, "SELECT tag_id FROM item_tags ORDER BY rowid", {}),
            (std::vector<std::string>{"tag_z", "tag_m"}));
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

}  // namespace
}  // namespace kestry::db
