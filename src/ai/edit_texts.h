// Every phrase and template of Toval's edit engine: the keywords that pick a cursor block or an
// operation (in the order they are tested), the canned blocks, the topic keywords and sentences,
// and the operation templates, four variants each where the engine has four. "{}" take their
// values in order through fmt.
//
// Kept in one place so that wording changes never touch the code that picks the operation.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace kestry::ai::edit_texts {

using Variants = std::array<std::string_view, 4>;

// Takes the place of the page name in cursor blocks when the payload has no title or a blank one.
// The expand operation does not use it: without a title it keeps its unscoped paragraph.
inline constexpr std::string_view kDefaultPage = "Workspace";

// ---- Cursor blocks (no selection), in the order they are tested ----
// The directives, cards, callouts, checklists and snippets are used as they stand; only the
// overviews, headings and default sections are templates.
inline constexpr std::string_view kTaskCardWords[] = {"task-card", "task card"};
// Has to be tested after kTaskCardWords, whose phrases include this word. In the reverse order
// "add a task card" would stop here and give one of kTasks.
inline constexpr std::string_view kTaskWords[] = {"task"};
// Comes after both task groups, so a request that has "task" and "event card" in it gets a task
// block.
inline constexpr std::string_view kEventCardWords[] = {"event-card", "event card"};
// The three words share kEvents, so "meeting" and "calendar" give the same block for the same
// variant.
inline constexpr std::string_view kEventWords[] = {"event", "meeting", "calendar"};
// The matched word does not choose the kind of callout; the variant does. A request for an "alert"
// gets the [!NOTE] block with regeneration count 0 and the [!WARNING] block with count 2.
inline constexpr std::string_view kCalloutWords[] = {"callout", "warning", "alert", "notice"};
// Reached only when no task, event or callout word matched, so "overview of the meeting" returns
// an event block.
inline constexpr std::string_view kOverviewWords[] = {"intro", "overview"};
// A request such as "next steps for the task" goes to kTasks instead, because that group is tested
// earlier.
inline constexpr std::string_view kChecklistWords[] = {"next steps", "action item", "todo"};
// Tested before the headings, so "title for this function" gives a snippet and not a heading.
inline constexpr std::string_view kCodeWords[] = {"code", "function"};
// The last group; a request that matches none falls through to kDefaultSections. The heading is
// made from the entire request, keyword included: "heading for goals" gives "## heading for goals"
// in variant 0.
inline constexpr std::string_view kHeadingWords[] = {"heading", "title"};

// One text for all four variants, so regenerating a card request returns the same card. It is
// returned without passing through fmt, which is why the attribute braces stand single; parsed as
// a format string it would throw fmt::format_error.
inline constexpr std::string_view kTaskCard =
    ":::task-card[Architecture Audit Review]{priority=\"Urgent\" due=\"2026-11-04\" "
    "description=\"Complete review of offline database schema and verification pipeline\"}\n";
// Entry 2 is a card with three colons and a closing newline, while the others are single
// directives with two colons and no newline. Whatever reads the reply has to accept both forms.
inline constexpr Variants kTasks = {
    "::task[Review Workspace Deliverables]{priority=\"High\" due=\"2026-11-03\" status=\"To Do\"}",
    "::task[Finalize Architecture Contracts]{priority=\"Urgent\" due=\"2026-11-04\" status=\"To "
    "Do\"}",
    ":::task-card[Benchmark Local Persistence]{priority=\"Medium\" due=\"2026-11-05\" "
    "description=\"Execute performance benchmarks on SQLite FTS5 index\"}\n",
    "::task[Verify Air-Gap Integrity]{priority=\"High\" due=\"2026-11-03\" status=\"To Do\"}"};
// Like kTaskCard, the same for each variant and never parsed by fmt, so its braces stay single.
inline constexpr std::string_view kEventCard =
    ":::event-card[Sprint Planning]{date=\"2026-11-04\" start=\"14:00\" description=\"Bi-weekly "
    "planning session for upcoming milestone\"}\n";
