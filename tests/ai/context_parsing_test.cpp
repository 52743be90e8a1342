// Page ids, finished tasks, priority points, snippets and the moments of due texts and events,
// the last in a zone east of UTC with daylight saving and in one west of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ai/context_datetime.h"
#include "ai/context_parsing.h"
#include "ai/local_time.h"
#include "support/pinned_zone.h"

namespace kestry::ai {
namespace {

using namespace std::chrono;

TEST(ContextParsing, PageIdsStatusesAndPriorities) {
  // One ".md" is removed in any case, so "a.md.md" keeps its first. In "émd" the last three bytes
  // start inside the "é", which checks that the suffix test copes with multi-byte letters.
  const struct {
    const char* text;
    const char* id;
  } ids[] = {{".md", ""},           {"/", ""},
             {"   ", ""},           {"Notes/Plan.MD", "Notes/Plan"},
             {"a.mdx", "a.mdx"},    {" Notes\\Plan.MD ", "Notes/Plan"},
             {"/Notes/Plan.md/", "Notes/Plan"}, {"Notes/Plan", "Notes/Plan"},
             {"\u00e9md", "\u00e9md"}, {"a.md.md", "a.md"}};
  for (const auto& c : ids) EXPECT_EQ(normalize_page_id(c.text), c.id) << c.text;

  EXPECT_TRUE(is_done_status("  Done "));
  EXPECT_TRUE(is_done_status("COMPLETED"));
  EXPECT_FALSE(is_done_status("In Progress"));
  EXPECT_FALSE(is_done_status("finished"));

  // Case and outer spaces do not matter; an unknown word weighs the same as no priority at all.
  const struct {
    std::optional<std::string> priority;
    double weight;
  } weights[] = {{"URGENT", 35}, {" low ", 5}, {"High", 25}, {"medium", 15},
                 {"None", 0},    {"critical", 0}, {std::nullopt, 0}};
  for (const auto& c : weights) EXPECT_EQ(priority_weight(c.priority), c.weight);
}

TEST(ContextParsing, SnippetsOfStoredContent) {
  // Tags turn into spaces, so "a<br>b" gives "a b", and a space after a line break is dropped
  // while one before it stays. Entities are expected as if "&amp;" were decoded once and then
  // "&lt;": "&amp;lt;" ends as "<", while "&amp;amp;" stops at "&amp;". The limit counts bytes: 4
  // falls inside the two-byte "é", so the cut moves back to "abc". Text of exactly the limit gets
  // no dots.
  const struct {
    std::string content;
    std::size_t limit;
    std::string snippet;
  } cases[] = {
      {"a&amp;b", 100, "a&b"},
      {"a   b", 100, "a b"},
      {"a\r\n\r\nb", 100, "a\nb"},
      {"a<br>b", 100, "a b"},
      {"<p>a</p>\n<p>b</p>", 100, "a \nb"},
      {"&amp;amp; &amp;lt;", 100, "&amp; <"},
      {"<b></b><i>", 100, ""},
      {"text <unclosed tag and more", 100, "text"},
      {"a\u00a0\u3000b", 100, "a b"},
      {"abc\u00e9def", 4, "abc..."},
      {"abcdef", 6, "abcdef"},
      {"&lt;b&gt;", 3, "<b&"},  // scanning stopped at 6 bytes, inside the second entity
  };
  for (const auto& c : cases) EXPECT_EQ(html_to_snippet(c.content, c.limit), c.snippet) << c.content;

  // A very long input must give the same kind of cut as a short one; only the text is asserted,
  // not the time taken.
  EXPECT_EQ(html_to_snippet(std::string(10'000'000, 'x'), 10), "xxxxxxxxxx...");
}

struct Zoned {
  const date::time_zone* zone;
  // The result is dereferenced unchecked, so pass only local times that exist in the zone, not
  // ones skipped by a clock change.
  Instant at(int y, int m, int d, int h, int min, int s = 0) const {
    const auto local = date::local_days(date::year(y) / m / d) + hours(h) + minutes(min) + seconds(s);
    return *instant_of_local(date::local_time<nanoseconds>(local), zone);
  }
};

// The same text serves as day and as time, as a due field holds both. What it lacks is filled in
// from 10 May 2024 and 23:59, so a bare date falls at the end of its day.
std::optional<Instant> due(const Zoned& z, const char* text) {
  return parse_context_datetime(text, text, date::year(2024) / 5 / 10, TimeOfDay{23, 59, 0}, z.zone);
}

// Events have separate day and time texts and default to 09:00, so a result tells which of the two
// defaults was used.
std::optional<Instant> event(const Zoned& z, std::optional<std::string_view> day, const char* start) {
  return parse_context_datetime(day, start, date::year(2024) / 5 / 10, TimeOfDay{9, 0, 0}, z.zone);
}

class ContextDatetime : public testing::TestWithParam<const char*> {};

TEST_P(ContextDatetime, DueTextsAndEventTimesInTheZone) {
  // Must be in place before local_zone() is asked; the assertion below stops the test if the pin
  // did not take effect.
  test::PinnedZone pinned(GetParam());
  const Zoned z{local_zone()};
  ASSERT_EQ(z.zone->name(), GetParam());

  EXPECT_EQ(due(z, "2024-05-01"), z.at(2024, 5, 1, 23, 59));
  EXPECT_EQ(due(z, "2024-05-01T14:30"), z.at(2024, 5, 1, 14, 30));
  // A text with its own offset ignores the pinned zone: 14:30 at +02:00 is 12:30 UTC in both runs,
  // so these two expectations are built from UTC days.
  EXPECT_EQ(due(z, "2024-05-01T14:30:00Z"), Instant(date::sys_days(date::year(2024) / 5 / 1) + hours(14) + minutes(30)));
  EXPECT_EQ(due(z, "2024-05-01T14:30:00+02:00"), Instant(date::sys_days(date::year(2024) / 5 / 1) + hours(12) + minutes(30)));
  EXPECT_EQ(due(z, "2024-05-01 14:30:00"), z.at(2024, 5, 1, 14, 30));
  EXPECT_EQ(due(z, "2024-05-01T14:30:05.25"), z.at(2024, 5, 1, 14, 30, 5) + milliseconds(250));
  EXPECT_EQ(due(z, "14:30"), z.at(2024, 5, 10, 14, 30));
  EXPECT_EQ(due(z, "2:30 PM"), z.at(2024, 5, 10, 14, 30));
  EXPECT_EQ(due(z, "12:15 AM"), z.at(2024, 5, 10, 0, 15));
  EXPECT_EQ(due(z, "24:00"), std::nullopt);
  EXPECT_EQ(due(z, "two words"), std::nullopt);
  // An impossible date gives nothing here because no time can be read from the text either. The
  // event further down with the same date has a valid "10:00" and so falls back to the default
  // day.
  EXPECT_EQ(due(z, "2024-02-30"), std::nullopt);
  EXPECT_EQ(due(z, "2024-05-01T14:30 extra"), z.at(2024, 5, 1, 14, 0))
      << "no whole-text format: the date part, at the loosely read hour";

  EXPECT_EQ(event(z, "2024-05-01", "10:00"), z.at(2024, 5, 1, 10, 0));
  EXPECT_EQ(event(z, "2024-05-01", "all day"), z.at(2024, 5, 1, 9, 0));
  EXPECT_EQ(event(z, std::nullopt, "2024-05-01T10:00"), z.at(2024, 5, 1, 10, 0));
  EXPECT_EQ(event(z, "2024-02-30", "10:00"), z.at(2024, 5, 10, 10, 0));
  EXPECT_EQ(event(z, "2024-05-01", "2024-05-02T08:00"), z.at(2024, 5, 2, 8, 0))
      << "a full date-time in the time text comes first";
}

INSTANTIATE_TEST_SUITE_P(Zones, ContextDatetime,
                         testing::Values("Europe/Berlin", "America/New_York"));

TEST(ContextDatetime, FoldTakesTheEarlierInstantAndAGapFails) {
  // The earlier instant is the one still on summer time. In Berlin 02:30 at +02:00 is 00:30 UTC,
  // an hour before its repeat; in New York 01:30 at -04:00 is 05:30 UTC.
  const struct {
    const char* zone;
    const char* fold;  // a local time that happens twice
    sys_seconds earlier;
    const char* gap;   // one that never happens
    const char* gap_day;  // in March
    int gap_dom;
  } zones[] = {
      {"Europe/Berlin", "2024-10-27 02:30", date::sys_days(date::year(2024) / 10 / 27) + minutes(30),
       "2024-03-31 02:30", "2024-03-31", 31},
      {"America/New_York", "2024-11-03 01:30", date::sys_days(date::year(2024) / 11 / 3) + hours(5) + minutes(30),
       "2024-03-10 02:30", "2024-03-10", 10},
  };
  for (const auto& c : zones) {
    // The zone is passed explicitly through the helpers, so nothing has to be pinned here.
    const Zoned z{date::locate_zone(c.zone)};
    EXPECT_EQ(due(z, c.fold), Instant(c.earlier)) << c.zone;
    EXPECT_EQ(due(z, c.gap), std::nullopt) << c.zone;
    EXPECT_EQ(event(z, c.gap_day, "02:30"), std::nullopt) << c.zone << ": the date at a time in the gap";
    EXPECT_EQ(event(z, c.gap, "x"), z.at(2024, 3, c.gap_dom, 9, 0))
        << c.zone << ": no whole-text format, so the date part at the default time";
  }
}

TEST(CurrentTimeLine, WritesLocalTimeWeekdayAndOffset) {
  // 13:05 UTC on a day before either summer-time change, so Berlin shows +01:00 and New York
  // -05:00. Kolkata checks an offset with half an hour, and UTC that a zero offset is written with
  // a plus sign.
  const sys_seconds at = date::sys_days(date::year(2025) / 3 / 1) + hours(13) + minutes(5);
  const struct {
    const char* zone;
    const char* line;
  } cases[] = {
      {"Europe/Berlin", "Current Local Time: 2025-03-01 14:05 (Saturday, UTC+01:00)"},
      {"America/New_York", "Current Local Time: 2025-03-01 08:05 (Saturday, UTC-05:00)"},
      {"Asia/Kolkata", "Current Local Time: 2025-03-01 18:35 (Saturday, UTC+05:30)"},
      {"Etc/UTC", "Current Local Time: 2025-03-01 13:05 (Saturday, UTC+00:00)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(current_time_line(Now{Instant(at), date::locate_zone(c.zone)}), c.line);
  }
}

}  // namespace
}  // namespace kestry::ai
