// Toval's edit engine: the variant from the regeneration count, the cursor blocks' trigger
// order, list detection, the topic classifier's order, and each operation's list and plain
// forms on the selections that show their limits.
#include "ai/edit_engine.h"

#include <gtest/gtest.h>

#include <string>

namespace kestry::ai {
namespace {

// Builds a job that carries just the fields the tests vary and runs it through
// transform_selection. The variant travels as the regeneration count, and 0 to 3 come out as
// themselves, so a row can name its variant directly. A selection of nullopt stands for a bare
// cursor.
std::string edit(const std::string& prompt, std::optional<std::string> selection, int variant,
                 std::optional<std::string> title = std::nullopt) {
  GenerationJob job;
  job.payload.selected_text = std::move(selection);
  job.payload.regeneration_count = static_cast<std::uint64_t>(variant);
  job.payload.title = std::move(title);
  return transform_selection(prompt, job);
}

// A given count picks the variant by its remainder after division by 4: 5 gives 1, 7 gives 3, and
// 4 and 8 both wrap to 0.
TEST(EditEngine, VariantFromTheRegenerationCount) {
  const struct {
    std::uint64_t count;
    int variant;
  } cases[] = {{0, 0}, {4, 0}, {8, 0}, {1, 1}, {5, 1}, {2, 2}, {7, 3}};
  for (const auto& c : cases) {
    AiPayload p;
    p.regeneration_count = c.count;
    EXPECT_EQ(edit_variant(p), c.variant) << c.count;
  }
  AiPayload none;
  // Without a count no particular variant is promised, only one in the range 0 to 3, so the call
  // is repeated and just the bounds are checked.
  for (int i = 0; i < 50; ++i) {
    const int v = edit_variant(none);
    EXPECT_TRUE(v >= 0 && v <= 3);
  }
}

TEST(EditEngine, CursorBlocks) {
  // Prompts that match more than one trigger pin the order. "write a warning about the intro"
  // gives a callout, while "write the intro" further down gives a heading, so the warning is
  // tested first. "add a task card" and "add a task" differ even at variant 2, where both yield a
  // card block but with different contents. The padded "Outline" prompt shows that blanks are
  // trimmed before the prompt goes into the heading.
  const struct {
    const char* prompt;
    int variant;
    std::string output;
  } cases[] = {
      {"add a task card", 2,
       ":::task-card[Architecture Audit Review]{priority=\"Urgent\" due=\"2026-11-04\" "
       "description=\"Complete review of offline database schema and verification pipeline\"}\n"},
      {"add a task", 0,
       "::task[Review Workspace Deliverables]{priority=\"High\" due=\"2026-11-03\" status=\"To "
       "Do\"}"},
      {"add a task", 2,
       ":::task-card[Benchmark Local Persistence]{priority=\"Medium\" due=\"2026-11-05\" "
       "description=\"Execute performance benchmarks on SQLite FTS5 index\"}\n"},
      {"schedule an event card", 1,
       ":::event-card[Sprint Planning]{date=\"2026-11-04\" start=\"14:00\" description=\"Bi-weekly "
       "planning session for upcoming milestone\"}\n"},
      {"a calendar entry", 1,
       "::event[Engineering Sync]{date=\"2026-11-03\" start=\"15:00\" end=\"15:30\"}"},
      {"write a warning about the intro", 0,
       "> [!NOTE]\n> All workspace state is persisted strictly in local SQLite with zero outbound "
       "telemetry.\n"},
      {"write a warning about the intro", 3,
       "> [!TIP]\n> Use `Ctrl+K` at any point in the editor to summon Toval for contextual "
       "co-writing.\n"},
      {"  Outline the migration  ", 2,
       "### Strategic Analysis: Outline the migration\n\nThis analysis weighs the options, the "
       "risks and the expected impact, and recommends the path with the clearest return for the "
       "effort."},
      {"a title for it", 3, "### Implementation Notes — a title for it"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit(c.prompt, std::nullopt, c.variant), c.output) << c.prompt << " " << c.variant;
  }
  // rfind with start position 0 can match only at the very beginning, so it serves as a
  // starts-with test and leaves the body text free to change. The selection of three blanks takes
  // the same path as no selection at all, and the page title ends up in the heading.
  EXPECT_EQ(edit("write the intro", "   ", 0, "Atlas").rfind("### Overview: Atlas\n\n", 0), 0u);
  // A blank title is not printed as it is: the heading falls back to "Workspace".
  EXPECT_EQ(
      edit("write the intro", std::nullopt, 3, " ").rfind("### Project Brief — Workspace\n\n", 0),
      0u);
  EXPECT_EQ(edit("next steps", std::nullopt, 1).rfind("### Action Items\n\n1. ", 0), 0u);
  // The variant chooses the language of the code block as well as its text: 1 is Rust and 3 is
  // SQL.
  EXPECT_EQ(edit("a function", std::nullopt, 1).rfind("```rust\n// Native Local Dispatch\n", 0),
            0u);
  EXPECT_EQ(
      edit("a function", std::nullopt, 3).rfind("```sql\n-- Kestry SQLite Document Index\n", 0),
      0u);
  // A prompt that hits no trigger becomes the heading itself, and the page title moves into the
  // sentence below it.
  EXPECT_EQ(edit("anything", std::nullopt, 0, "Atlas"),
            "### anything\n\nComprehensive framework developed for Atlas: the goals, the "
            "constraints and the steps that turn this topic into verified results.");
}

TEST(EditEngine, ListDetectionAndTopics) {
  // A marker counts only with a blank after it, which is why "-x" and "1.5 mm" are not lists,
  // while a checkbox with no text behind it is one. Two plain lines make a list without any
  // marker; a single plain line does not.
  const struct {
    std::vector<std::string> lines;
    bool list;
  } lists[] = {
      {{"plain text"}, false}, {{"- [ ]"}, true},   {{"-x"}, false}, {{"- [ ] a"}, true},
      {{"[x]"}, true},         {{"* [x] a"}, true}, {{"+ a"}, true}, {{"1. one"}, true},
      {{"1.5 mm"}, false},     {{"a", "b"}, true},
  };
  for (const auto& c : lists) EXPECT_EQ(is_list_like(c.lines), c.list) << c.lines[0];
  // Items with words that suggest several topics fix the order of the tests: "ship build" has to
  // stay design although "deploy" is release. An item such as "call mom" ends at general.
  const struct {
    const char* item;
    const char* topic;
  } topics[] = {
      {"ship build", "design"}, {"improve onboarding", "review"}, {"update docs", "docs"},
      {"load test", "testing"}, {"sqlite vacuum", "database"},    {"weekly standup", "meeting"},
      {"deploy", "release"},    {"investigate", "research"},      {"call mom", "general"},
  };
  for (const auto& c : topics) EXPECT_EQ(classify_line_topic(c.item), c.topic) << c.item;
}

TEST(EditEngine, Operations) {
  // In the summary rows 2 of 3 tasks count as complete, because the unchecked "c merged" is taken
  // as done by its wording; 2 * 100 / 3 is cut to 66, not rounded to 67. The list form of expand
  // looks up each line's topic and rewrites "[X]" as "[x]", and two plain lines come back as
  // bullets.
  const struct {
    const char* prompt;
    const char* selection;
    // The variant also sets how hard a text is cut. Shortening nine words at variant 1 leaves
    // eight and restores the full stop, and variant 2 leaves all nine. The checkbox line at
    // variant 0 keeps five words, its marker not counted.
    int variant;
    // "Short. Tiny." has no sentence long enough to stand alone, so the bullet forms keep the
    // whole text as one point. "fix the formal tone" is handled as a fix, so that test precedes
    // the tone change. "replace with" is matched in lower case only: with a capital R the whole
    // prompt becomes the output.
    std::string output;
  } cases[] = {
      {"expand", "- [X] Ship build", 0,
       "- [x] Ship build: Refine responsive viewport geometry, polish hover micro-interactions, "
       "and ensure WCAG contrast compliance."},
      {"expand", "Improve onboarding\nUpdate docs", 2,
       "- Improve onboarding: Conduct peer architecture review, verify lock contention, and "
       "approve against project standards.\n- Update docs: Refine public-facing API references, "
       "author troubleshooting playbooks, and verify terminology consistency."},
      {"expand", "Improve onboarding", 1,
       "Improve onboarding\n\nIn practice, each step should be validated against explicit "
       "acceptance criteria before the next begins. That keeps progress measurable and reviews "
       "short."},
      {"summarize", "- [x] a\n- [ ] b\n- [ ] c merged", 3,
       "**Action Overview:** 3 tasks in scope (66% complete). Prioritizing high-impact pending "
       "deliverables for the current session."},
      {"summarize", "- [x] a\n- [ ] b\n- [ ] c merged", 1,
       "**Status Brief:**\n- Completed Items: 2/3\n- Active Work Items: 1\n- Next Milestone: "
       "Resolve open dependencies and complete pending deliverables."},
      {"tldr", "- alpha\n- beta", 0,
       "**Key Takeaways:**\n- - alpha\n- - beta\n- Strategic Alignment: Prioritized across active "
       "project milestones."},
      {"summary", "- alpha\n- beta", 3,
       "**Digest:** 2 key points synthesized for immediate operational decision-making."},
      {"summarize", "The plan works. It is late.", 0, "**Executive Summary:** The plan works."},
      {"shorten", "one two three four five six seven eight nine.", 1,
       "one two three four five six seven eight."},
      {"shorten", "one two three four five six seven eight nine.", 2,
       "one two three four five six seven eight nine."},
      {"be concise", "- [ ] one two three four five six", 0, "- [ ] one two three four five"},
      {"make bullets", "Short. Tiny.", 0, "- **Core Point:** Short. Tiny."},
      {"make bullets", "Short. Tiny.", 2, "1. Short. Tiny."},
      {"make this a bullet list", "The first long sentence. The second long one", 0,
       "- **Primary Objective:** The first long sentence.\n- **Key Requirement:** The second "
       "long one."},
      {"list", "- [ ] a\n* b\nc", 2, "1. a\n2. b\n3. c"},
      {"fix", "task one\n* task two", 0, "- task one\n* task two"},
      {"fix the formal tone", "hello   world...", 0, "hello   world."},
      {"proofread", "hello   world", 1, "hello world"},
      {"polish", "hello...", 3, "hello..."},
      {"make it formal", "We ship", 1,
       "Refined specification: We ship. All procedures are structured to comply with core "
       "quality benchmarks."},
      {"friendly please", "We ship", 2,
       "Basically, We ship. Clean, simple, and ready when you are!"},
      {"replace with Hello", "old", 0, "Hello"},
      {"Replace with Hello", "old", 0, "Replace with Hello"},
      {"replace by  Bye ", "old", 0, "Bye"},
      {"do something", "We ship", 3, "We ship: Formatted for immediate execution."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit(c.prompt, c.selection, c.variant), c.output) << c.prompt << " / " << c.selection;
  }
  // At variant 0 expanding prose names the page title in its added sentence. "Untitled" does not
  // count as a title, so the sentence without a name is used instead.
  EXPECT_EQ(edit("expand", "Idea", 0, "Atlas").rfind("Idea\n\nWithin the scope of Atlas,", 0), 0u);
  EXPECT_EQ(
      edit("expand", "Idea", 0, "Untitled").rfind("Idea\n\nTo operationalize this effectively,", 0),
      0u);
}

}  // namespace
}  // namespace kestry::ai