// Entry 2 is again the card form, with a description in place of the end time that the other three
// carry. The braces are literal here as well.
inline constexpr Variants kEvents = {
    "::event[Milestone Architecture Review]{date=\"2026-11-04\" start=\"10:00\" end=\"11:00\"}",
    "::event[Engineering Sync]{date=\"2026-11-03\" start=\"15:00\" end=\"15:30\"}",
    ":::event-card[Release Readiness Check]{date=\"2026-11-05\" start=\"09:00\" "
    "description=\"Review release verification checklist across subagents\"}\n",
    "::event[Design Alignment]{date=\"2026-11-04\" start=\"11:00\" end=\"12:00\"}"};
// The bracketed marker needs the first quoted line to itself, hence the "\n> " before the text.
// Each entry closes with a newline, so that what follows starts on a new line.
inline constexpr Variants kCallouts = {
    "> [!NOTE]\n> All workspace state is persisted strictly in local SQLite with zero outbound "
    "telemetry.\n",
    "> [!IMPORTANT]\n> Ensure local encryption keys are backed up before migrating machines.\n",
    "> [!WARNING]\n> Modifying database schemas requires running the local migration runner.\n",
    "> [!TIP]\n> Use `Ctrl+K` at any point in the editor to summon Toval for contextual "
    "co-writing.\n"};
// {} the page title, or "Workspace".
inline constexpr Variants kOverviews = {
    "### Overview: {0}\n\nThis section sets out the purpose, the guiding principles and the "
    "milestone roadmap for {0}.\n\n- **Principle 1:** Keep every record local and under the "
    "user's control.\n- **Principle 2:** Prefer small, verifiable steps over large rewrites.\n"
    "- **Principle 3:** Document decisions where the work happens.",
    "### Strategic Context\n\nWelcome to {0}. This page gathers the goals, the open questions and "
    "the decisions that shape the work ahead.\n\nEverything here is persisted locally first, so "
    "the page stays available offline and syncs only through folders you choose.",
    "### Introduction & Scope\n\nThis introduction frames the objectives, the boundaries and the "
    "delivery roadmap for {0}.\n\n1. Define the problem and the people it serves.\n2. Agree on "
    "what is in scope and what is not.\n3. Set the milestones and how each is verified.",
    "### Project Brief — {0}\n\n{0} brings notes, tasks and calendar items together in one "
    "integrated workspace, so that planning, writing and review happen in the same place."};
// The entries differ in form: 0 and 3 are checkboxes, 1 is numbered and 2 has bold bullets. This
// matters if the block is later selected and summarized, because only 0 and 3 then take the
// checkbox templates.
inline constexpr Variants kChecklists = {
    "### Next Steps\n\n- [ ] Confirm the scope with the stakeholders\n- [ ] Draft the first "
    "implementation plan\n- [ ] Review open risks and dependencies\n- [ ] Schedule the next "
    "checkpoint",
    "### Action Items\n\n1. Summarise the decisions taken so far\n2. Assign an owner to each open "
    "question\n3. Update the timeline with the agreed dates\n4. Share the notes with the team",
    "### Execution Milestones\n\n- **Phase 1: Foundation:** Set up the structure and the "
    "baseline checks.\n- **Phase 2: Core Implementation:** Build the main features in small "
    "increments.\n- **Phase 3: Hardening:** Test edge cases, measure and document.",
    "### Tactical Priorities\n\n- [ ] Unblock the critical path\n- [ ] Close the oldest open "
    "review\n- [ ] Verify the release checklist"};
