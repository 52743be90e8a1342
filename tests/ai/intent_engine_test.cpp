// Oskel's intent engine: which intent each request reaches (the phrase order, the exact-case
// stripping, matches inside words), the replies' bytes for ordinary values, tool blocks that
// stay JSON whatever a title holds, markup escaped in html_content, the welcome data, and the
// deadline and search intents on a seeded workspace.
#include "ai/intent_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ai/intent_matchers.h"
#include "common/json.h"
#include "db/page_fts.h"
#include "db/query.h"
#include "db/workspace_db.h"
#include "support/workspace_db_test.h"

namespace kestry::ai {
namespace {

using namespace std::chrono;

// Monday 3 March 2025, 12:00 UTC.
const Now kNow{Instant(date::sys_days(date::year(2025) / 3 / 3) + hours(12)),
               date::locate_zone("Etc/UTC")};

// Runs one request at the fixed time kNow. Without a workspace there is no database behind the
// reply, which is how the table tests run; the workspace tests pass their root. The prompt goes in
// as its own argument, not through the job's payload.
std::string compose(const std::string& prompt, AiPayload payload = {},
                    const std::optional<std::string>& workspace = std::nullopt) {
  GenerationJob job;
  job.payload = std::move(payload);
  return compose_assistant_reply(prompt, workspace, job, kNow);
}

// A payload with just a title, which stands for the open page; other fields keep their defaults.
AiPayload titled(std::string title) {
  AiPayload p;
  p.title = std::move(title);
  return p;
}

// A payload with just mentioned pages. They take precedence over an @ name in the prompt when the
// target page is chosen.
AiPayload mentioning(std::vector<std::string> pages) {
  AiPayload p;
  p.mentioned_pages = std::move(pages);
  return p;
}

// Adds the fence and the outer braces only. The body has to bring its own indentation and inner
// line breaks, since the replies are compared byte for byte.
std::string block(const std::string& body) { return "```json\n{\n" + body + "\n}\n```"; }

// The object of the reply's tool block, or null when it has none.
Json tool_object(const std::string& reply) {
  const auto open = reply.find("```json\n");
  if (open == std::string::npos) return nullptr;
  // Searched from the end, so backticks inside a title cannot be taken for the closing fence.
  const auto close = reply.rfind("```");
  EXPECT_EQ(close + 3, reply.size()) << "the block ends the reply";
  // The 8 is the length of the opening fence with its line break. Text that fails to parse is
  // reported here and comes back as null, which then stops the caller at its is_object check.
  auto value = parse_json(reply.substr(open + 8, close - open - 8));
  EXPECT_TRUE(value) << reply;
  return value ? *value : Json(nullptr);
}

// The reply when no intent matches. Several prompts below expect it although they come close to a
// phrase: "research notes" contains "search", and "add this to" differs from "add it to" by one
// word.
const std::string kDefaultCard =
    "### 🧠 Oskel\n\nOperating strictly within scope **Entire Workspace**:\n\n- Verified local "
    "knowledge context from SQLite and active notes.\n- Ready to write content, draft documents, "
    "generate tasks, track projects, or review deadlines.";

// Whole replies are compared here, so wording, blank lines and key order are all fixed. The
// prompts also pin which intent wins: "schedule a meeting" gives the deadline list rather than an
// event, and "delegate the welcome message this morning" gives the welcome data rather than a
// delegation. The greeting in that data follows the prompt's words, not the clock: kNow is noon,
// yet "this morning" gives "Good morning."
TEST(IntentEngine, ExactReplies) {
  const struct {
    const char* prompt;
    AiPayload payload;
    std::string reply;
  } cases[] = {
      {"create an event tomorrow",
       {},
       "I have drafted a new calendar event **morrow** (Scope: `Entire Workspace`). Tools-created "
       "events default to independent global items with zero page coupling:\n\n" +
           block("  \"tool\": \"create_event\",\n  \"parameters\": {\n    \"title\": \"morrow\",\n"
                 "    \"date\": \"2025-03-03\",\n    \"start_time\": \"10:00\",\n    \"end_time\": "
                 "\"11:00\",\n    \"is_all_day\": false,\n    \"page_id\": null\n  }")},
      {"create a task for Budget review",
       {},
       "I have drafted a new task **Budget review** within scope *Entire Workspace*. Tools-created "
       "tasks exist independently with page_id = NULL:\n\n" +
           block("  \"tool\": \"create_task\",\n  \"parameters\": {\n    \"title\": \"Budget "
                 "review\",\n    \"priority\": \"medium\",\n    \"page_id\": null\n  }")},
      {"delete tag old",
       {},
       "I have prepared a tag management plan within scope `Entire Workspace`:\n\n" +
           block("  \"tool\": \"manage_tags\",\n  \"parameters\": {\n    \"operations\": [\n      "
                 "{\n        \"op\": \"delete\",\n        \"name\": \"project-alpha\",\n        "
                 "\"color\": \"#1B365D\"\n      }\n    ]\n  }")},
      {"add it to @Weekly Review",
       {},
       "I have drafted the content for **Weekly Review**:\n\n### 📝 Notes & Highlights\n\nDrafted "
       "locally within scope **Entire Workspace** based on your workspace context.\n\n" +
           block("  \"tool\": \"update_page_content\",\n  \"parameters\": {\n    \"target_page\": "
                 "\"Weekly Review\",\n    \"mode\": \"append\",\n    \"html_content\": \"<h2>Notes "
                 "&amp; Highlights</h2><p>Drafted locally within scope <strong>Entire "
                 "Workspace</strong> based on your workspace context.</p>\"\n  }")},
      {"schedule a meeting",
       {},
       "### 📅 Upcoming Deadlines & Action Items (Next 14 Days)\n*Scope: `Entire Workspace`*\n\n"
       "No pending deadlines found in your local workspace database."},
      {"edit the intro", {}, kDefaultCard},
      {"research notes", {}, kDefaultCard},
      {"add this to @Weekly Review please", {}, kDefaultCard},
      {"new page: Ideas", {}, kDefaultCard},
      {"summarize @Roadmap",
       {},
       "### 📑 Workspace Intelligence Summary\n\n- **Active Scope**: `Entire Workspace`\n- "
       "**Grounding**: Connected to local SQLite graph CTE and full-text index.\n- **Data "
       "Privacy**: Local-first operation running 100% on device.\n- **Open Document**: `Active "
       "Note`\n\nHow would you like to build upon this content?"},
      {"hello", titled("welcome dashboard"),
       R"({"greeting":"Late night in the workspace.","suggested_pages":[],"suggestion_text":"Everything is saved and secured on your device."})"},
      {"good afternoon",
       [] {
         // The ".md" endings are removed before the names are used: "a.md" and "a" become the same
         // page and appear once, after "b", while ".md" alone leaves an empty name and is dropped.
         auto p = mentioning({"a.md", "b", "a", ".md"});
         // The prompt has no welcome word of its own, so the title must be what leads here, and
         // its capitals must not matter.
         p.title = "WELCOME DASHBOARD";
         return p;
       }(),
       R"({"greeting":"Good afternoon.","suggested_pages":["b","a"],"suggestion_text":"You often review b in the afternoon, or you can continue editing a."})"},
      {"delegate the welcome message this morning", mentioning({"Plan.md"}),
       R"({"greeting":"Good morning.","suggested_pages":["Plan"],"suggestion_text":"You can pick up where you left off in Plan."})"},
  };
  for (const auto& c : cases) EXPECT_EQ(compose(c.prompt, c.payload), c.reply) << c.prompt;
}

// The parameters of the block that ends each reply.
TEST(IntentEngine, ToolParameters) {
  // Matching an intent ignores case, but stripping its phrase from the title does not: "create
  // event for sprint review" leaves "sprint review", whereas "Create event for Sprint Review"
  // stays whole. When nothing is left, a stock title steps in, as for "new task"; an explicitly
  // quoted empty title is kept empty. A priority word such as "urgent" sets the priority and also
  // remains in the title.
  const struct {
    const char* prompt;
    AiPayload payload;
    const char* tool;
    // Lists just the parameters a row cares about. An empty list checks the choice of tool alone.
    Json parameters;
  } cases[] = {
      {"Create event for Sprint Review",
       {},
       "create_event",
       {{"title", "Create event for Sprint Review"}}},
      {"create event for sprint review", {}, "create_event", {{"title", "sprint review"}}},
      {"create event \"\"", {}, "create_event", {{"title", ""}}},
      {"add event", {}, "create_event", {{"title", "Architecture Review Sync"}}},
      {"Please rewrite my note",
       {},
       "delegate_to_toval",
       {{"instruction", "Please rewrite my note"}, {"mode", "page"}}},
      {"delegate to toval: tighten the intro",
       {},
       "delegate_to_toval",
       {{"instruction", "tighten the intro"}}},
      {"create a kanban board for \"Q3\"", {}, "create_task", {{"title", "Q3 Roadmap"}}},
      // Only the listed phrases are stripped: "kanban" alone stays as the board's name.
      {"kanban", titled("Active Note"), "create_task", {{"title", "kanban Roadmap"}}},
      {"create kanban", titled("Active Note"), "create_task", {{"title", "Project Roadmap"}}},
      {"create board for", titled("Launch"), "create_task", {{"title", "Launch Roadmap"}}},
      {"todo: call the bank",
       {},
       "create_task",
       {{"title", "call the bank"}, {"priority", "medium"}}},
      {"TODO: call the bank", {}, "create_task", {{"title", "TODO: call the bank"}}},
      {"add a task to fix the urgent leak",
       {},
       "create_task",
       {{"title", "fix the urgent leak"}, {"priority", "urgent"}}},
      {"new task", {}, "create_task", {{"title", "Review Project Deliverables"}}},
      {"mark task done", {}, "update_task", {{"status", "Done"}, {"priority", "medium"}}},
      {"update task to low priority",
       {},
       "update_task",
       {{"status", "To Do"}, {"priority", "medium"}}},
      {"rename tag x", {}, "manage_tags", {}},
      {"organize notes", {}, "refactor_files_and_folders", {}},
      {"  create a new page called Ideas",
       {},
       "create_new_doc_page",
       {{"title", "create a new page called Ideas"}}},
      {"new doc: \"Ideas\".", {}, "create_new_doc_page", {{"title", "Ideas"}}},
      {"create a page for", {}, "create_new_doc_page", {{"title", "New Document"}}},
      {"create a page", {}, "create_new_doc_page", {{"title", "create a page"}}},
      {"prepend a poem, insert into the log",
       mentioning({"Log"}),
       "update_page_content",
       {{"target_page", "Log"}, {"mode", "prepend"}}},
      {"replace the summary, put it in @Plan",
       {},
       "update_page_content",
       {{"target_page", "Plan"}, {"mode", "replace"}}},
  };
  for (const auto& c : cases) {
    const Json object = tool_object(compose(c.prompt, c.payload));
    ASSERT_TRUE(object.is_object()) << c.prompt;
    EXPECT_EQ(object["tool"], c.tool) << c.prompt;
    // Walks the expected keys, not the reply's, so further parameters in the block do not fail a
    // row.
    for (const auto& [key, value] : c.parameters.items()) {
      EXPECT_EQ(object["parameters"][key], value) << c.prompt << " " << key;
    }
  }
}

TEST(IntentEngine, TitlesThatAreNotPlainTextStayInsideTheirBlock) {
  const struct {
    const char* lead;
    const char* tool;
    const char* key;
    // How many parameters the tool has with an ordinary title; a title that broke out of its
    // string could change the number.
    std::size_t parameters;
  } intents[] = {
      {"create a task for ", "create_task", "title", 3},
      {"create event for ", "create_event", "title", 6},
      {"create a page for ", "create_new_doc_page", "title", 2},
      {"ask toval to ", "delegate_to_toval", "instruction", 2},
  };
  // Each title holds something with a meaning in JSON: quotes, backslashes, a line break, a tab, a
  // final backslash that would swallow the closing quote, and text shaped like a further key. None
  // starts or ends with a quote or a blank, because title extraction trims quotes at the ends and
  // the comparison below would then differ.
  for (const std::string title : {"Q3 \"final\" plan", "C:\\notes\\todo", "two\nlines", "tab\there",
                                  "end\\", "x\", \"page_id\": \"y"}) {
    for (const auto& intent : intents) {
      const std::string prompt = intent.lead + title;
      const Json object = tool_object(compose(prompt));
      ASSERT_TRUE(object.is_object()) << prompt;
      EXPECT_EQ(object["tool"], intent.tool);
      // Pasted in raw, the last title would give create_new_doc_page three parameters instead of
      // two. In create_task, which has a page_id already, the count would stay at 3 and the title
      // check below would catch it.
      EXPECT_EQ(object["parameters"].size(), intent.parameters) << prompt;
      // After parsing, the title must equal the input exactly, so escaping may neither lose nor
      // double a character.
      EXPECT_EQ(object["parameters"][intent.key], title) << prompt;
    }
  }
}

TEST(IntentEngine, MarkupFromTitlesIsEscapedInPageHtml) {
  // Two inputs reach the page's HTML: the title from the prompt and the scope label from the
  // payload. Both carry markup here. The closing quote of "x" is trimmed from the end of the
  // title, while the one before it is inside the title and becomes &quot;.
  const Json page = tool_object(compose("create a page for <b>R&D</b> \"x\"", [] {
    AiPayload p;
    p.scope_label = "<i>Lab</i>";
    return p;
  }()));
  EXPECT_TRUE(page["parameters"]["html_content"].get<std::string>().starts_with(
      "<h1>&lt;b&gt;R&amp;D&lt;/b&gt; &quot;x</h1><p>Document initialized locally in "));
  EXPECT_NE(page["parameters"]["html_content"].get<std::string>().find(
                "<strong>&lt;i&gt;Lab&lt;/i&gt;</strong>"),
            std::string::npos);
  // The append path builds its heading from the prompt's own words, here what follows "add to", so
  // that text needs the same escaping as a new page's title.
  const Json notes = tool_object(compose("add to the page <script>", titled("T")));
  EXPECT_TRUE(notes["parameters"]["html_content"].get<std::string>().starts_with(
      "<h2>the page &lt;script&gt;</h2><p>"));
}

TEST(IntentEngine, PoemsByKeyword) {
  // Keywords are found inside words too: "when" contains "hen", the word that picks the same poem
  // further down. A prompt with no known keyword gets the general verses.
  const struct {
    const char* prompt;
    const char* title;
  } cases[] = {
      {"write a poem about when we met", "The Ballad of the Yard"},
      {"a verse on debugging", "Lines in the Dark"},
      {"a rhyme about rust", "Lines in the Dark"},
      {"a poem", "Verses of Kestry"},
  };
  for (const auto& c : cases) {
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix; the poem's text after the heading is left open.
    EXPECT_EQ(
        compose(c.prompt).rfind(
            std::string("Here is a poem crafted for your workspace:\n\n### ") + c.title + "\n\n",
            0),
        0u)
        << c.prompt;
  }
  const auto yard = canned_poem("hen");
  // Two after the heading, three inside each of three stanzas, two between them.
  EXPECT_EQ(std::count(yard.markdown.begin(), yard.markdown.end(), '\n'), 2 + 9 + 4);
  EXPECT_EQ(yard.html.rfind("<h2>The Ballad of the Yard</h2><p>", 0), 0u);
  // Counting the opening signs covers every tag, 17 in all, so an extra or missing break or
  // paragraph changes the sum.
  EXPECT_EQ(std::count(yard.html.begin(), yard.html.end(), '<'),
            2 + 3 * 2 + 3 * 3);  // h2 pair, three p pairs, three breaks per stanza
  EXPECT_FALSE(yard.markdown.ends_with("\n"));
  EXPECT_FALSE(yard.html.ends_with("\n"));
}

TEST(IntentEngine, TargetsAndTitles) {
  AiPayload none;
  // A colon belongs to the page name, so the text after it is kept; the full stop in the next line
  // ends the name.
  EXPECT_EQ(resolve_target_page("@Plan: review", none), "Plan: review");
  EXPECT_EQ(resolve_target_page("@Plan. Review", none), "Plan");
  // An @ with no name behind it is passed over and the next one is tried; the exclamation mark is
  // not part of the name.
  EXPECT_EQ(resolve_target_page("see @ , and @Ops!", none), "Ops");
  EXPECT_EQ(resolve_target_page("no mention", none), "Active Note");
  // An empty title is used as it is. "Active Note" stands in when the payload has no title set, as
  // in the line above.
  EXPECT_EQ(resolve_target_page("no mention", titled("")), "");
  // A mentioned page wins over the @ name and is trimmed. One made of blanks alone counts as
  // absent, and the prompt decides again.
  EXPECT_EQ(resolve_target_page("@Plan", mentioning({"  Roadmap  "})), "Roadmap");
  EXPECT_EQ(resolve_target_page("@Plan", mentioning({"  "})), "Plan");
  EXPECT_TRUE(match_append_intent("write it to the log"));
  EXPECT_FALSE(match_append_intent("add this to @x"));
  // Both phrases are present, and the append phrase rules out creating a page; otherwise one
  // request could be claimed by two intents.
  EXPECT_FALSE(match_create_page_intent("create a page and add it to @x"));
  EXPECT_TRUE(match_create_page_intent("make a page"));
  // Here the phrase is stripped whatever its case, unlike the event and task titles above, and the
  // quotes and the colon around the name go too.
  EXPECT_EQ(extract_new_page_title("CREATE A NOTE FOR 'Trips':"), "Trips");
  // Nothing but punctuation is left after the phrase, which counts as no title.
  EXPECT_EQ(extract_new_page_title("new page: ..."), "New Document");
}

// The base class supplies sql() to seed the database and root() to pass to compose.
class IntentWorkspace : public test::WorkspaceDbTest {
 protected:
  IntentWorkspace() : WorkspaceDbTest("kestry-intents") {}
};

TEST_F(IntentWorkspace, SevenDeadlinesShowSix) {
  // The dates run from 1 to 7 March, so two tasks are already overdue at kNow and are listed all
  // the same. The built date is valid for one-digit days only, which the bound of 7 respects.
  for (int i = 1; i <= 7; ++i) {
    sql("INSERT INTO tasks (id, title, status, due_date) VALUES (?1, ?2, 'To Do', ?3)",
        {"t" + std::to_string(i), "Task " + std::to_string(i), "2025-03-0" + std::to_string(i)});
  }
  const std::string reply = compose("deadlines this month", {}, root());
  // "this month" widens the window to 30 days; the deadline request without it, in the exact
  // replies, gets 14.
  EXPECT_EQ(reply.rfind("### 📅 Upcoming Deadlines & Action Items (Next 30 Days)\n", 0), 0u);
  // Three line breaks belong to the heading, the scope line and the blank line after it, and each
  // listed task adds one. Six tasks make 9, so a seventh would show here.
  EXPECT_EQ(std::count(reply.begin(), reply.end(), '\n'), 3 + 6);
  // A task that belongs to no page is placed in "Workspace". Task 6 is the last one shown, which
  // makes the cut fall on the latest date.
  EXPECT_NE(reply.find("- **Task 6** (Due: `2025-03-06`) in *Workspace*\n"), std::string::npos);
  EXPECT_EQ(reply.find("Task 7"), std::string::npos);
}

TEST_F(IntentWorkspace, SearchAndRead) {
  // The page row and its entry in the search index are written separately: the row here, the index
  // in the block below.
  sql("INSERT INTO pages (id, title, content) VALUES ('Roadmap', 'Roadmap', 'Quarterly goals')");
  {
    // The block ends the connection's life before compose is given the same workspace.
    auto conn = db::open_workspace_db(root());
    db::refresh_page_fts(*conn, "Roadmap", "Quarterly goals");
  }
  // The quotes around the search term are removed, and the lower-case term finds "Quarterly" in
  // the content. Only the start of the reply is compared, as a tool block follows.
  const std::string found = compose("search for \"quarterly\"", {}, root());
  EXPECT_EQ(found.rfind("### 🔍 Workspace Search Results for \"quarterly\"\n*Scope: `Entire "
                        "Workspace`*\n\nFound **1** matching document(s) in your workspace:\n\n1. "
                        "**Roadmap** (`Roadmap`)\n",
                        0),
            0u)
      << found;
  // Compares the whole parameter object, unlike the table test above, so any further key would
  // fail.
  EXPECT_EQ(tool_object(found)["parameters"], (Json{{"query", "quarterly"}}));
  // The full reply is compared: a search without a hit ends with this sentence and has no tool
  // block.
  EXPECT_EQ(compose("where is nothing-like-it", {}, root()),
            "### 🔍 Workspace Search Results for \"nothing-like-it\"\n*Scope: `Entire "
            "Workspace`*\n\nNo notes matching \"nothing-like-it\" were found in the local "
            "full-text search index.");
  // The same prompt gives the general summary in the exact replies, where there is no workspace.
  // With one in which the page exists, its content is shown and a read_page block follows.
  const std::string read = compose("summarize @Roadmap", {}, root());
  EXPECT_EQ(read,
            "### 📖 Page Details: \"Roadmap\"\n*Scope: `Entire Workspace`*\n\nQuarterly "
            "goals\n\n" +
                block("  \"tool\": \"read_page\",\n  \"parameters\": {\n    \"page_id\": "
                      "\"Roadmap\"\n  }"));
}

}  // namespace
}  // namespace kestry::ai
