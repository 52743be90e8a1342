// Every phrase and template of Oskel's intent engine: the triggers of each intent in the order
// they are tested, the phrases stripped from a request (in order, exact case), and the reply
// texts, whose "{}" take their values in order through fmt.
//
// Kept in one place so that wording changes never touch the code that picks the intent.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestry::ai::intent_texts {

// ---- Triggers (substring tests on the lower-cased request) ----
inline constexpr std::string_view kWelcomeTitle = "Welcome Dashboard";
// The tests run on lower-cased text, so entries must be lower case. The capitals of kWelcomeTitle
// could not be found there; "welcome dashboard" is its form for these tests.
inline constexpr std::string_view kWelcomePhrases[] = {"welcome message", "welcome dashboard",
                                                       "welcome greeting", "welcome phrase"};
// "delegate" also hits "delegated" and "delegates". The name toval alone hits nothing here; it
// needs "have" or "ask" directly before it, with one space.
inline constexpr std::string_view kDelegatePhrases[] = {"delegate", "have toval", "ask toval"};
// Broad on purpose of matching parts of words: "note" is found in "notebook" and "page" in
// "homepage". Each entry of kEditPageWords contains one of these words, so a hit there is a hit
// here too.
inline constexpr std::string_view kPageWords[] = {"page", "note", "active"};
// "this page" is also part of "add to this page" in kAppendPhrases, so such a request hits both
// tables and the order of the tests decides between them.
inline constexpr std::string_view kEditPageWords[] = {"current page", "active page", "active note",
                                                      "this note", "this page"};
// The forms with and without the article are both needed, because "create event" is not a
// substring of "create an event". The "schedule" entries also contain the bare "schedule" of
// kDeadlinePhrases, so this table has to be tested before that one or "schedule meeting" would
// read as a question about deadlines.
inline constexpr std::string_view kEventPhrases[] = {
    "create event",   "create an event",   "add event",        "add an event",  "new event",
    "schedule event", "schedule an event", "schedule meeting", "create meeting"};
// "create a new tag" is caught through "new tag", while "create a tag" hits no entry, since the
// article breaks up the phrase.
inline constexpr std::string_view kTagPhrases[] = {"create tag", "new tag",    "rename tag",
                                                   "delete tag", "manage tag", "recolor tag"};
inline constexpr std::string_view kFolderPhrases[] = {
    "refactor folder", "refactor files", "organize notes", "organize files",
    "move note",       "move page",      "create folder",  "rename folder"};
// The singular "find note" covers "find notes" as well, so the plural needs no entry here, though
// it does need one in kSearchStrip.
inline constexpr std::string_view kSearchPhrases[] = {"find note", "search for", "look for",
                                                      "where is"};
// Three entries end in "@", so they fire only when a mention follows after exactly one space.
// "summarize @Plan" also contains the "summarize" of kSummaryWords, so this table has to be tested
// first for the page to be read.
inline constexpr std::string_view kReadPhrases[] = {"read page", "what is in @", "summarize @",
                                                    "explain @"};
// Single common words, and "new" is even part of "news", so a hit here says little about the
// intent by itself.
inline constexpr std::string_view kKanbanBoardWords[] = {"create", "make", "new"};
// "create a new task" has no entry of its own; it is caught through "new task".
inline constexpr std::string_view kTaskPhrases[] = {"create task", "create a task", "add task",
                                                    "add a task", "new task"};
// Both entries contain the "schedule" of kDeadlinePhrases and so need the earlier test.
// "reschedule task" contains "schedule task", so it hits this table as well as kTaskUpdatePhrases.
inline constexpr std::string_view kScheduleTaskPhrases[] = {"schedule task", "schedule a task"};
inline constexpr std::string_view kTaskUpdatePhrases[] = {"update task", "reschedule task",
                                                          "prioritize task", "mark task"};
// The bare "schedule" makes this the broadest of the scheduling tables: it also hits the
// "schedule" phrases for events and tasks. Moving this test ahead of theirs would take over their
// requests.
inline constexpr std::string_view kDeadlinePhrases[] = {"deadline", "upcoming", "due date",
                                                        "schedule"};
