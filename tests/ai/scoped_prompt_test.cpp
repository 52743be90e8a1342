// Oskel's scoped prompt and context report: the budgets, golden prompts written out from the
// templates, the Tier 2 gate, the mention cut and the node id of the banner.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/context_inspector.h"
#include "ai/context_texts.h"
#include "ai/scoped_prompt.h"
#include "common/json_record.h"
#include "db/query.h"
#include "db/workspace_db.h"
#include "support/temp_dir.h"

namespace kestry::ai {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

const Now kNow{Instant(date::sys_days(date::year(2025) / 3 / 3) + hours(12)), date::locate_zone("Etc/UTC")};
// Has to agree with `kNow`, since chat() puts it in each expected prompt.
const std::string kTimeLine = "Current Local Time: 2025-03-03 12:00 (Monday, UTC+00:00)";

AiPayload request(const std::string& text) {
  auto value = json::parse_strict(text);
  EXPECT_TRUE(value) << value.message();
  auto read = read_ai_payload(value ? *value : Json::object());
  EXPECT_TRUE(read) << read.message();
  return read ? *read : AiPayload{};
}

std::string chat(const std::string& scope, const std::string& context, const std::string& prompt) {
  // The frame is written out here and just the system text is taken from the code, so a change to
  // the turns or their headings shows up as a difference.
  return "<start_of_turn>system\n" + std::string(texts::kSystemPrompt) +
         "\n<end_of_turn>\n<start_of_turn>user\n" + kTimeLine + "\nScope: " + scope +
         "\nContext:\n" + context + "\n\nPrompt: " + prompt +
         "\n<end_of_turn>\n<start_of_turn>model\n";
}

Lines labels(const std::vector<ContextSectionReport>& reports) {
  Lines out;
  for (const auto& r : reports) out.push_back(r.label);
  return out;
}

TEST(ScopedPrompt, TheContextBudget) {
  // The budget is the window less 896 tokens, at most 3,200: 2,048 gives 1,152 and 4,096 gives
  // 3,200. A window below 896 gives 0, where a plain unsigned subtraction would wrap round to a
  // huge number.
  const struct {
    std::uint64_t window, budget;
  } cases[] = {{0, 0}, {896, 0}, {897, 1}, {2048, 1152}, {3072, 2176}, {4096, 3200}, {100000, 3200}};
  for (const auto& c : cases) EXPECT_EQ(context_budget(c.window), c.budget) << c.window;
}

TEST(ContextInspector, AFollowMePayloadWithoutAWorkspace) {
  const auto r = build_context_inspector_report(std::nullopt, request(R"({
      "prompt": " what next? ", "scopeLabel": "Mine",
      "contextPayload": {"scopeMode": "follow_me", "scopeLabel": "Plan",
        "activePage": {"id": "p", "title": "Plan", "content": "Body text"},
        "tasks": [{"id": "t", "title": "Ship", "status": "todo", "sourceTitle": "Plan"},
                  {"id": "u", "title": "Test", "status": "done", "priority": "high",
                   "dueDate": "2025-03-04", "sourceTitle": "Plan"}],
        "calendarEvents": [{"id": "e", "title": "Demo", "startTime": "2025-03-04 10:00",
                            "relevanceScore": 0.5, "sourceTitle": "Plan"}],
        "inlineMentionOverrides": []}})"),
                                                4096, kNow);
  const std::string context =
      "### 🎯 ACTIVE SCOPE: Follow Me (\"Plan\")\nOperating bounded strictly within the active page."
      "\n\n### Active Open Page: \"Plan\"\nBody text"
      "\n\n### Page Linked Tasks:\n- [todo] Ship (Priority: normal, Due: No deadline)\n"
      "- [done] Test (Priority: high, Due: 2025-03-04)\n"
      "\n\n### Page Linked Calendar Events:\n- Demo (Start: 2025-03-04 10:00)\n";
  // Two labels are in play: the request's `Mine` fills the Scope line, the payload's `Plan` the
  // banner. The prompt is trimmed, and a task without priority or due date reads `normal` and `No
  // deadline`.
  EXPECT_EQ(r.prompt_text, chat("Mine", context, "what next?"));
  EXPECT_EQ(labels(r.section_reports),
            (Lines{"Scope Grounding Banner", "Active Page Context (Follow Me, Capped 2k tok)",
                   "Page Linked Tasks (Follow Me)", "Page Linked Calendar Events (Follow Me)",
                   "System Prompt & Tool Schemas"}));
  EXPECT_EQ(r.section_reports[0].details, Lines{"Mode: follow_me | Label: \"Plan\""});
  // Token counts fit one token for 3.8 characters, rounded up: the 9 of `Body text` give 2.4, so
  // 3.
  EXPECT_EQ(r.section_reports[1].details, Lines{"↳ \"Plan\" (~3 tokens)"});
  EXPECT_EQ(r.section_reports[2].item_count, 2u);
  EXPECT_EQ(r.raw_context_bytes, context.size());
  EXPECT_EQ(r.context_bytes, context.size());
  EXPECT_EQ(r.context_token_limit, 3200u);
  EXPECT_EQ(r.prompt_bytes, r.prompt_text.size());

