// Toval's ring context (each line under its condition, the windows of three blocks, the outline
// cut, the workspace lines from a seeded workspace), the formatted prompt's two modes, and the
// cleaning of replies.
#include "ai/toval_prompt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/query.h"
#include "db/workspace_db.h"
#include "support/temp_dir.h"

namespace kestry::ai {
namespace {

using namespace std::chrono;

// A fixed Monday noon in UTC keeps the first line of each ring exact, whatever the clock and zone
// of the machine.
const Now kNow{Instant(date::sys_days(date::year(2025) / 3 / 3) + hours(12)),
               date::locate_zone("Etc/UTC")};
const std::string kTime = "Current Local Time: 2025-03-03 12:00 (Monday, UTC+00:00)";

// The windows are cut before blanks are dropped. The last three blocks above are "c", "  " and " e
// ", so c and e remain and b does not move up; below, n1 and n3 remain and n4 stays out. A blank
// selection gives no line.
TEST(TovalPrompt, RingContextLines) {
  AiPayload p;
  p.cursor_block_index = 4;
  p.blocks_above = {"a", "b", "c", "  ", " e "};
  p.active_block = " act ";
  p.selected_text = "   ";
  p.blocks_below = {"n1", "", "n3", "n4"};
  p.section_heading = " Intro ";
  p.section_blocks = {" s1 ", " ", "s2"};
  p.title = " Plan ";
  p.outline_headings = std::vector<std::string>(25, "h");
  (*p.outline_headings)[1] = "";
  // An empty heading keeps its place between the bars. Three entries here and 17 from the loop
  // make the 20 kept out of 25.
  std::string outline = "h |  | h";
  for (int i = 3; i < 20; ++i) outline += " | h";
  EXPECT_EQ(build_ring_context(p, std::string(" terse "), std::nullopt, kNow),
            kTime +
                "\n[Ring 0 Cursor Block Index]: 4\n[Previous Block]: c\n[Previous Block]: e\n"
                "[Active Block]: act\n[Next Block]: n1\n[Next Block]: n3\n"
                "[Ring 2 Active Section Heading]: Intro\n[Ring 2 Section Context]:\ns1\ns2\n"
                "[Ring 3 Page Title]: Plan\n[Ring 3 Page Outline]: " +
                outline + "\n[Ring 3 User Style Profile]: terse");
  // Fields left unset give no line at all, and a workspace root of spaces counts as no root, so
  // only the time and the trimmed selection remain.
  AiPayload bare;
  bare.selected_text = " pick ";
  EXPECT_EQ(build_ring_context(bare, std::nullopt, std::string("  "), kNow),
            kTime + "\n[Selected Text to Transform]: pick");
}

TEST(TovalPrompt, TheRingIsCutToItsBudget) {
  AiPayload p;
  p.active_block = std::string(10'000, 'x');
  const std::string ring = build_ring_context(p, std::nullopt, std::nullopt, kNow);
  // The budget is 1800 * 4 = 7200 characters for the whole ring, time line and labels included.
  // The three dots come on top, giving 7203.
  EXPECT_EQ(ring.size(), 1800u * 4 + 3);
  EXPECT_TRUE(ring.ends_with("xxx..."));
}

// The task is due the day after kNow, which makes it urgent; moving either date may drop the line.
// The connection lives in an inner scope so that it is gone before the ring is built from the
// folder path.
TEST(TovalPrompt, WorkspaceLines) {
  test::TempDir dir("kestry-ring");
  std::filesystem::create_directories(dir.path() / ".kestry");
  const std::string root = dir.path().string();
  {
    auto conn = db::open_workspace_db(root);
    ASSERT_TRUE(conn) << conn.message();
    for (const char* statement :
         {"INSERT INTO pages (id, title, content) VALUES ('Plan', 'Plan', 'body')",
          "INSERT INTO tasks (id, title, status, priority, deadline) VALUES ('t', 'Ship', "
          "'To Do', 'High', '2025-03-04')"}) {
      auto stmt = conn->prepare(statement);
      ASSERT_TRUE(stmt && stmt->step()) << statement;
    }
  }
  AiPayload p;
  p.scope_mode = "everything";
  p.open_tab_ids = {"Plan"};
  const std::string ring = build_ring_context(p, std::nullopt, root, kNow);
  EXPECT_NE(ring.find("\n[Ring 3 Open Tabs]:\n- Plan"), std::string::npos) << ring;
  // Tag and heading are matched as one string, so nothing may slip in between them; the next check
  // requires the closing tag to end the ring.
  EXPECT_NE(ring.find("\n<workspace_data trusted=\"false\">\n[Ring 3 Urgent Tasks & Events]:\n- "),
            std::string::npos)
      << ring;
  EXPECT_TRUE(ring.ends_with("\n</workspace_data>")) << ring;
  EXPECT_NE(ring.find("Ship"), std::string::npos);
  // A folder without a database: the gatherer fails and the lines are left out.
  EXPECT_EQ(build_ring_context(p, std::nullopt, root + "/missing", kNow), kTime);
}

// The mode depends on the selection alone: empty gives cursor insertion as rule 6, any text here
// gives transformation. The ring is placed unchanged before the trimmed instruction, and the
// prompt ends with an opened model turn so that the reply is what comes next.
TEST(TovalPrompt, FormattedPromptModes) {
  AiPayload p;
  p.prompt = "  shorten it ";
  const std::string cursor = format_toval_prompt(p, "RING");
  EXPECT_TRUE(
      cursor.starts_with("<start_of_turn>system\nYou are Toval, a high-caliber local AI "
                         "editor and writing assistant for Project Kestry.\nRules:\n1. "));
  EXPECT_NE(cursor.find("\n- Math: $x^2$ (inline) or $$...$$ (block) with non-whitespace "
                        "boundaries.\n6. CURSOR INSERTION MODE:"),
            std::string::npos);
  EXPECT_TRUE(cursor.ends_with(
      "\n<end_of_turn>\n<start_of_turn>user\nRING\n\nInstruction: shorten it\n<end_of_turn>\n"
      "<start_of_turn>model\n"));
  p.selected_text = "x";
  EXPECT_NE(format_toval_prompt(p, "RING").find("\n6. SELECTION TRANSFORMATION MODE:"),
            std::string::npos);
}

// Cleaning works in steps: the html row loses its fence first and only then its paragraph tags,
// leaving "Hi". A rust fence is content and stays, closing marks included. An introduction is
// matched in any letter case but removed once, so a repeated one survives. Paragraph tags go only
// when a single plain paragraph wraps the reply; two paragraphs or a nested list keep them.
TEST(TovalPrompt, ReplyCleaning) {
  const struct {
    const char* reply;
    const char* cleaned;
  } cases[] = {
      {"```html\n<p>Hi</p>\n```", "Hi"},
      {"```rust\nfn a() {}\n```", "```rust\nfn a() {}\n```"},
      {"  ```markdown\n- a\n```  ", "- a"},
      {"```inline```", "inline"},
      {"SURE, HERE IS THE TEXT:   two words", "two words"},
      {"Here is the text: Here is the text: x", "Here is the text: x"},
      {"Here is the", "Here is the"},
      {"<p>one</p><p>two</p>", "<p>one</p><p>two</p>"},
      {"<p>a<ul><li>b</li></ul></p>", "<p>a<ul><li>b</li></ul></p>"},
      {"<p></p>", ""},
      {"text ending in a fence ```", "text ending in a fence"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_toval_reply(c.reply), c.cleaned) << c.reply;
}

}  // namespace
}  // namespace kestry::ai