// The code fences belong to the reply, and each entry names its own language. Braces are literal
// because the array is returned as it stands; turning an entry into a template would mean doubling
// every brace in it.
inline constexpr Variants kCodeSnippets = {
    "```typescript\n// Local Data Pipeline\nexport async function loadLocalEntries(vaultPath: "
    "string): Promise<boolean> {\n  const entries = await readEntries(vaultPath);\n  return "
    "entries.length > 0;\n}\n```",
    "```rust\n// Native Local Dispatch\npub fn dispatch_local_task(task_id: &str) -> Result<(), "
    "String> {\n    println!(\"Processing local task: {}\", task_id);\n    Ok(())\n}\n```",
    "```typescript\n// Reactive Workspace Store\nexport const workspaceState = $state({\n  mode: "
    "'offline',\n  airGapActive: true,\n  syncedAt: new Date().toISOString(),\n});\n```",
    "```sql\n-- Kestry SQLite Document Index\nCREATE TABLE IF NOT EXISTS notes (\n  id TEXT "
    "PRIMARY KEY,\n  path TEXT NOT NULL UNIQUE,\n  content TEXT NOT NULL,\n  updated_at INTEGER "
    "NOT NULL\n);\n```"};
// {} the request, trimmed.
inline constexpr Variants kHeadings = {"## {0}", "### Project Overview: {0}",
                                       "## Strategic Plan: {0}", "### Implementation Notes — {0}"};
// {0} the request, trimmed; {1} the page title, or "Workspace".
inline constexpr Variants kDefaultSections = {
    "### {0}\n\nComprehensive framework developed for {1}: the goals, the constraints and the "
    "steps that turn this topic into verified results.",
    "### {0}\n\nThe work on this topic proceeds in three stages:\n\n- **Prerequisite "
    "Alignment:** Agree on the inputs and who owns them.\n- **Implementation Phase:** Deliver "
    "in small, reviewable steps.\n- **Validation Gate:** Check each result against its "
    "acceptance criteria.",
    "### Strategic Analysis: {0}\n\nThis analysis weighs the options, the risks and the expected "
    "impact, and recommends the path with the clearest return for the effort.",
    "### Implementation Plan — {0}\n\n1. Clarify the requirements and the constraints.\n2. "
    "Build and review the first increment.\n3. Verify, document and hand over."};

// ---- Operations on a selection, in the order they are tested ----
inline constexpr std::string_view kExpandWords[] = {"expand", "elaborate", "detail"};
// Tested after kExpandWords, so "expand the summary" is an expansion; tested before kBulletWords,
// so "summarize as a list" is a summary.
inline constexpr std::string_view kSummarizeWords[] = {"summarize", "summary", "tldr", "takeaway"};
// Comes before kShortenWords: "a brief list" makes bullets and does not cut the text.
inline constexpr std::string_view kBulletWords[] = {"bullet", "list"};
// Plain text is cut to kShortenWordLimits as a whole, whereas a list is shortened line by line and
// keeps its number of lines.
inline constexpr std::string_view kShortenWords[] = {"shorten", "condense", "concise", "brief"};
// Tested before the tones, so "polish it to sound professional" is a fix and kProfessional is not
// used.
inline constexpr std::string_view kFixWords[] = {"fix", "grammar", "polish", "proofread"};
// A request that names both tones gets this one, as it is tested first.
inline constexpr std::string_view kProfessionalWords[] = {"professional", "formal"};
// The last group that is looked for throughout the request; the two replace phrases below count
// only at its start.
inline constexpr std::string_view kCasualWords[] = {"casual", "friendly"};
// What follows the phrase becomes the reply, and nothing of the selection is kept: "replace with
// Done" returns "Done", the space left in front being trimmed away.
inline constexpr std::string_view kReplaceWith = "replace with";
inline constexpr std::string_view kReplaceBy = "replace by";

// ---- Expand ----
inline constexpr std::string_view kUntitled = "Untitled";
// Takes the place of entry 0 of kExpandParagraphs, and of no other, when the page has a title that
// is neither blank nor exactly kUntitled. The title goes in as stored, without trimming.
inline constexpr std::string_view kExpandScoped =
    "Within the scope of {}, this point sets the operational boundaries of the work and names "
    "the owners who keep them. It turns a broad intent into commitments that can be planned and "
    "tracked.";
