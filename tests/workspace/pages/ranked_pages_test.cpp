// The ranked page list: scores, previews, page kinds, favourites and the file filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/time.h"
#include "db/db_test_support.h"
#include "format/page_snippet.h"
#include "support/file_text.h"
#include "workspace/manifest.h"
#include "workspace/pages/ranked_pages.h"

namespace kestry::workspace::pages {
namespace {

constexpr int64_t kNow = 1'700'000'000;

TEST(RankedPages, Scores) {
  struct Case {
    int64_t access, edits;
    std::optional<int64_t> changed;
    bool favorite;
    double score;
  };
  const std::vector<Case> cases = {
      {0, 0, kNow, false, 0.35},
      {0, 0, std::nullopt, false, 0.0113},       // 0.35 / 31
      {0, 0, 0, false, 0.0113},                  // no time read
      {5, 5, kNow, true, 0.775},                 // 0.125 + 0.35 + 0.1 + 0.2
      {0, 0, kNow + 3600, false, 0.35},          // the future counts as now
      {-4, -1, kNow - 86400, false, 0.175},      // negative counts count as 0; one day old
      {1'000'000, 1'000'000, kNow, true, 1.0},   // clamped
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(relevance_score(c.access, c.edits, c.changed, c.favorite, kNow), c.score)
        << c.access << " " << c.edits;
}

TEST(RankedPages, ChangeTimesFromText) {
  EXPECT_EQ(parse_updated_at("1700000000123"), 1'700'000'000);  // milliseconds
  EXPECT_EQ(parse_updated_at(" 1700000000 "), 1'700'000'000);
  EXPECT_EQ(parse_updated_at("2024-01-02"), 1'704'153'600);
  EXPECT_EQ(parse_updated_at("2024-01-02 03:04:05"), 1'704'164'645);
  EXPECT_EQ(parse_updated_at("2024-01-02T03:04:05"), 1'704'164'645);
  EXPECT_EQ(parse_updated_at("2024-01-02T03:04:05.250+02:00"), 1'704'157'445);
  EXPECT_EQ(parse_updated_at("2024-01-02T03:04:05Z"), 1'704'164'645);
  for (const char* bad : {"", "yesterday", "2024-13-01", "2024-01-02 03:04", "2024-01-02 03:04:05Z"})
    EXPECT_EQ(parse_updated_at(bad), std::nullopt) << bad;
}

TEST(RankedPages, Snippets) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {R"({"viewMode":"list","items":[{"title":"a"},{"title":"  "},{"text":"b"}]})",
       "List · 2 items: a, b"},
      {R"({"viewMode":"list","items":[{"title":"a"}],"tasks":[{"title":"z"}]})",
       "List · 1 item: a"},
      {R"({"viewMode":"list","tasks":[{"text":"t"}]})", "List · 1 item: t"},
      {R"({"viewMode":"list","items":{}})", "List View"},
      {R"({"viewMode":"kanban","columns":[{"title":"Backlog","cards":[1,2]},{"title":"Done","cards":[3]}]})",
       "Kanban · Backlog, Done (3 cards)"},
      {R"({"viewMode":"kanban","columns":[{"title":"Only","cards":[1]}]})",
       "Kanban · Only (1 card)"},
      {R"({"viewMode":"kanban","columns":[{"cards":[1]}]})", "Kanban Board"},
      {R"({"viewMode":"grid","text":"x"})", R"({"viewMode":"grid","text":"x"})"},
      {"# Title\n\nSome **bold** [link](x) text", "Title Some bold link text"},
      {"---\ncoverImage: x\n---\nBody", "Body"},
      {"```\ncode\n```\n| a | b |\n> quoted  \t line\n- item ![alt](i.png)",
       "quoted line item alt"},
      {"<p>Hello <em>world</em></p>", "Hello world"},
      {"[broken](link", "[broken](link"},
      {std::string(150, 'x'), std::string(140, 'x') + "..."},
      {std::string(140, 'y'), std::string(140, 'y')},
      {std::string(141, 'e') + "é", std::string(140, 'e') + "..."},
  };
  for (const auto& [content, snippet] : cases)
    EXPECT_EQ(format::page_snippet(content), snippet) << content;
}

TEST(RankedPages, PageKinds) {
  EXPECT_EQ(format::page_type(R"({"viewMode":"kanban"})", "x"), "kanban");
  EXPECT_EQ(format::page_type(R"( {"viewMode":"list"})", "x"), "list");
  EXPECT_EQ(format::page_type("text", "My Kanban Board"), "kanban");
  EXPECT_EQ(format::page_type("text", "Shopping LIST"), "list");
  EXPECT_EQ(format::page_type(R"({"viewMode":"grid"})", "Notes"), "editor");
}

class RankedList : public db::test::OpenedWorkspace {
 protected:
  void add(const std::string& id, const std::string& title, int64_t access, bool favorite = false,
           const std::string& updated = "2000-01-01 00:00:00") {
    ASSERT_TRUE(conn->execute(
        "INSERT INTO pages (id, title, content, access_count, is_favorite, updated_at) VALUES "
        "(?, ?, 'text', ?, ?, ?)",
        {id, title, access, favorite ? 1 : 0, updated}));
  }
  std::vector<std::string> ids(std::optional<std::vector<std::string>> favorites = std::nullopt,
                               bool exclude = false, std::optional<uint64_t> limit = std::nullopt) {
    auto list = list_ranked_pages(ws.path(), favorites, exclude, limit);
    EXPECT_TRUE(list) << list.message();
    std::vector<std::string> out;
    if (list)
      for (const auto& p : *list) out.push_back(p.id);
    return out;
  }
};

TEST_F(RankedList, OrderFavouritesAndLimits) {
  add("b", "Beta", 0);
  add("a", "Alpha", 0);
  add("notes/a", "a", 10);
  add("flagged", "Flagged", 0, true);
  EXPECT_EQ(ids(), (std::vector<std::string>{"flagged", "notes/a", "a", "b"}));
  EXPECT_EQ(ids(std::vector<std::string>{" /notes/a.md/ "}),
            (std::vector<std::string>{"notes/a", "flagged", "a", "b"}));
  EXPECT_EQ(ids(std::vector<std::string>{"notes/a"}, true), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ids(std::nullopt, false, 2), (std::vector<std::string>{"flagged", "notes/a"}));
  EXPECT_TRUE(ids(std::nullopt, false, 0).empty());

  auto list = list_ranked_pages(ws.path(), std::nullopt, false, 1);
  ASSERT_TRUE(list);
  EXPECT_EQ(dump_json(to_json(list->front())),
            R"({"id":"flagged","title":"Flagged","snippet":"text","pageType":"editor",)"
            R"("coverImage":null,"coverWidth":null,"updatedAt":"2000-01-01 00:00:00",)"
            R"("accessCount":0,"editCount":0,"isFavorite":true,"score":0.2})");
}

TEST_F(RankedList, NumbersStoredAsChangeTimesAreRead) {
  add("ms", "Ms", 0, false, std::to_string(unix_millis_now()));
  auto list = list_ranked_pages(ws.path(), std::nullopt, false, std::nullopt);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_DOUBLE_EQ(list->front().score, 0.35);
}

TEST_F(RankedList, WhileMirroringPagesWithoutFilesAreLeftOut) {
  add("kept", "Kept", 0);
  add("bare", "Bare", 0);
  add("gone", "Gone", 0);
  kestry::test::write_file_text(std::filesystem::path(ws.path()) / "kept.md", "");
  kestry::test::write_file_text(std::filesystem::path(ws.path()) / "bare", "");
  EXPECT_EQ(ids().size(), 3u);
  ASSERT_TRUE(write_manifest(ws.path(), {{"markdownMirroring", "normal"}}));
  EXPECT_EQ(ids(), (std::vector<std::string>{"bare", "kept"}));
}

}  // namespace
}  // namespace kestry::workspace::pages
