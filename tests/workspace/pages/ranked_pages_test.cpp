// The ranked page list: scores, previews, page kinds, favourites and the file filter.
#include <gtest/gtest.h>

#include <ctime>
#include <random>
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

// Checks the ranked page list from its parts up to the whole: the score formula, the parsing of
// change times, previews and page kinds, then list_ranked_pages on a real database. Pure functions
// are tested from tables, with this fixed clock for the scores. The list tests insert rows
// directly, so counts and change times can take values a save would not produce. The last part
// compares a limited list with the full list cut to the same length, over seeded random pages and
// groups of ties.
constexpr int64_t kNow = 1'700'000'000;

TEST(RankedPages, Scores) {
  struct Case {
    int64_t access, edits;
    std::optional<int64_t> changed;
    bool favorite;
    double score;
  };
  // Recency gives 0.35 / (1 + age in days), rounded to four decimals: one day old is 0.35 / 2 =
  // 0.175. An unknown time counts as 30 days, 0.35 / 31 = 0.0113. A time of 0 is treated as
  // unknown too; taken as a real date, some 19,675 days back, it would round to 0.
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
  // The size of the number decides its unit: 13 digits are milliseconds, cut to whole seconds, and
  // the ten digits below are seconds already.
  EXPECT_EQ(parse_updated_at("1700000000123"), 1'700'000'000);  // milliseconds
  EXPECT_EQ(parse_updated_at(" 1700000000 "), 1'700'000'000);
  EXPECT_EQ(parse_updated_at("2024-01-02"), 1'704'153'600);
  EXPECT_EQ(parse_updated_at("2024-01-02 03:04:05"), 1'704'164'645);
  EXPECT_EQ(parse_updated_at("2024-01-02T03:04:05"), 1'704'164'645);
  // An offset is subtracted to reach UTC: 03:04:05 at +02:00 is 01:04:05, 7200 seconds less than
  // the line above. The fraction is dropped.
  EXPECT_EQ(parse_updated_at("2024-01-02T03:04:05.250+02:00"), 1'704'157'445);
  EXPECT_EQ(parse_updated_at("2024-01-02T03:04:05Z"), 1'704'164'645);
  // Seconds are required once a time is given, and a zone is accepted after the "T" form but not
  // after the form with a blank.
  for (const char* bad : {"", "yesterday", "2024-13-01", "2024-01-02 03:04", "2024-01-02 03:04:05Z"})
    EXPECT_EQ(parse_updated_at(bad), std::nullopt) << bad;
}

TEST(RankedPages, Snippets) {
  // Board and list JSON is summarised, with blank titles skipped, "text" standing in for a missing
  // title, and "items" used ahead of "tasks". Other JSON, such as the grid, is shown as plain
  // text. In Markdown, code blocks and table rows vanish and an image leaves its alt text. The cut
  // comes after 140 characters: 140 stay whole, while 150 become 140 plus "...".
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
  // The content's view mode is looked at first, then words in the title, whatever their case. A
  // view mode not known here, like "grid", counts for nothing and leaves "editor".
  EXPECT_EQ(format::page_type(R"({"viewMode":"kanban"})", "x"), "kanban");
  EXPECT_EQ(format::page_type(R"( {"viewMode":"list"})", "x"), "list");
  EXPECT_EQ(format::page_type("text", "My Kanban Board"), "kanban");
  EXPECT_EQ(format::page_type("text", "Shopping LIST"), "list");
  EXPECT_EQ(format::page_type(R"({"viewMode":"grid"})", "Notes"), "editor");
}

class RankedList : public db::test::OpenedWorkspace {
 protected:
  // The default date lies so far back that recency rounds to 0, which leaves counts, favourites
  // and titles to decide the order.
  void add(const std::string& id, const std::string& title, int64_t access, bool favorite = false,
           const std::string& updated = "2000-01-01 00:00:00") {
    ASSERT_TRUE(conn->execute(
        "INSERT INTO pages (id, title, content, access_count, is_favorite, updated_at) VALUES "
        "(?, ?, 'text', ?, ?, ?)",
        {id, title, access, favorite ? 1 : 0, updated}));
  }
  // The defaults ask for the whole list: no extra favourites, nothing excluded, no limit. A failed
  // call is reported and gives an empty list.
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
  // The favourite bonus of 0.2 beats ten accesses. Alpha and Beta tie on score and come out by
  // title, although Beta was inserted first.
  EXPECT_EQ(ids(), (std::vector<std::string>{"flagged", "notes/a", "a", "b"}));
  // Favourites passed in add to the flags stored in the rows: notes/a gains the bonus and moves
  // up, while flagged keeps its own. The path is cleaned before it is compared.
  EXPECT_EQ(ids(std::vector<std::string>{" /notes/a.md/ "}),
            (std::vector<std::string>{"notes/a", "flagged", "a", "b"}));
  // Excluding drops both kinds of favourite, the one passed in and the one flagged in its row.
  EXPECT_EQ(ids(std::vector<std::string>{"notes/a"}, true), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ids(std::nullopt, false, 2), (std::vector<std::string>{"flagged", "notes/a"}));
  // A limit of 0 asks for no pages; nullopt is the value for no limit.
  EXPECT_TRUE(ids(std::nullopt, false, 0).empty());

  auto list = list_ranked_pages(ws.path(), std::nullopt, false, 1);
  ASSERT_TRUE(list);
  // The score is the bare favourite bonus: 0.35 divided by more than 8,700 days is under 0.00005
  // and rounds away.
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
  // Had the number not been understood, the score would be 0.0113. The moments between insert and
  // listing are too short to show in four decimals.
  EXPECT_DOUBLE_EQ(list->front().score, 0.35);
}

TEST_F(RankedList, WhileMirroringPagesWithoutFilesAreLeftOut) {
  add("kept", "Kept", 0);
  add("bare", "Bare", 0);
  add("gone", "Gone", 0);
  kestry::test::write_file_text(std::filesystem::path(ws.path()) / "kept.md", "");
  kestry::test::write_file_text(std::filesystem::path(ws.path()) / "bare", "");
  // Without mirroring, a missing file says nothing about a page, so all three are listed.
  EXPECT_EQ(ids().size(), 3u);
  ASSERT_TRUE(write_manifest(ws.path(), {{"markdownMirroring", "normal"}}));
  // A file without an extension is enough to keep a page; gone has neither form and drops out.
  EXPECT_EQ(ids(), (std::vector<std::string>{"bare", "kept"}));
}

// Change times of every kind a row can hold: the plain text most rows have, and the odd ones.
std::string change_time(std::mt19937& random) {
  const int64_t now = unix_seconds_now();
  // Six of the sixteen draws give an odd form, the other ten the plain text.
  switch (random() % 16) {
    case 0:
      // Up to 400,000 seconds back, about four and a half days, so recency differs visibly between
      // these pages.
      return std::to_string((now - random() % 400'000) * 1000);  // milliseconds
    case 1:
      return "2024-02-31 10:00:00";  // carried into March
    case 2:
      return "2023-06-0" + std::to_string(1 + random() % 9) + "T08:00:00Z";
    case 3:
      return "yesterday";
    case 4:
      // One second before the epoch, so the parsed time is negative.
      return "1969-12-31 23:59:59";
    case 5:
      return "2024-01-0" + std::to_string(1 + random() % 9);
    default: {
      // Plain, from a year ago to a day ahead, with a few seconds in common.
      const int64_t t = now + 86400 - static_cast<int64_t>(random() % (366 * 86400)) / 600 * 600;
      const std::time_t time = t;
      std::tm tm{};
      // UTC, because the list reads text without a zone as UTC; local time would shift the ages by
      // the zone's offset.
      gmtime_r(&time, &tm);
      char text[32];
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
      return text;
    }
  }
}

class RankedListLimit : public RankedList {
 protected:
  // Pages with counts of every size, favourites, repeated titles, rows the list cannot read.
  // Alike pages share their counts and `alike_time` and differ only by title.
  void fill(int pages, unsigned seed, const char* alike_time = nullptr) {
    const bool all_alike = alike_time != nullptr;
    std::mt19937 random(seed);
    // One transaction for all rows keeps thousands of inserts from being committed one by one.
    ASSERT_TRUE(conn->execute_batch("BEGIN"));
    for (int i = 0; i < pages; ++i) {
      const bool busy = random() % 8 == 0;
      // 2.5 cannot become an integer without loss, so SQLite keeps it as a real even in an integer
      // column.
      const bool odd_count = random() % 97 == 0;
      // Pages are spread over seven folders, and one id in 89 carries its own extension: page 0 is
      // "f0/p0.md", page 89 "f5/p89.md".
      const std::string id =
          "f" + std::to_string(i % 7) + "/p" + std::to_string(i) + (i % 89 == 0 ? ".md" : "");
      // Every fifth page is called "Same" and the others share 300 titles, so ties on score can be
      // ties on title too.
      const std::string title = i % 5 == 0 ? "Same" : "t" + std::to_string(random() % 300);
      const int64_t access = busy ? random() % 300 : random() % 4 - 1;
      ASSERT_TRUE(conn->execute(
          "INSERT INTO pages (id, title, content, access_count, edit_count, is_favorite, "
          "updated_at) VALUES (?, ?, 'text', ?, ?, ?, ?)",
          {id, title,
           all_alike   ? db::SqlValue(int64_t(0))
           : odd_count ? db::SqlValue(2.5)
                       : db::SqlValue(access),
           all_alike ? int64_t(1) : int64_t(busy ? random() % 100 : random() % 3),
           all_alike ? int64_t(0) : int64_t(random() % 40 == 0 ? 1 : 0),
           all_alike ? std::string(alike_time) : change_time(random)}));
    }
    ASSERT_TRUE(conn->execute_batch("COMMIT"));
  }

  // The list with a limit, and the whole list cut to it, at one clock second.
  void expect_limit_cuts_the_whole_list(const std::string& name,
                                        std::optional<std::vector<std::string>> favorites,
                                        bool exclude, uint64_t limit) {
    // Scores depend on the current second. If it changes between the two calls, the lists may
    // differ for that reason alone, so the pair is thrown away and read again.
    for (;;) {
      const int64_t before = unix_seconds_now();
      auto whole = list_ranked_pages(ws.path(), favorites, exclude, std::nullopt);
      auto cut = list_ranked_pages(ws.path(), favorites, exclude, limit);
      if (unix_seconds_now() != before) continue;
      ASSERT_TRUE(whole && cut) << name;
      // Guards the comparison itself: two empty or tiny lists would agree without proving
      // anything.
      EXPECT_GT(whole->size(), 100u) << name;
      // resize could also lengthen the list with blank entries, so it is skipped when the limit is
      // beyond the end.
      if (whole->size() > limit) whole->resize(limit);
      // Whole entries are compared in order, so a wrong score or preview fails as well as a wrong
      // page.
      EXPECT_EQ(*cut, *whole) << name << ", limit " << limit;
      return;
    }
  }
};

TEST_F(RankedListLimit, IsTheWholeListCut) {
  struct Case {
    const char* name;
    int pages;
    const char* alike_time;
    bool mirroring;
    std::optional<std::vector<std::string>> favorites;
    bool exclude;
  };
  const std::vector<Case> cases = {
      {"varied", 800, nullptr, false, std::nullopt, false},
      {"favourites by path", 800, nullptr, false,
       std::vector<std::string>{" /f1/p1.md/ ", "f0/p0", "f2/p9", "missing"}, false},
      {"favourites left out", 800, nullptr, false, std::vector<std::string>{"f3/p3"}, true},
      {"some files missing", 800, nullptr, true, std::nullopt, false},
      {"all alike", 300, "2024-05-05 10:00:00", false, std::nullopt, false},
      // Every page scores what a page not read yet could: only titles tell them apart.
      {"all alike, changed in the future", 300, "2999-01-01 00:00:00", false, std::nullopt, false},
      {"too many alike to check", 6000, "2024-05-05 10:00:00", false, std::nullopt, false},
  };
  // Fixed seeds, one per case, give each case different pages but the same ones on each run.
  unsigned seed = 1;
  for (const Case& c : cases) {
    ASSERT_TRUE(conn->execute_batch("DELETE FROM pages"));
    fill(c.pages, seed++, c.alike_time);
    // The case with files turns mirroring on; without this reset, the cases after it would lose
    // the pages that have no file.
    ASSERT_TRUE(write_manifest(ws.path(), {{"markdownMirroring", "none"}}));
    if (c.mirroring) {
      // Files for two pages in three, the highest-ranked page among the missing.
      auto all = list_ranked_pages(ws.path(), std::nullopt, false, std::nullopt);
      ASSERT_TRUE(all);
      // Rank 0 and each third rank after it get no file, so a limited list has to look further
      // down to replace the pages it loses.
      for (std::size_t i = 1; i < all->size(); ++i) {
        if (i % 3 == 0) continue;
        const auto file = std::filesystem::path(ws.path()) / ((*all)[i].id + ".md");
        std::filesystem::create_directories(file.parent_path());
        kestry::test::write_file_text(file, "");
      }
      // Mirroring goes on after the ranking was read; the other way round, pages without files
      // would already be missing from it.
      ASSERT_TRUE(write_manifest(ws.path(), {{"markdownMirroring", "normal"}}));
    }
    // The limits run from nothing through short lists to 799, just under the 800 rows of the
    // larger cases, and 5000, which is past the end for all cases but the one with 6000 pages.
    for (uint64_t limit : {0, 1, 7, 50, 799, 5000})
      expect_limit_cuts_the_whole_list(c.name, c.favorites, c.exclude, limit);
  }
}

}  // namespace
}  // namespace kestry::workspace::pages