// Added after the selection and a blank line, without passing through fmt. Entry 0 is what
// kExpandScoped replaces, so the two should be reworded together; entries 1 to 3 ignore the title.
inline constexpr Variants kExpandParagraphs = {
    "To operationalize this effectively, the work needs clear operational boundaries and named "
    "owners. It turns a broad intent into commitments that can be planned and tracked.",
    "In practice, each step should be validated against explicit acceptance criteria before the "
    "next begins. That keeps progress measurable and reviews short.",
    "Furthermore, the likely failure modes deserve a plan of their own, from missing inputs to "
    "partial results. Naming them early keeps recovery cheap.",
    "Looking forward, the same structure can be reused for the next milestones. What is learned "
    "here becomes leverage for every later iteration."};

// ---- Topics of list items: keywords in the order they are tested ----
inline constexpr std::string_view kReviewTopicWords[] = {"pr",     "pull request", "code",  "merge",
                                                         "commit", "lint",         "review"};
// Items reach the classifier in lower case, so each topic keyword has to be lower case to match.
// The review row is tested first: "test the merge" is a review item, not a testing one.
inline constexpr std::string_view kTestingTopicWords[] = {"test", "qa", "benchmark", "regression",
                                                          "coverage"};
// "benchmark the database" does not arrive here, because "benchmark" already matches the testing
// row.
inline constexpr std::string_view kDatabaseTopicWords[] = {"database",  "db",     "sqlite",
                                                           "migration", "schema", "sql"};
// "schema design" is a database item, since that row is tested earlier.
inline constexpr std::string_view kDesignTopicWords[] = {"ui",        "css",   "design",  "layout",
                                                         "component", "style", "frontend"};
// Tested after the design row, so "design sync" gets a design sentence.
inline constexpr std::string_view kMeetingTopicWords[] = {"standup", "meeting", "sync",
                                                          "retrospective", "agenda"};
// "write the agenda" counts as a meeting, because "agenda" is tested before "write".
inline constexpr std::string_view kDocsTopicWords[] = {"doc",   "spec", "rfc",
                                                       "write", "copy", "readme"};
// "release spec" belongs to the docs row, which comes first.
inline constexpr std::string_view kReleaseTopicWords[] = {"deploy", "release", "ci",
                                                          "cd",     "build",   "publish"};
// The last row with keywords; an item that matches nothing here either becomes "general". "roadmap
// review" still goes to the first row.
inline constexpr std::string_view kResearchTopicWords[] = {"research", "analyze", "strategy",
                                                           "roadmap", "investigate"};