  // A window of 2,048 tokens cuts the joined context at 4,608 bytes (1,152 tokens).
  const auto cut = build_context_inspector_report(std::nullopt, request(R"({"contextPayload": {
      "scopeMode": "follow_me", "scopeLabel": "L",
      "activePage": {"id": "p", "title": "P", "content": ")" + std::string(10000, 'c') + R"("}}})"),
                                                  2048, kNow);
  EXPECT_EQ(cut.context_token_limit, 1152u);
  EXPECT_GT(cut.raw_context_bytes, 8000u) << "the page itself is cut to 2,000 tokens first";
  // The cut keeps 1,152 × 4 = 4,608 bytes and adds the three dots, so the result may pass the
  // limit by 3.
  EXPECT_EQ(cut.context_bytes, 4611u);
  EXPECT_NE(cut.prompt_text.find(std::string(100, 'c') + "...\n\nPrompt: "), std::string::npos);
}

// A Workspace payload whose banner and Tier 1 sections use `used` tokens of a 4096 window's
// 3200: the active page (named by a mention, so not cut) is sized to get there.
AiPayload workspace_payload(std::size_t page_bytes) {
  // Tier 1 is the page plus 8 messages of 400 bytes. The Tier 2 lists have one entry each, so
  // whether a section appears depends on the budget left, not on a lack of entries.
  Json history = Json::array();
  for (int i = 0; i < 8; ++i) history.push_back({{"sender", "user"}, {"text", std::string(400, 'm')}});
  Json payload = {
      {"prompt", "hello"},
      {"contextPayload",
       {{"scopeMode", "workspace"},
        {"scopeLabel", "All"},
        {"activePage", {{"id", "p"}, {"title", "P"}, {"content", std::string(page_bytes, 'a')}}},
        {"conversationHistory", history},
        {"recentPages", Json::array({{{"id", "r"}, {"title", "R"}, {"excerpt", "x"}}})},
        {"tasks", Json::array({{{"id", "t"}, {"title", "T"}, {"status", "todo"}, {"sourceTitle", "S"}}})},
        {"calendarEvents", Json::array({{{"id", "e"}, {"title", "E"}, {"startTime", "s"},
                                          {"relevanceScore", 1.5}, {"sourceTitle", "S"}}})},
        {"inlineMentionOverrides", Json::array({"p"})}}}};
  auto read = read_ai_payload(payload);
  EXPECT_TRUE(read) << read.message();
  return *read;
}