inline constexpr std::string_view kPoemWords[] = {"poem", "rhyme", "verse"};
inline constexpr std::string_view kSummaryWords[] = {"summarize", "summary"};
// A hit here also rules out page creation: "create a page and add it to work" contains "add it
// to", so match_create_page_intent returns false although "create a page" matches. A new phrase
// therefore takes requests away from kCreatePagePhrases too. "append it to" needs its own entry
// because "append to" is not a substring of it.
inline constexpr std::string_view kAppendPhrases[] = {
    "add it to",           "add to @",           "add it to @",      "append to",
    "append it to",        "insert into",        "insert it into",   "put into",
    "put it in",           "update @",           "write to @",       "write it to",
    "write into @",        "include in @",       "add to this page", "add to the page",
    "append to this page", "append to the page", "add to note",      "add to active"};
// Matching here and cutting the title are separate steps. "make a new page about tax" matches
// through "make a new page", but no entry of kNewPageTitlePrefixes begins it, so the whole request
// becomes the title. A new wording usually needs an entry in both tables.
inline constexpr std::string_view kCreatePagePhrases[] = {
    "create a new page", "create new page", "create a page",  "create a note",
    "create note for",   "new page called", "new page named", "new doc:",
    "new document:",     "make a new page", "make a page"};

// ---- Phrases stripped from the request as received ----
inline constexpr std::string_view kDelegateStrip[] = {"delegate to toval to",
                                                      "delegate to toval:", "delegate to toval",
                                                      "have toval", "ask toval to"};
// Longer phrases come before the shorter ones they contain. With "create event" ahead of "create
// event for", the request "create event for lunch" would keep "for lunch" instead of "lunch".
inline constexpr std::string_view kEventStrip[] = {"create an event for",
                                                   "create event for",
                                                   "create an event to",
                                                   "create event to",
                                                   "create event",
                                                   "add an event for",
                                                   "add event for",
                                                   "add event",
                                                   "schedule meeting for",
                                                   "schedule meeting",
                                                   "schedule an event for",
                                                   "schedule event",
                                                   "new event"};
// Order matters twice here. "search for" ahead of "search for notes about" would leave "notes
// about tax" of "search for notes about tax", and "find note" ahead of "find notes" would leave a
// stray "s".
inline constexpr std::string_view kSearchStrip[] = {"search for notes about",
                                                    "search for note about",
                                                    "search workspace for",
                                                    "search notes for",
                                                    "search for",
                                                    "search",
                                                    "find notes about",
                                                    "find note about",
                                                    "find notes",
                                                    "find note",
                                                    "where is",
                                                    "look for"};
// None of these contains another, so their relative order is not critical. The table is shorter
// than kAppendPhrases: "insert into", for example, marks an append but is not cut by any entry.
inline constexpr std::string_view kAppendStrip[] = {"add it to", "add to", "append to"};
// The two short phrases stay last. If "create kanban" were cut first, "create kanban board for
// Alpha" would keep "board for Alpha" instead of "Alpha".
inline constexpr std::string_view kKanbanStrip[] = {"create a kanban board for",
                                                    "create kanban board for",
                                                    "create kanban for",
                                                    "create board for",
                                                    "new kanban for",
                                                    "create kanban",
                                                    "kanban board"};
// "new task" must come after the "create" phrases that contain it; cut first, it would turn
// "create a new task for Ann" into "create a" and "for Ann" with a gap between them.
inline constexpr std::string_view kTaskStrip[] = {"create a new task for",
                                                  "create new task for",
                                                  "create a task for",
                                                  "create a task to",
                                                  "create task",
                                                  "add a task to",
                                                  "add task",
                                                  "new task",
                                                  "todo:"};
// Cut from the start of the request, ignoring ASCII case.
inline constexpr std::string_view kNewPageTitlePrefixes[] = {"create a new page called",
                                                             "create a new page named",
                                                             "create a new page titled",
                                                             "create a new page for",
                                                             "create new page for",
                                                             "create a page called",
                                                             "create a page named",
                                                             "create a page for",
                                                             "create a note called",
                                                             "create a note for",
                                                             "create page",
                                                             "create note",
                                                             "make a new page for",
                                                             "make a page for",
                                                             "new page:",
                                                             "new doc:"};