// One row of the topic table. classify_line_topic tests the keywords and hands back the name;
// expand then finds the row again by that name and takes the sentence for its variant.
struct Topic {
  // Acts as the key of that second lookup, so it has to be unique: with two rows of one name,
  // find_if would take the sentences of the first for both.
  std::string_view name;
  // Refers to an array without owning it, so the array must outlive the table; the namespace-scope
  // constants above do. It is empty in the fallback row, which is chosen by position and not by a
  // match.
  std::span<const std::string_view> keywords;
  // Indexed by the variant and joined to the item after a colon: "schema update" in variant 0
  // becomes "schema update: Apply atomic schema migration, ...". The sentence is a format
  // argument, so braces in it would be harmless.
  Variants sentences;
};
// Has to equal the number of rows below. Too many rows fail to compile, but too few leave blank
// rows at the end, and the fallback is taken from the last row, so it would have an empty name and
// empty sentences.
inline constexpr std::size_t kTopicCount = 9;
// clang-format off
inline constexpr std::array<Topic, kTopicCount> kTopics = {{
    {"review", kReviewTopicWords,
     {"Audit pull request diffs, verify static analysis and security invariants, and validate merge criteria.",
      "Inspect transaction boundaries, audit rollback durability, and benchmark unit test coverage.",
      "Conduct peer architecture review, verify lock contention, and approve against project standards.",
      "Validate schema compatibility, verify rollback durability, and tag deployment changeset."}},
    {"testing", kTestingTopicWords,
     {"Execute automated integration suite, profile memory consumption, and verify assertion fidelity.",
      "Isolate edge cases, stress-test concurrent state mutations, and benchmark cold-start latency.",
      "Verify network air-gap boundaries, simulate node restarts, and assert zero data degradation.",
      "Run automated chaos tests, audit state recovery paths, and record performance metrics."}},
    {"database", kDatabaseTopicWords,
     {"Apply atomic schema migration, verify indexing strategy, and confirm ACID compliance.",
      "Audit WAL mode checkpoints, optimize query execution plans, and enforce foreign key constraints.",
      "Benchmark local read/write throughput, configure automated compaction, and test rollback scripts.",
      "Verify disk quota boundaries, audit offline cache synchronization, and prevent lock contention."}},
    {"design", kDesignTopicWords,
     {"Refine responsive viewport geometry, polish hover micro-interactions, and ensure WCAG contrast compliance.",
      "Optimize DOM paint cycles, calibrate animation curves, and verify fluid typography scales.",
      "Audit dark/light theme parity, inspect layout shifts, and harden responsive edge boundaries.",
      "Align visual component hierarchy, eliminate layout thrashing, and streamline token styling."}},
    {"meeting", kMeetingTopicWords,
     {"Review sprint velocity, unblock critical path dependencies, and synchronize upcoming milestone deliverables.",
      "Identify operational bottlenecks, align team bandwidth, and document concrete action items with assignees.",
      "Synthesize discussion outcomes, establish review checkpoints, and calibrate timeline commitments.",
      "Facilitate direct priority alignment, resolve active blockers, and update collaborative roadmap state."}},
    {"docs", kDocsTopicWords,
     {"Draft comprehensive technical specification, detail interface contracts, and illustrate component topology.",
      "Document operational prerequisites, specify error handling guarantees, and author integration guides.",
      "Refine public-facing API references, author troubleshooting playbooks, and verify terminology consistency.",
      "Clarify user workflows, document architectural trade-offs, and publish verified usage examples."}},
    {"release", kReleaseTopicWords,
     {"Compile release binaries, verify cryptographic hashes, and validate air-gapped distribution bundle.",
      "Run pre-flight staging verification, inspect dependency manifests, and stage release notes.",
      "Verify cross-platform compatibility, test auto-update signatures, and confirm clean installer execution.",
      "Execute final regression gate, verify telemetry isolation, and tag production version release."}},
    {"research", kResearchTopicWords,
     {"Formulate strategic hypotheses, synthesize user feedback, and prioritize implementation vectors.",
      "Conduct comparative competitive analysis, map friction points, and benchmark key efficiency gains.",
      "Define problem statement boundaries, evaluate technical feasibility, and propose reference architecture.",
      "Map stakeholder requirements, analyze risk surface area, and model anticipated adoption velocity."}},
    {"general", {},
     {"Establish actionable execution phases, define concrete acceptance criteria, and monitor implementation velocity.",
      "Identify operational prerequisites, mitigate potential risk vectors, and track milestone deliverables.",
      "Specify technical dependencies, establish validation metrics, and assign clear deliverable ownership.",
      "Break down into tactical execution phases, verify input contracts, and confirm milestone completion."}},
}};
// clang-format on

// ---- Summarize ----
inline constexpr std::string_view kCheckboxMarks[] = {"[ ]", "[x]", "[X]"};
// kCheckboxMarks without the open box. Marks are looked for in the line as written, not
// lower-cased, so both cases of x are needed.
inline constexpr std::string_view kCompletedMarks[] = {"[x]", "[X]"};
// Tested on the lower-cased line, so "Merged" counts too, and a box is not required. "- [ ] Ship",
// "- [x] Test" and "Docs merged" give three lines, two completed and one open. A line with both a
// mark and a word still counts once.
inline constexpr std::string_view kCompletedWords[] = {"completed", "merged"};
// Each entry takes different values in a different order, matching the switch in summarize. For
// four lines with one completed, entry 0 gets 1 and 4, entry 1 gets 1, 4 and 3, entry 2 gets 4, 1
// and 3, and entry 3 gets 4 and 25. The strings are parsed at run time, so a placeholder too many
// throws instead of failing to compile, and a swapped pair goes unnoticed.
inline constexpr Variants kCheckboxSummaries = {
    "**Executive Summary:** {} of {} deliverables completed. Core milestones are progressing on "
    "schedule, with immediate focus shifting to remaining critical path items.",
    "**Status Brief:**\n- Completed Items: {}/{}\n- Active Work Items: {}\n- Next Milestone: "
    "Resolve open dependencies and complete pending deliverables.",
    "**Milestone Digest:** {} work items tracked. Execution velocity is consistent, with {} items "
    "cleared and {} in active progress.",
    "**Action Overview:** {} tasks in scope ({}% complete). Prioritizing high-impact pending "
    "deliverables for the current session."};