TEST(ContextInspector, TierTwoIsGatedByWhatTierOneLeaves) {
  // 7,913 bytes bring banner and Tier 1 to 3,000 tokens (200 left); 8,141 to 3,060 (140 left).
  const auto left_200 = build_context_inspector_report(std::nullopt, workspace_payload(7913), 4096, kNow);
  std::uint64_t used = 0;
  for (std::size_t i = 0; i < 3; ++i) used += left_200.section_reports[i].token_count;
  // At 3.8 characters a token the banner takes 38, the page 2,091 and the history 871. A change to
  // the wording of the banner or headings moves this sum, and the page sizes must then be worked
  // out again.
  ASSERT_EQ(used, 3000u);
  // With 200 tokens left the recent pages are passed over but tasks and events still go in; the
  // sections have separate thresholds.
  EXPECT_EQ(labels(left_200.section_reports),
            (Lines{"Scope Grounding Banner", "[Tier 1] Active Page Content",
                   "[Tier 1] Conversation History", "[Tier 2] Top-20 Priority Tasks",
                   "[Tier 2] Calendar Events (Asymmetric Decay)", "System Prompt & Tool Schemas"}));
  const std::string tail =
      "\n\n### [Tier 2] Top Global Priority Tasks:\n- [todo] T (Prio: normal, Due: No deadline, Origin: S)\n"
      "\n\n### [Tier 2] Calendar & Milestones (Asymmetric Decay Ranked):\n"
      "- E (Date: s, Origin: S, Score: 1.50)\n";
  const std::string banner_and_page =
      "### 🎯 ACTIVE SCOPE: Workspace (Global Deep Scan)\nOperating with broad workspace awareness, "
      "cross-project scheduling, and global task tracking.\n\n### [Tier 1] Active Page: \"P\"\n" +
      std::string(7913, 'a');
  std::string history = "\n\n### [Tier 1] Conversation History:\n";
  for (int i = 0; i < 8; ++i) history += "- user: " + std::string(400, 'm') + "\n";
  const std::string context = banner_and_page + history + tail;
  ASSERT_EQ(left_200.raw_context_bytes, context.size());
  // No label came with the request itself, so the Scope line reads `Entire Workspace`; the
  // payload's `All` is not used there.
  EXPECT_EQ(left_200.prompt_text, chat("Entire Workspace", context, "hello"));
  EXPECT_EQ(left_200.context_bytes, context.size()) << "shorter than 12,800 bytes: not cut";

  const auto left_140 = build_context_inspector_report(std::nullopt, workspace_payload(8141), 4096, kNow);
  // At 140 left the tasks drop out too, and the events move up to index 3.
  EXPECT_EQ(labels(left_140.section_reports)[3], "[Tier 2] Calendar Events (Asymmetric Decay)");

  const auto no_budget = build_context_inspector_report(std::nullopt, workspace_payload(10), 896, kNow);
  // Banner, page, history and system prompt are reported even at a budget of 0.
  EXPECT_EQ(no_budget.section_reports.size(), 4u) << "no Tier 2 section at a budget of 0";
  const auto room = build_context_inspector_report(std::nullopt, workspace_payload(10), 4096, kNow);
  // A 10-byte page leaves some 2,280 tokens, enough for the recent pages, which stand ahead of the
  // other Tier 2 sections.
  EXPECT_EQ(labels(room.section_reports)[3], "[Tier 2] Recent Pages (Top-5)");
}

TEST(ContextInspector, APayloadlessRequestAndItsNodeId) {
  const auto r = build_context_inspector_report(
      std::nullopt, request(R"({"prompt": "  hi  ", "title": "Doc", "pageContext": "Text", "scopeNodeId": "abc"})"),
      2048, kNow);
  const std::string context =
      "### 🎯 ACTIVE SCOPE: \"Entire Workspace\"\nOperating bounded strictly within this scope."
      "\n\n### Active Open Note: \"Doc\"\nText";
  EXPECT_EQ(r.prompt_text, chat("Entire Workspace", context, "hi"));
  EXPECT_EQ(r.section_reports[0].details, Lines{"Scope: \"Entire Workspace\" | Node ID: Some(\"abc\")"});
  EXPECT_EQ(r.section_reports[1].details, Lines{"↳ Title: \"Doc\" (~9 tok)"});
  EXPECT_EQ(r.scope_node_id, "abc");
  EXPECT_EQ(r.context_token_limit, 1152u);

  const auto bare = build_context_inspector_report(std::nullopt, request("{}"), 2048, kNow);
  EXPECT_EQ(bare.section_reports[0].details, Lines{"Scope: \"Entire Workspace\" | Node ID: None"});
  // An empty request has no note section; the title `Active Note` is a default for the report.
  EXPECT_EQ(labels(bare.section_reports), (Lines{"Scope Grounding Banner", "System Prompt & Tool Schemas"}));
  EXPECT_EQ(bare.title, "Active Note");
}