// Where a mention after "@" ends.
inline constexpr std::string_view kMentionStops = "\n.,!?;)\"'";

// ---- Defaults ----
inline constexpr std::string_view kDefaultScope = "Entire Workspace";
// resolve_target_page returns this only when the payload has no title at all; a title that is
// present but empty is returned as it is.
inline constexpr std::string_view kDefaultTitle = "Active Note";
inline constexpr std::string_view kDefaultEventTitle = "Architecture Review Sync";
inline constexpr std::string_view kDefaultHeading = "Notes & Highlights";
inline constexpr std::string_view kDefaultTaskTitle = "Review Project Deliverables";
inline constexpr std::string_view kDefaultBoard = "Project Roadmap";
// Begins with a space so that it can follow a name directly: "Alpha" becomes "Alpha Roadmap".
inline constexpr std::string_view kBoardSuffix = " Roadmap";
// extract_new_page_title falls back to this when nothing but a prefix, white space or title
// punctuation was given, as in "create page".
inline constexpr std::string_view kDefaultPageTitle = "New Document";

// ---- Replies ----
inline constexpr std::string_view kDelegateLead =
    "I have prepared an in-page delegation plan for **Toval** to perform an inline, "
    "style-matched edit on **{}**:\n\n*Delegated Instruction:* \"{}\"\n\n";
// Takes the event title, then the scope. Both are text, so swapped arguments would still format
// and merely print in the wrong places. The closing empty line lets whatever is appended start a
// new Markdown block.
inline constexpr std::string_view kEventLead =
    "I have drafted a new calendar event **{}** (Scope: `{}`). Tools-created events default to "
    "independent global items with zero page coupling:\n\n";
// Start and end form a one-hour slot in 24-hour text; when changing one, keep it before or after
// the other.
inline constexpr std::string_view kEventStart = "10:00";
inline constexpr std::string_view kEventEnd = "11:00";
inline constexpr std::string_view kTagLead =
    "I have prepared a tag management plan within scope `{}`:\n\n";
inline constexpr std::string_view kTagName = "project-alpha";
// Hex red, green and blue: 1B, 36 and 5D are 27, 54 and 93, a dark blue.
inline constexpr std::string_view kTagColor = "#1B365D";
inline constexpr std::string_view kFolderLead =
    "I have prepared a workspace structural refactoring plan:\n\n";
inline constexpr std::string_view kFolderTarget = "Archive";
// Takes the query, then the scope, and closes with an empty line so that the result text after it
// becomes a separate paragraph.
inline constexpr std::string_view kSearchHeader =
    "### 🔍 Workspace Search Results for \"{}\"\n*Scope: `{}`*\n\n";
// Kept apart from kSearchNone so that a failed query is not reported as a search that found
// nothing.
inline constexpr std::string_view kSearchFailed = "Unable to query workspace search index.";
inline constexpr std::string_view kSearchFound =
    "Found **{}** matching document(s) in your workspace:\n\n";
// Takes four values, the running number first. The three spaces on the second row line it up with
// the text after "1. ", and the empty line at the end sets one hit apart from the next.
inline constexpr std::string_view kSearchHit = "{}. **{}** (`{}`)\n   _{}_\n\n";
inline constexpr std::string_view kSearchHitTitle = "Note";
inline constexpr std::string_view kSearchNone =
    "No notes matching \"{}\" were found in the local full-text search index.";
// Takes the title, the scope and then the text. fmt reads placeholders only in the template, so
// braces inside the inserted page text stay as they are.
inline constexpr std::string_view kReadHeader =
    "### 📖 Page Details: \"{}\"\n*Scope: `{}`*\n\n{}\n\n";
inline constexpr std::size_t kReadContentLimit = 600;
inline constexpr std::string_view kPoemAppendLead =
    "I have written a poem and prepared a plan to add it to **{}** (Scope: `{}`):\n\n{}\n\n";
