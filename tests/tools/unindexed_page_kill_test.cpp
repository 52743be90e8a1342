// A page of very many tags saved through the headless host, which is killed as soon as it has
// acknowledged the save, long before its page indexer can have written the page's tags: the
// next open of the workspace finds the page recorded and indexes it as its save would have.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "db/page_fts.h"
#include "db/page_indexer.h"
#include "db/query.h"
#include "db/workspace_db.h"
#include "support/host_process.h"
#include "support/invoke_host.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

constexpr int kTags = 200000;

std::string command_line(const std::string& name, Json args, int id) {
  return dump_json(Json{{"cmd", name}, {"args", std::move(args)}, {"id", id}}) + "\n";
}

TEST(UnindexedPageKill, APageLeftUnindexedByAKillIsIndexedAtTheNextOpen) {
  test::TempDir dir("kestry-unindexed-kill");
  const fs::path root = dir.path() / "ws", data = dir.path() / "data";
  ASSERT_EQ(test::run_host(command_line("initialize_new_workspace",
                                        {{"workspacePath", root.string()}}, 1),
                           data)
                .status,
            0);
  std::string text;
  for (int i = 0; i < kTags; ++i) text += "#k" + std::to_string(i) + " ";
  {
    test::HostProcess host(data);
    ASSERT_TRUE(host.send(command_line("save_note", {{"relativePath", "Big"}, {"content", text}}, 2)));
    for (;;) {
      auto line = host.next_line();
      ASSERT_TRUE(line) << "the host ended without answering the save";
      if (!line->contains("id")) continue;
      ASSERT_TRUE(line->value("ok", false)) << dump_json(*line);
      break;
    }
    host.kill();
    host.wait();
  }

  const fs::path file = root / ".kestry" / "kestry.db";
  {
    auto raw = db::Connection::open(file.string());
    ASSERT_TRUE(raw);
    EXPECT_EQ(db::query_text_list(*raw, "SELECT page_id FROM _unindexed_pages", {}),
              std::vector<std::string>{"Big"});
    EXPECT_EQ(db::query_text_list(*raw, "SELECT content FROM pages WHERE id = 'Big'", {}),
              std::vector<std::string>{text});
  }

  auto conn = db::open_workspace_db(root.string());
  ASSERT_TRUE(conn);
  db::wait_for_page_indexer();
  EXPECT_TRUE(db::query_text_list(*conn, "SELECT page_id FROM _unindexed_pages", {}).empty());
  auto links = db::query_row_count(
      *conn, "SELECT count(*) FROM item_tags WHERE item_id = 'Big' AND item_type = 'page'", {});
  ASSERT_TRUE(links);
  EXPECT_EQ(*links, static_cast<uint64_t>(kTags));
  auto tags = db::query_row_count(*conn, "SELECT count(*) FROM tags WHERE name LIKE 'k%'", {});
  ASSERT_TRUE(tags);
  EXPECT_EQ(*tags, static_cast<uint64_t>(kTags));
  const std::vector<db::SearchHit> hits = db::search_pages_fts(*conn, "k123457", 5);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].id, "Big");
}

}  // namespace
}  // namespace kestry
