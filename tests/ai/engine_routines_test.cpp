// The assistant's small text routines, as tables of the cases that break them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ai/assistant_text.h"
#include "ai/context_items.h"
#include "ai/list_text.h"
#include "ai/time_of_day.h"

namespace kestry::ai {
namespace {

using Lines = std::vector<std::string>;

TEST(TimeOfDay, ReadsTheShapesTasksAndEventsCarry) {
  // PM adds 12 except at 12 itself, and 12 AM is 0. A date in front is dropped at the blank or the
  // "T", and a trailing "Z" shifts nothing. Minutes that are not a number become 0, so "7:xx pm"
  // is 19:00, but a number out of range such as "10:60" rejects the whole text. A digit string too
  // large for an hour gives no value instead of wrapping round.
  const struct {
    std::optional<std::string> text;
    std::optional<TimeOfDay> expected;
  } cases[] = {
      {"14:30", TimeOfDay{14, 30, 0}},
      {"14:30:15", TimeOfDay{14, 30, 15}},
      {"2:05 PM", TimeOfDay{14, 5, 0}},
      {"2:05pm", TimeOfDay{14, 5, 0}},
      {"2pm", TimeOfDay{14, 0, 0}},
      {"12am", TimeOfDay{0, 0, 0}},
      {"12 PM", TimeOfDay{12, 0, 0}},
      {"12:15 AM", TimeOfDay{0, 15, 0}},
      {"12:15 PM", TimeOfDay{12, 15, 0}},
      {"2025-03-01 09:15", TimeOfDay{9, 15, 0}},
      {"2025-03-01T09:15:00Z", TimeOfDay{9, 15, 0}},
      {"7:xx pm", TimeOfDay{19, 0, 0}},
      {"7", TimeOfDay{7, 0, 0}},
      {"+7:05", TimeOfDay{7, 5, 0}},
      {"25:00", std::nullopt},
      {"24:00", std::nullopt},
      {"9.30", std::nullopt},
      {"10:60", std::nullopt},
      {"Tomorrow 5pm", std::nullopt},
      {"   ", std::nullopt},
      {std::nullopt, std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    // The view points into the row's own string, which outlives the call. The conditional keeps an
    // absent text absent instead of turning it into an empty one.
    const auto got = parse_time_of_day(c.text ? std::optional<std::string_view>(*c.text)
                                              : std::nullopt);
    EXPECT_EQ(got, c.expected) << c.text.value_or("(absent)");
  }
}

TEST(ListText, MarkersBulletsAndShortenedLines) {
  // A marker followed by a blank is removed once, so "* - item" keeps its inner dash, while two
  // checkboxes written without that blank both go. ensure_bullet leaves lines starting with "- "
  // or "* " alone and puts a dash in front of everything else, even "+ plus" and the empty line.
  const struct {
    const char* line;
    const char* stripped;
    const char* bulleted;
  } markers[] = {
      {"- [x] done", "done", "- [x] done"},
      {"* - item", "- item", "* - item"},
      {"- [ ] - [ ] twice", "- [ ] twice", "- [ ] - [ ] twice"},
      {"- [ ]- [ ]twice", "twice", "- [ ]- [ ]twice"},
      {"[ ] x", "x", "- [ ] x"},
      {"+ plus", "plus", "- + plus"},
      {"", "", "- "},
      {"plain", "plain", "- plain"},
  };
  for (const auto& c : markers) {
    EXPECT_EQ(strip_list_marker(c.line), c.stripped) << c.line;
    EXPECT_EQ(ensure_bullet(c.line), c.bulleted) << c.line;
  }
  // The style sets how many words stay: five for 0, three for 1, four for 2 and no limit for 3.
  // Markers are not counted. When words are cut they are joined again with single blanks, so the
  // wide blank U+3000 disappears; style 3 keeps the double blank because the text is left whole.
  const struct {
    const char* line;
    int style;
    const char* shortened;
  } shortened[] = {
      {"- [X] write the quarterly report now", 1, "- [x] write the quarterly"},
      {"[ ] a b c", 3, "- [ ] a b c"},
      {"x", 0, "- x"},
      {"* one two three four five six", 2, "- one two three four"},
      {"  [x] a\u3000b c d e f g  ", 0, "- [x] a b c d e"},
      {"- a  b", 3, "- a  b"},
  };
  for (const auto& c : shortened) {
    EXPECT_EQ(shorten_list_line(c.line, c.style), c.shortened) << c.line;
  }
}

TEST(ListText, SentencesAndTheirFormatters) {
  // Pieces that are too short are dropped: "Tiny bit" has 8 characters and goes, "A longer one"
  // has 12 and stays. A line break splits too, otherwise the next input would count as one piece
  // of 15 characters and be kept.
  EXPECT_EQ(sentences_of("Tiny bit. A longer one"), Lines{"A longer one"});
  EXPECT_EQ(sentences_of("short.\ntiny too"), Lines{});
  // Here length does not matter; only empty pieces are skipped, and a text made of nothing but
  // stops and blanks has no first sentence.
  EXPECT_EQ(first_sentence("  . \n First one. second"), "First one");
  EXPECT_EQ(first_sentence(" .\n. "), std::nullopt);
  // The no-break space counts as blank, so a line holding only that is dropped.
  EXPECT_EQ(nonblank_lines(" a \n\n\u00a0\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(nonblank_entries({" x ", "\t", "y"}), (Lines{"x", "y"}));
  // The sentence formatters end each item with exactly one full stop, whether it came with three,
  // one or none. The line formatters below leave the ending as they find it.
  EXPECT_EQ(format_numbered_sentences({"Ship it..."}), Lines{"1. Ship it."});
  // There are four numbered-off labels; from the fifth sentence on "Deliverable" repeats.
  EXPECT_EQ(format_labelled_sentences({"a", "b", "c", "d", "e", "f"}),
            (Lines{"- **Primary Objective:** a.", "- **Key Requirement:** b.",
                   "- **Implementation Detail:** c.", "- **Verification Metric:** d.",
                   "- **Deliverable:** e.", "- **Deliverable:** f."}));
  EXPECT_EQ(format_checkbox_sentences({"x."}), Lines{"- [ ] x."});
  EXPECT_EQ(format_bullet_sentences({"x"}), Lines{"* x."});
  EXPECT_EQ(format_numbered_lines({"a.", "b"}), (Lines{"1. a.", "2. b"}));
  EXPECT_EQ(format_dash_lines({"a"}), Lines{"- a"});
  EXPECT_EQ(format_checkbox_lines({"a"}), Lines{"- [ ] a"});
  EXPECT_EQ(format_focus_lines({"a"}), Lines{"* **Focus:** a"});
  EXPECT_EQ(trim_title_punctuation(" \"'Plan.': "), "Plan");
  EXPECT_EQ(trim_title_punctuation(".:"), "");
}

TEST(ContextItems, TagLabelsPageHitsAndTaskObjects) {
  // Leading hash signs are reduced to one, and neither duplicates nor empty tags are removed. Page
  // ids keep duplicates too, but those left empty after trimming the slash or ".md" are dropped.
  EXPECT_EQ(hashtag_labels({"##plan", "plan", "#", ""}), (Lines{"#plan", "#plan", "#", "#"}));
  EXPECT_EQ(normalize_page_ids({"a.md", " / ", "a", ".md", "b\\c"}), (Lines{"a", "a", "b/c"}));

  const std::vector<db::SearchHit> hits = {{"notes/Plan.md", "s"}, {"Plan.mdx", ""}, {"a/b/", ""}};
  std::vector<std::string> titles;
  for (const auto& hit : page_hit_object(hits)) titles.push_back(hit["title"]);
  EXPECT_EQ(titles, (Lines{"Plan", "Planx", ""}));
  EXPECT_EQ(page_hit_object(hits)[0].dump(), R"({"id":"notes/Plan.md","snippet":"s","title":"Plan"})");

  // Thirty tasks against a limit of 25 show that the first 25 are kept in order, with "t24" the
  // last.
  std::vector<db::ScopedTask> tasks(30);
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].id = "t" + std::to_string(i);
    tasks[i].title = "T";
    tasks[i].status = "todo";
    tasks[i].source_title = "Workspace";
  }
  tasks[0].priority = "High";
  tasks[0].due_date = "2025-01-01";
  const auto objects = task_tool_object(tasks, 25);
  ASSERT_EQ(objects.size(), 25u);
  EXPECT_EQ(objects[24]["id"], "t24");
  // The dumped text fixes the key spelling and order that a reader of the tool result gets. An
  // unset priority is still written, as null.
  EXPECT_EQ(objects[0].dump(), R"({"dueDate":"2025-01-01","id":"t0","priority":"High",)"
                               R"("sourceTitle":"Workspace","status":"todo","title":"T"})");
  EXPECT_TRUE(objects[1]["priority"].is_null());
}

TEST(AssistantText, TokensCutsAndWords) {
  // The rows fit the number of characters divided by 3.8 and rounded up: 38 gives exactly 10, 39
  // gives 11, and 4 already gives 2. The accented row shows that characters are counted, not
  // bytes: its 6 bytes would give 2.
  const struct {
    std::string text;
    std::uint64_t tokens;
  } estimates[] = {{"", 0}, {"a", 1}, {"abcd", 2}, {std::string(38, 'a'), 10},
                   {std::string(39, 'a'), 11}, {"\u00e9\u00e9\u00e9", 1}};
  for (const auto& c : estimates) EXPECT_EQ(estimate_tokens(c.text), c.tokens) << c.text;

  // The budget allows 4 bytes per token, and the dots are added on top of it. A cut that lands
  // inside a character moves back: with 4 bytes allowed, "abc" plus half of a two-byte letter
  // becomes "abc".
  EXPECT_EQ(truncate_to_token_budget("abcdefgh", 2), "abcdefgh") << "exactly 4n bytes stays";
  EXPECT_EQ(truncate_to_token_budget("abcdefghi", 2), "abcdefgh...");
  EXPECT_EQ(truncate_to_token_budget("abc", 0), "...");
  EXPECT_EQ(truncate_to_token_budget("abc\u00e9\u00e9", 1), "abc...") << "no half character";
  EXPECT_EQ(cut_with_ellipsis("\u20ac\u20ac", 4), "\u20ac...");

  // Apostrophes, hyphens and colons separate words. Letters and digits are judged by Unicode, so
  // Arabic digits and the Roman numeral sign belong to words.
  EXPECT_EQ(alphanumeric_words("Budget's Q3-plan: caf\u00e9 \u0663\u0664 \u2166x"),
            (Lines{"Budget", "s", "Q3", "plan", "caf\u00e9", "\u0663\u0664", "\u2166x"}));
}

}  // namespace
}  // namespace kestry::ai