// Takes two values, the page and then the scope, while kSummaryHtml takes the scope alone; the two
// cannot share one argument list. The rest of the bullets is fixed wording.
inline constexpr std::string_view kSummaryMarkdown =
    "### 📑 Summary & Key Points for {}\n\n- **Operating Scope**: `{}`\n- **Context Verified**: "
    "Synthesized from local SQLite database and workspace documents.\n- **Status**: Ready to "
    "update document directly.";
inline constexpr std::string_view kSummaryHtml =
    "<h2>Summary & Key Points</h2><ul><li><strong>Operating Scope:</strong> {}</li><li><strong>"
    "Context:</strong> Verified from local SQLite database</li><li><strong>Status:</strong> "
    "Ready</li></ul>";
// The second placeholder stands between empty lines, so it can take a whole Markdown block with
// its own heading and list.
inline constexpr std::string_view kSummaryAppendLead =
    "I have prepared a summary to add to **{}**:\n\n{}\n\n";
inline constexpr std::string_view kNotesMarkdown =
    "### 📝 {}\n\nDrafted locally within scope **{}** based on your workspace context.";
// Takes the heading and the scope in the same order as kNotesMarkdown, so a change to the
// placeholders of one has to be made in the other. fmt inserts values unchanged, so both must
// arrive as valid HTML text.
inline constexpr std::string_view kNotesHtml =
    "<h2>{}</h2><p>Drafted locally within scope <strong>{}</strong> based on your workspace "
    "context.</p>";
inline constexpr std::string_view kNotesAppendLead =
    "I have drafted the content for **{}**:\n\n{}\n\n";
inline constexpr std::string_view kKanbanLead =
    "I have planned tasks for **{}** within scope `{}`. You can track these dynamically in the "
    "Tracker canvas.\n\n";
// Takes the title, then the scope. "page_id = NULL" is part of the wording the user sees and sets
// nothing.
inline constexpr std::string_view kTaskLead =
    "I have drafted a new task **{}** within scope *{}*. Tools-created tasks exist independently "
    "with page_id = NULL:\n\n";
inline constexpr std::string_view kTaskUpdateLead =
    "I have prepared an update for task in scope `{}`:\n\n";
inline constexpr std::string_view kTaskUpdateTitle = "Updated Task";
// The first value is the number of days, the second the scope, so the day range shown is whatever
// the caller passes.
inline constexpr std::string_view kDeadlineHeader =
    "### 📅 Upcoming Deadlines & Action Items (Next {} Days)\n*Scope: `{}`*\n\n";
// Ends in one line break, not two, so that consecutive entries form a single tight list. The due
// value is printed as text, which lets a word such as kDeadlineDue stand where a date would.
inline constexpr std::string_view kDeadlineLine = "- **{}** (Due: `{}`) in *{}*\n";
inline constexpr std::string_view kDeadlineTitle = "Task";
inline constexpr std::string_view kDeadlineDue = "Upcoming";
inline constexpr std::string_view kDeadlineSource = "Note";
inline constexpr std::size_t kDeadlinesShown = 6;
inline constexpr std::string_view kDeadlineNone =
    "No pending deadlines found in your local workspace database.";
// Takes the title, then the scope, the same order as kNewPageLead.
inline constexpr std::string_view kNewPageHtml =
    "<h1>{}</h1><p>Document initialized locally in Project Kestry under scope: <strong>{}"
    "</strong>.</p><ul><li>Privacy-first local workspace</li><li>Encrypted local SQLite storage"
    "</li></ul>";
inline constexpr std::string_view kNewPageLead =
    "I have prepared a new document page for **{}** within scope `{}`.\n\n";
// The poem comes last with nothing after it, which fits verses that carry no closing line break.
inline constexpr std::string_view kPoemLead = "Here is a poem crafted for your workspace:\n\n{}";
// Takes the scope first and the open document second, the reverse of kSummaryMarkdown, where the
// page leads.
inline constexpr std::string_view kWorkspaceSummary =
    "### 📑 Workspace Intelligence Summary\n\n- **Active Scope**: `{}`\n- **Grounding**: "
    "Connected to local SQLite graph CTE and full-text index.\n- **Data Privacy**: Local-first "
    "operation running 100% on device.\n- **Open Document**: `{}`\n\nHow would you like to "
    "build upon this content?";
