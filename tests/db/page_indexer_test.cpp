// Pages of very many tags, whose tag links and full-text row are written after their save by
// the page indexer: what it leaves, against what a save that writes them itself leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "db/db_test_support.h"
#include "db/page_fts.h"
#include "db/page_indexer.h"
#include "db/page_rename_rows.h"
#include "db/page_tags.h"
#include "db/transaction.h"
#include "db/write_lock.h"

namespace kestry::db {
namespace {

constexpr int kManyTags = static_cast<int>(kMostTagsIndexedInASave) + 5000;

// "#<prefix>0 ... #<prefix><count - 1>", every name distinct.
std::string tags_text(const std::string& prefix, int count, int from = 0) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += "#" + prefix + std::to_string(i) + " ";
  return text;
}

constexpr const char* kWritePage =
    "INSERT INTO pages (id, title, content) VALUES (?1, ?1, ?2)\n"
    "  ON CONFLICT(id) DO UPDATE SET content = excluded.content";

class PageIndexer : public test::OpenedWorkspace {
 protected:
  void SetUp() override {
    OpenedWorkspace::SetUp();
    auto opened = open_workspace_db(reference_ws.path());
    ASSERT_TRUE(opened);
    reference = std::move(*opened);
  }
  void TearDown() override {
    wait_for_page_indexer();
    OpenedWorkspace::TearDown();
  }

  // The page's row and what goes with it, written as a save writes them; answers whether its
  // rows were left to the indexer, which is then woken.
  bool save(const std::string& id, const std::string& content) {
    bool later = false;
    {
      WorkspaceWriteLock lock;
      auto tx = Transaction::begin(*conn);
      EXPECT_TRUE(tx);
      EXPECT_TRUE(conn->execute(kWritePage, {id, content}));
      later = index_page_or_leave_it(*conn, id, content);
      EXPECT_TRUE(tx->commit());
    }
    if (later) index_unindexed_pages(ws.path());
    return later;
  }

  // The same texts saved with every row written in the save.
  void save_in_reference(const std::string& id, const std::string& content) {
    ASSERT_TRUE(reference->execute(kWritePage, {id, content}));
    sync_page_tags(*reference, id, content);
    refresh_page_fts(*reference, id, content);
  }

  static std::vector<std::string> tags(const Connection& c) {
    return query_text_list(c, "SELECT id || ':' || name FROM tags ORDER BY id", {});
  }
  // In the order they were written.
  static std::vector<std::string> links(const Connection& c) {
    return query_text_list(
        c, "SELECT tag_id || '>' || item_id FROM item_tags WHERE item_type = 'page' ORDER BY rowid",
        {});
  }
  static std::vector<std::string> index_rows(const Connection& c) {
    return query_text_list(c, "SELECT id || ':' || content FROM pages_fts ORDER BY id", {});
  }
  std::vector<std::string> recorded() {
    return query_text_list(*conn, "SELECT page_id FROM _unindexed_pages ORDER BY page_id", {});
  }