// Already holds the bullet of the first line, so the join text is needed only between lines.
inline constexpr std::string_view kTakeawaysHead = "**Key Takeaways:**\n- ";
// Must keep the same bullet as the end of kTakeawaysHead, or the first item would look different
// from the rest.
inline constexpr std::string_view kTakeawaysJoin = "\n- ";
// Opens with its own line break and bullet, because the join adds nothing after the last line. It
// adds one fixed item: a list of two lines gives three bullets.
inline constexpr std::string_view kTakeawaysTail =
    "\n- Strategic Alignment: Prioritized across active project milestones.";
// An upper limit: five lines give the first three, two lines give both. It is a std::size_t
// because std::min needs the same type as the line count it is compared with.
inline constexpr std::size_t kTakeawayLines = 3;
// Variants 1 to 3 of a list without checkboxes; {} the number of lines.
inline constexpr std::array<std::string_view, 3> kListSummaries = {
    "**Synthesis:** Outlines {} key operational requirements, establishing clear execution "
    "priorities and quality benchmarks.",
    "**Summary:** Encompasses {} core topics. Execution roadmap is structured to eliminate "
    "friction and ensure high delivery fidelity.",
    "**Digest:** {} key points synthesized for immediate operational decision-making."};
// {} the core sentence.
inline constexpr Variants kPlainSummaries = {
    "**Executive Summary:** {}.",
    "**Key Takeaway:** {}.\n\nCore objective centered on execution efficiency, reliable state "
    "isolation, and milestone velocity.",
    "**Summary Brief:**\n- Core Focus: {}.\n- Scope: Prioritized for immediate execution with "
    "verified dependencies.",
    "**Synthesis:** {}. Formulated for operational clarity and decision-making."};

// ---- Bullets, shorten ----
inline constexpr Variants kSingleBullets = {"- **Core Point:** {}", "- [ ] {}", "1. {}",
                                            "* **Focus:** {}"};
// Indexed by the variant and not in rising order, so regenerating can lengthen the text again.
// These are upper limits: a selection of ten words is cut in variant 1 and keeps all its words in
// the others.
inline constexpr std::array<std::size_t, 4> kShortenWordLimits = {14, 8, 18, 11};

// ---- Tones and the generic rewrite; {} the selection ----
inline constexpr Variants kProfessional = {
    "{} This establishes a reliable, enterprise-grade foundation with documented operational "
    "standards.",
    "Refined specification: {}. All procedures are structured to comply with core quality "
    "benchmarks.",
    "{} Verified for architectural consistency, operational clarity, and executive review.",
    "Professional brief: {}. Formatted to ensure seamless organizational alignment."};
// Wraps the selection as a whole, list or not. Unlike fix and shorten, the tones do not work line
// by line, so with several lines the added words stand only before the first or after the last.
inline constexpr Variants kCasual = {
    "{} — pretty straightforward once you get the hang of it!",
    "Here's the quick rundown: {}. Everything's set and ready to roll.",
    "Basically, {}. Clean, simple, and ready when you are!",
    "{} Super smooth and easy to keep track of."};
// Used when there is a selection but the request matches no operation. The selection goes in
// whole, and the wording of the request does not appear in the reply.
inline constexpr Variants kGeneric = {
    "{}: Processed and aligned with requested criteria.",
    "Refined revision of {}: Verified for consistency, clarity, and precision.",
    "Key aspects of {}: Outlined with implementation context and deliverables.",
    "{}: Formatted for immediate execution."};

}  // namespace kestry::ai::edit_texts