inline constexpr std::string_view kDefaultCard =
    "### 🧠 Oskel\n\nOperating strictly within scope **{}**:\n\n- Verified local knowledge "
    "context from SQLite and active notes.\n- Ready to write content, draft documents, generate "
    "tasks, track projects, or review deadlines.";

// ---- Welcome dashboard ----
struct WelcomePeriod {
  std::string_view word;  // empty: late night, the fallback
  std::string_view greeting;
  std::string_view no_page;
  std::string_view one_page;   // {} the first page
  std::string_view two_pages;  // {} the second page, then the first
};
// The row with the empty word must stay last: an empty string is found in every text, so a
// top-down substring search would stop there and never reach a row below it. With the pages "Plan"
// and "Diary", in that order, the morning row gives "You usually jump into Diary around this time,
// or you can pick up where you left off in Plan."
inline constexpr WelcomePeriod kWelcomePeriods[] = {
    {"morning", "Good morning.", "Your workspace is ready for the day.",
     "You can pick up where you left off in {}.",
     "You usually jump into {} around this time, or you can pick up where you left off in {}."},
    {"afternoon", "Good afternoon.", "Your notes and tasks are up to date.",
     "You can dive back into {} whenever you are ready.",
     "You often review {} in the afternoon, or you can continue editing {}."},
    {"evening", "Good evening.", "Take your time wrapping up today's work.",
     "Wrapping up key items in {} before the day ends is a good next step.",
     "You frequently check {} in the evening, or you can review {}."},
    {"", "Late night in the workspace.", "Everything is saved and secured on your device.",
     "You last worked on {}.", "You often wind down with {}, or you can do a quick check of {}."},
};

// ---- Canned poems ----
// Verses end with a line break, stanzas with an empty line; no break after the last verse.
struct Poem {
  std::string_view title;
  // Plain text without Markdown or HTML marks. Because no break follows the last verse, splitting
  // at empty lines yields the stanzas without an empty one at the end.
  std::string_view verses;
};
// "hen" is also part of "when" and "then", so the kind of test matters: a substring test would
// accept "a poem about when we met", a whole-word test would not.
inline constexpr std::string_view kYardWords[] = {"chicken", "rooster", "hen"};
// "rust" is part of "trust" and "code" of "decode", while "program" needs a substring test to
// cover "programming".
inline constexpr std::string_view kCodeWords[] = {"code", "rust", "program", "debug"};
// The compiler joins the adjacent literals with nothing between them, so every break must be
// written out. Each literal holds two verses; one that lost its closing "\n" would run two verses
// together, and a single "\n" in place of the double one would merge two stanzas.
inline constexpr Poem kYardPoem{
    "The Ballad of the Yard",
    "At dawn the rooster climbs the gate\nAnd calls the sleepy farm awake;\n"
    "The hens come strutting, proud and late,\nTo peck the crumbs the children break.\n\n"
    "They scratch the dust for seed and grain,\nThey gossip underneath the eaves,\n"
    "They shelter from the summer rain\nBeneath the old pear tree's wide leaves.\n\n"
    "And when the evening settles low\nThey climb the ladder to their nest,\n"
    "The yard grows quiet, soft and slow,\nAnd every feather comes to rest."};
inline constexpr Poem kCodePoem{
    "Lines in the Dark",
    "The cursor blinks in quiet night,\nA single bug eludes my sight;\n"
    "I trace the stack from frame to frame\nUntil the fault reveals its name.\n\n"
    "The tests turn green, the build is clean,\nThe finest run I've ever seen;\n"
    "I commit the change and close the lid,\nAnd bless the logs for what they hid."};
// Unlike the other two poems, this one has no word table of its own here.
inline constexpr Poem kKestryPoem{
    "Verses of Kestry",
    "Within the vault my notes reside,\nWith every page kept safe inside;\n"
    "No distant server reads my mind,\nMy thoughts stay local, well designed.\n\n"
    "The tasks align, the branches grow,\nA garden only I can know;\n"
    "And when the day has run its course,\nMy workspace waits, a quiet force."};

}  // namespace kestry::ai::intent_texts
