// The full-text row of a page and the search over it, with its substring fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/page_fts.h"

namespace kestry::db {
namespace {

// Pages are stored and indexed over the fixture's connection, then searched through the
// workspace's path. A query is first matched against the words of the index, with its last word as
// a prefix; when that finds nothing, substrings of the pages are tried. The two routes give
// different previews, plain text from the index and raw markup from the fallback, so a snippet
// also tells which route answered.
class PageSearch : public test::OpenedWorkspace {
 protected:
  void add_page(const std::string& id, const std::string& title, const std::string& content) {
    ASSERT_TRUE(conn->execute("INSERT OR REPLACE INTO pages (id, title, content) VALUES (?, ?, ?)",
                              {id, title, content}));
    // Must follow the insert: the index takes its title from the stored page row and would
    // otherwise fall back to the last segment of the id.
    refresh_page_fts(*conn, id, content);
  }
  std::vector<std::string> ids(const std::string& query, uint32_t limit = 10) {
    std::vector<std::string> out;
    for (const auto& hit : search_pages_fts(ws.path(), query, limit)) out.push_back(hit.id);
    return out;
  }
};

TEST_F(PageSearch, TheIndexRowHoldsPlainTextUnderTheStoredTitle) {
  add_page("notes/plan", "Plan for Q3", "<p>a &lt;b&gt;</p><img src=\"data:image/png;base64,AAAA\">");
  add_page("notes/plan", "Plan for Q3", "<p>second</p>");  // a refresh replaces the row
  auto rows = query_list_skipping(*conn, "SELECT id, title, content FROM pages_fts", {},
                                  [](Row& r) { return r.text(0) + "|" + r.text(1) + "|" + r.text(2); });
  // Tags become spaces, hence the blanks around "second". A single row is expected although the
  // page was added twice.
  EXPECT_EQ(rows, std::vector<std::string>{"notes/plan|Plan for Q3| second "});

  // Without a row, the title is the last segment of the id.
  refresh_page_fts(*conn, "x/orphan", "text");
  EXPECT_EQ(query_text_list(*conn, "SELECT title FROM pages_fts WHERE id = 'x/orphan'", {}),
            std::vector<std::string>{"orphan"});
}

TEST_F(PageSearch, PrefixOfTheLastWordMatches) {
  add_page("a", "A", "<p>Quarterly report draft</p>");
  add_page("b", "B", "<p>Holiday plans</p>");
  EXPECT_EQ(ids("rep"), std::vector<std::string>{"a"});
  EXPECT_EQ(ids("quarterly rep"), std::vector<std::string>{"a"});
  // Quotes and stars are syntax in an FTS query; with them removed this is the plain search
  // "quarterly report".
  EXPECT_EQ(ids("\"quarterly\" 'report'*"), std::vector<std::string>{"a"}) << "quotes removed";
  auto hits = search_pages_fts(ws.path(), "report", 5);
  ASSERT_EQ(hits.size(), 1u);
  // The outer spaces stand where the paragraph tags were, so this preview comes from the index
  // text.
  EXPECT_EQ(hits[0].snippet, " Quarterly report draft ");
}

TEST_F(PageSearch, NothingToSearchForFindsNothing) {
  add_page("a", "A", "quotes \" and stars *");
  // Once quotes and stars are gone nothing but blanks remain, and the search ends there: the page
  // does contain those characters, but the substring fallback must not find it by them.
  EXPECT_TRUE(ids("\"'**' \"").empty());
  EXPECT_TRUE(ids("   ").empty());
  // A workspace that cannot be opened gives an empty result, not an error.
  EXPECT_TRUE(search_pages_fts("/nonexistent/workspace", "quotes", 5).empty());
}

TEST_F(PageSearch, FallsBackToSubstringsWithRawPreviews) {
  const std::string long_text = std::string(178, 'x') + "é" + "tail";  // é spans bytes 178-179
  add_page("long", "Long", long_text);
  add_page("mid", "Middle", "<p>unbelievable</p>");
  add_page("zz9", "Other", "nothing");
  // "believ" sits inside "unbelievable", where a prefix match on words cannot reach it, so the
  // substring route has to answer.
  EXPECT_EQ(ids("believ"), std::vector<std::string>{"mid"});
  auto hits = search_pages_fts(ws.path(), "believ", 5);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].snippet, "<p>unbelievable</p>") << "the fallback keeps markup";
  EXPECT_EQ(ids("z9"), std::vector<std::string>{"zz9"}) << "ids are searched too";
  EXPECT_EQ(ids("xxxx", 1).size(), 1u);
}

// The limit is 180 bytes of text, not characters, and the three dots come on top: 180 bytes pass
// unchanged, 181 are cut to 180 plus the dots.
TEST(FallbackSnippet, CutsOnCharacterBoundaries) {
  EXPECT_EQ(fallback_snippet(std::string(180, 'a')), std::string(180, 'a'));
  EXPECT_EQ(fallback_snippet(std::string(181, 'a')), std::string(180, 'a') + "...");
  const std::string split = std::string(179, 'a') + "é";  // 181 bytes, é at 179-180
  // A cut at 180 would split the two-byte letter, so it moves back to 179 and drops the letter
  // whole.
  EXPECT_EQ(fallback_snippet(split), std::string(179, 'a') + "...");
  const std::string emoji = std::string(178, 'a') + "🎓";  // 182 bytes
  // The emoji fills bytes 178 to 181, so the cut has to step back two bytes, to 178.
  EXPECT_EQ(fallback_snippet(emoji), std::string(178, 'a') + "...");
}

}  // namespace
}  // namespace kestry::db