  test::WorkspaceDir reference_ws;
  std::optional<Connection> reference;
};

TEST_F(PageIndexer, APageOfManyTagsIsIndexedAfterItsSaveAsItsSaveWouldHave) {
  const std::vector<std::string> texts = {
      "#hand " + tags_text("a", kManyTags),
      // Some tags stay, some go, some come.
      tags_text("a", kManyTags / 2, kManyTags / 4) + tags_text("b", kManyTags / 2),
  };
  ASSERT_TRUE(conn->execute("INSERT INTO tags (id, name) VALUES ('tag_mine', 'Hand')"));
  ASSERT_TRUE(reference->execute("INSERT INTO tags (id, name) VALUES ('tag_mine', 'Hand')"));
  for (const std::string& text : texts) {
    EXPECT_TRUE(save("big", text));
    wait_for_page_indexer();
    save_in_reference("big", text);
    EXPECT_EQ(tags(*conn), tags(*reference));
    EXPECT_EQ(links(*conn), links(*reference));
    EXPECT_EQ(index_rows(*conn), index_rows(*reference));
    EXPECT_TRUE(recorded().empty());
  }
  EXPECT_EQ(search_pages_fts(ws.path(), "b17", 5).size(), 1u);
}

// A page of up to the limit, and a page saved with few tags after many, are indexed in their
// save; the later save's rows stand, whatever the indexer was doing with the earlier one's.
TEST_F(PageIndexer, FewerTagsAreIndexedInTheSave) {
  const std::string at_limit = tags_text("c", static_cast<int>(kMostTagsIndexedInASave));
  EXPECT_FALSE(save("limit", at_limit));
  save_in_reference("limit", at_limit);
  EXPECT_EQ(links(*conn), links(*reference));
  EXPECT_EQ(index_rows(*conn), index_rows(*reference));

  EXPECT_TRUE(save("p", tags_text("d", kManyTags)));
  EXPECT_FALSE(save("p", "#few #left"));
  EXPECT_TRUE(recorded().empty());
  wait_for_page_indexer();
  EXPECT_EQ(query_text_list(*conn, "SELECT tag_id FROM item_tags WHERE item_id = 'p' ORDER BY 1",
                            {}),
            (std::vector<std::string>{"tag_few", "tag_left"}));
  EXPECT_EQ(query_text_list(*conn, "SELECT content FROM pages_fts WHERE id = 'p'", {}),
            std::vector<std::string>{"#few #left"});
}

// A newer save of the page while the indexer is half-way through an older one's links, with many
// tags or few: the newer text's rows are what is left, never the older's over them.
TEST_F(PageIndexer, ANewerSaveSupersedesTheRowsLeftByAnOlderOne) {
  const std::vector<std::string> newer_texts = {tags_text("new", kManyTags) + "#old7",
                                                "#old7 #few"};
  for (const std::string& newer : newer_texts) {
    const std::string id = "p" + std::to_string(newer.size());
    EXPECT_TRUE(save(id, tags_text("old", kManyTags * 4)));
    for (int waited = 0; waited < 10000; ++waited) {
      auto linked = query_row_count(*conn, "SELECT count(*) FROM item_tags WHERE item_id = ?1",
                                    {id});
      if (linked && *linked > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    save(id, newer);
    wait_for_page_indexer();
    save_in_reference(id, newer);
    // The older text's tags made before it was superseded stay, as tags do; which they are
    // decides the order of the links, not which links there are.
    const char* kLinkSet = "SELECT tag_id FROM item_tags WHERE item_id = ?1 ORDER BY tag_id";
    EXPECT_EQ(query_text_list(*conn, kLinkSet, {id}), query_text_list(*reference, kLinkSet, {id}))
        << newer.substr(0, 20);
    EXPECT_EQ(query_text_list(*conn, "SELECT content FROM pages_fts WHERE id = ?1", {id}),
              query_text_list(*reference, "SELECT content FROM pages_fts WHERE id = ?1", {id}));
  }
  EXPECT_TRUE(recorded().empty());
}

// The state a crash after a save's commit leaves: the page's new text, the links of its older
// text, the record. The next first open of the file indexes it.
TEST_F(PageIndexer, APageLeftUnindexedByACrashIsIndexedAtTheNextFirstOpen) {
  const std::string older = "#one #two", newer = tags_text("e", kManyTags) + "#two";
  save("p", older);
  save_in_reference("p", older);
  save_in_reference("p", newer);
  ASSERT_TRUE(conn->execute(kWritePage, {"p", newer}));
  ASSERT_TRUE(
      conn->execute("INSERT INTO _unindexed_pages (page_id, token) VALUES ('p', 1), ('gone', 2)"));
  conn.reset();
  schema_ensured_paths().forget(ws.db_file().string());
  auto reopened = open_workspace_db(ws.path());
  ASSERT_TRUE(reopened);
  conn = std::move(*reopened);
  wait_for_page_indexer();
  EXPECT_EQ(query_text_list(*conn, "SELECT tag_id FROM item_tags ORDER BY rowid", {}),
            query_text_list(*reference, "SELECT tag_id FROM item_tags ORDER BY rowid", {}));
  EXPECT_EQ(index_rows(*conn), index_rows(*reference));
  EXPECT_TRUE(recorded().empty());
}

// A page renamed before the indexer comes to it is indexed under its new id.
TEST_F(PageIndexer, ARenamedPageIsIndexedUnderItsNewId) {
  const std::string text = tags_text("f", kManyTags);
  {
    WorkspaceWriteLock lock;
    auto tx = Transaction::begin(*conn);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(conn->execute(kWritePage, {"old", text}));
    ASSERT_TRUE(index_page_or_leave_it(*conn, "old", text));
    ASSERT_TRUE(rename_page_rows(*conn, "old", "new"));
    ASSERT_TRUE(tx->commit());
  }
  index_unindexed_pages(ws.path());
  wait_for_page_indexer();
  save_in_reference("new", text);
  EXPECT_EQ(links(*conn), links(*reference));
  EXPECT_EQ(query_text_list(*conn, "SELECT id FROM pages_fts", {}),
            std::vector<std::string>{"new"});
  EXPECT_TRUE(recorded().empty());
}

}  // namespace
}  // namespace kestry::db