TEST(ContextInspector, TheSystemPromptListsTheFourteenTools) {
  const std::string prompt(texts::kSystemPrompt);
  std::size_t tools = 0;
  // Counts lines that start with `- `, so any other bullet added to the prompt would count as a
  // tool. The search goes on from `at + 1`, since from `at` it would find the same line for ever.
  for (std::size_t at = prompt.find("\n- "); at != std::string::npos; at = prompt.find("\n- ", at + 1)) ++tools;
  EXPECT_EQ(tools, 14u);
  EXPECT_NE(prompt.find("\n- query_deadlines: { \"days_ahead\": 14, \"status\": \"pending\" }\n"), std::string::npos);
  EXPECT_TRUE(prompt.ends_with("\n\nWhen writing or answering questions, be helpful, precise, and articulate."));
}

class InspectedWorkspace : public testing::Test {
 protected:
  void SetUp() override {
    // The workspace needs its `.kestry` directory before its database is opened. If an ASSERT
    // fails here, GoogleTest skips the test body.
    std::filesystem::create_directories(dir_.path() / ".kestry");
    auto conn = db::open_workspace_db(dir_.path().string());
    ASSERT_TRUE(conn) << conn.message();
    // 5,001 bytes: byte 3,500 falls inside a two-byte character.
    std::string big = "a";
    // Each character takes two bytes, so after the leading `a` they begin at odd offsets, 1, 3, 5
    // and so on; 3,500 is even and falls in the middle of one.
    for (int i = 0; i < 2500; ++i) big += "\u00e9";
    auto stmt = conn->prepare("INSERT INTO pages (id, title, content) VALUES ('Big', 'Big', ?1)");
    ASSERT_TRUE(stmt);
    ASSERT_TRUE(stmt->bind({big}));
    ASSERT_TRUE(stmt->step());
  }
  test::TempDir dir_{"kestry-inspect"};
};

TEST_F(InspectedWorkspace, AMentionedPageIsCutAt3500Bytes) {
  const auto r = build_context_inspector_report(
      dir_.path().string(), request(R"({"prompt": "x", "mentionedPages": ["Big", "Nowhere", "Ghost"]})"),
      100000, kNow);
  std::string cut = "a";
  // 1 + 2 × 1,749 = 3,499: the cut steps back one byte rather than leave half a character, which
  // would make the prompt invalid UTF-8.
  for (int i = 0; i < 1749; ++i) cut += "\u00e9";
  const std::string section =
      "### ⭐ HIGH-PRIORITY REFERENCED PAGE: @Big (Big)\n[Full Page Content from SQLite]:\n" + cut + "...";
  // A window of 100,000 still gives a budget of 3,200 tokens, 12,800 bytes, so the cut to the
  // whole context leaves this section intact. The blank lines show that it is set apart from its
  // neighbours.
  EXPECT_NE(r.prompt_text.find("\n\n" + section + "\n\n"), std::string::npos);
  const auto labels_of = labels(r.section_reports);
  ASSERT_EQ(labels_of.front(), "Kestry SQLite Context & Urgency Engine");
  const auto it = std::find(labels_of.begin(), labels_of.end(), "Priority @Page Mentions (SQLite)");
  ASSERT_NE(it, labels_of.end());
  const auto& mentions = r.section_reports[it - labels_of.begin()];
  // Pages found are counted, but `details` has a line for each of the three mentions. `char_count`
  // equals size(), so it is in bytes and an accented letter counts twice.
  EXPECT_EQ(mentions.item_count, 1u);
  EXPECT_EQ(mentions.char_count, section.size());
  EXPECT_EQ(mentions.details.size(), 3u);
  EXPECT_EQ(mentions.details[1], "↳ @\"Nowhere\" (Not found in SQLite)");

  const auto none = build_context_inspector_report(
      dir_.path().string(), request(R"({"mentionedPages": ["Nowhere", "Ghost", "Zilch"]})"), 100000, kNow);
  // When no mention is found the section goes altogether, along with its lines about the missing
  // pages.
  const auto none_labels = labels(none.section_reports);
  EXPECT_EQ(std::find(none_labels.begin(), none_labels.end(), "Priority @Page Mentions (SQLite)"),
            none_labels.end());
}

}  // namespace
}  // namespace kestry::ai
