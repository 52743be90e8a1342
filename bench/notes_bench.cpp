// The note commands on a generated workspace of 10,000 pages (about 2 KB each, in 100
// folders), with Markdown mirroring off and on, each beside the raw SQLite statements it is
// built on, in the same run. Commands go through the dispatcher as the front end's calls do.
//
//   build/bench/notes_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "config/config_store.h"
#include "db/connection.h"
#include "db/page_fts.h"
#include "db/query.h"
#include "format/html_to_markdown.h"
#include "format/index_text.h"
#include "support/app_harness.h"
#include "support/file_text.h"
#include "workspace/manifest.h"

#include "page_text.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;
using bench::kWords;

// Each benchmark comes as a pair: one half goes through the program's own code, the other runs
// plain SQL on a connection opened per iteration. `workspace` builds a generated database once per
// mirroring mode, `bench_for` makes one of them the active workspace of a shared harness, and
// `raw_connection` opens the same file directly. The benchmarks call `bench_for` before their
// timed loop, since the first call for a mode fills the whole workspace. The save benchmarks
// rewrite pages in place, so whatever runs after them reads the changed rows.
constexpr int kPages = 10'000;
constexpr int kFolders = 100;

// Page 1234 becomes "folder34/page1234". The part before the slash is later stored as the parent
// and the part after it as the title.
std::string page_id(int i) { return "folder" + std::to_string(i % kFolders) + "/page" + std::to_string(i); }

// `edit` goes into the random seed, so the same page and edit give the same text, while a new edit
// number changes the words. The fill uses edit 0.
std::string page_content(int i, int edit) {
  return bench::page_html("<h2>Page " + std::to_string(i) + "</h2>", i, edit);
}

using Bench = test::AppHarness;

struct Workspace {
  fs::path root;
  bool mirroring = false;
};

// One generated workspace per mirroring mode, made once and kept for the run.
const Workspace& workspace(bool mirroring) {
  // Slot 0 is the plain workspace and slot 1 the mirrored one. Being static, they keep the
  // returned references valid between benchmarks.
  static std::optional<Workspace> made[2];
  auto& slot = made[mirroring ? 1 : 0];
  if (slot) return *slot;
  // Both workspaces sit under one folder named after the process id, the same one `main` removes
  // at the end.
  const fs::path root = fs::temp_directory_path() / ("kestry-bench-" + std::to_string(::getpid())) /
                        (mirroring ? "mirrored" : "plain");
  // A folder left under a reused process id would still hold its page rows, and the plain INSERTs
  // below would collide with their ids.
  fs::remove_all(root);
  fs::create_directories(root / ".kestry");
  {
    auto conn = db::Connection::open((root / ".kestry" / "kestry.db").string());
    (void)conn;
  }
  // This has to come before the fill: nothing in this function creates the `pages` and `pages_fts`
  // tables or the manifest that the next steps use.
  Bench bench;
  (void)bench.call("initialize_workspace", {{"workspacePath", root.string()}});
  if (mirroring) {
    // The lock is held until the block ends, so that reading, changing and writing the manifest
    // count as one step against other holders of it.
    auto lock = workspace::lock_manifest();
    Json manifest = **workspace::read_manifest(root);
    manifest["markdownMirroring"] = "normal";
    (void)workspace::write_manifest(root, manifest);
  }
  // One transaction spans all the inserts; without it each statement would commit by itself and
  // the fill would take far longer.
  auto conn = db::Connection::open((root / ".kestry" / "kestry.db").string());
  (void)conn->execute_batch("BEGIN");
  for (int i = 0; i < kPages; ++i) {
    const std::string id = page_id(i);
    const std::string content = page_content(i, 0);
    // For page 1234 this gives the title "page1234" and the parent "folder34". The row also gets
    // 12 accesses (1234 % 13), 2 edits (1234 % 7) and an age of 64 days (1234 % 90), which gives
    // the ranking varied values.
    const auto slash = id.rfind('/');
    (void)conn->execute(
        "INSERT INTO pages (id, title, content, parent_id, cover_width, access_count, edit_count, "
        "updated_at) VALUES (?, ?, ?, ?, 'restricted', ?, ?, datetime('now', ?))",
        {id, id.substr(slash + 1), content, id.substr(0, slash), i % 13, i % 7,
         "-" + std::to_string(i % 90) + " days"});
    (void)conn->execute("INSERT INTO pages_fts (id, title, content) VALUES (?, ?, ?)",
                        {id, id.substr(slash + 1), format::strip_page_text_for_index(content)});
    // The rows bypass `save_note`, so the mirrored file must be written here to match the row. The
    // folder comes first; creating it again for its other pages does nothing.
    if (mirroring) {
      fs::create_directories(root / id.substr(0, slash));
      test::write_file_text(root / (id + ".md"), format::html_to_markdown(content));
    }
  }
  (void)conn->execute_batch("COMMIT");
  // The slot is filled last, so the early return above hands out only a workspace whose fill has
  // run to its end.
  slot = Workspace{root, mirroring};
  return *slot;
}

// Switches the one harness between the two workspaces. An empty `active` differs from both true
// and false, so the first call initializes too. A workspace is built only on the first call for
// its mode, when `active` cannot match yet, so the harness is pointed at it after the build.
Bench& bench_for(bool mirroring) {
  static std::unique_ptr<Bench> bench;
  static std::optional<bool> active;
  const Workspace& ws = workspace(mirroring);
  if (!bench) bench = std::make_unique<Bench>();
  if (active != mirroring) {
    (void)bench->call("initialize_workspace", {{"workspacePath", ws.root.string()}});
    active = mirroring;
  }
  return *bench;
}

// A connection as the raw baselines use one: opened per operation like the commands' own, with
// the settings every workspace connection gets.
db::Connection raw_connection(bool mirroring) {
  auto conn = db::Connection::open((workspace(mirroring).root / ".kestry" / "kestry.db").string());
  (void)conn->execute_batch("PRAGMA busy_timeout = 5000; PRAGMA foreign_keys = ON;");
  return std::move(conn).value();
}

// Marks the run as failed with the command's message, so that a quick refusal does not pass for a
// good timing.
void check(benchmark::State& state, const Result<Json>& answer) {
  if (!answer) state.SkipWithError(answer.message().c_str());
}

void BM_SaveNote(benchmark::State& state) {
  const bool mirroring = state.range(0) != 0;
  Bench& b = bench_for(mirroring);
  int n = 0;
  for (auto _ : state) {
    // 37 shares no factor with 10,000, so the walk (0, 37, 74, ...) reaches every page before
    // repeating one. `++n` below makes the first edit 1, which differs from the text of the fill.
    const int i = (n * 37) % kPages;
    check(state, b.call("save_note", {{"relativePath", page_id(i)}, {"content", page_content(i, ++n)}}));
  }
}

void BM_SaveNoteRaw(benchmark::State& state) {
  const bool mirroring = state.range(0) != 0;
  (void)bench_for(mirroring);
  int n = 0;
  for (auto _ : state) {
    const int i = (n * 41) % kPages;
    const std::string id = page_id(i);
    // The text is generated inside the timed loop, as in `BM_SaveNote`, so both figures carry that
    // cost.
    const std::string content = page_content(i, ++n);
    // The page exists already, so the upsert takes its update branch. The index table has no
    // upsert, so the old index row is deleted first, found through its id in column `c0`;
    // otherwise the page would be indexed twice. No Markdown file is written here, even in the
    // mirrored workspace.
    db::Connection conn = raw_connection(mirroring);
    (void)conn.execute_batch("BEGIN IMMEDIATE");
    (void)conn.execute(
        "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
        "updated_at, edit_count) VALUES (?1, ?2, ?3, ?4, NULL, 'restricted', CURRENT_TIMESTAMP, "
        "CURRENT_TIMESTAMP, 1) ON CONFLICT(id) DO UPDATE SET content = excluded.content, "
        "updated_at = CURRENT_TIMESTAMP, edit_count = COALESCE(pages.edit_count, 0) + 1",
        {id, id.substr(id.rfind('/') + 1), content, id.substr(0, id.rfind('/'))});
    (void)conn.execute(
        "DELETE FROM pages_fts WHERE rowid IN (SELECT id FROM pages_fts_content WHERE c0 = ?1)",
        {id});
    (void)conn.execute(
        "INSERT INTO pages_fts (id, title, content) VALUES (?, ?, ?)",
        {id, id.substr(id.rfind('/') + 1), format::strip_page_text_for_index(content)});
    (void)conn.execute_batch("COMMIT");
  }
}

void BM_ReadNote(benchmark::State& state) {
  Bench& b = bench_for(state.range(0) != 0);
  int n = 0;
  for (auto _ : state) check(state, b.call("read_note", {{"relativePath", page_id((n++ * 53) % kPages)}}));
}

void BM_ReadNoteRaw(benchmark::State& state) {
  const bool mirroring = state.range(0) != 0;
  (void)bench_for(mirroring);
  int n = 0;
  for (auto _ : state) {
    db::Connection conn = raw_connection(mirroring);
    // The step of 53 matches `BM_ReadNote`, so both read the same pages in the same order.
    auto row = db::query_row_first_text(
        conn, "SELECT content FROM pages WHERE id = ? LIMIT 1", {page_id((n++ * 53) % kPages)});
    benchmark::DoNotOptimize(row);
  }
}

void BM_RankedPages(benchmark::State& state) {
  Bench& b = bench_for(state.range(0) != 0);
  for (auto _ : state) check(state, b.call("get_ranked_pages", {{"limit", 50}}));
}

// The ranking statement over every page, then the content prefix of the 50 that make the list.
void BM_RankedPagesRaw(benchmark::State& state) {
  const bool mirroring = state.range(0) != 0;
  (void)bench_for(mirroring);
  for (auto _ : state) {
    db::Connection conn = raw_connection(mirroring);
    // There is no ORDER BY: the loop steps through all the rows, and the scoring and sorting of
    // them are not part of this figure.
    auto stmt = conn.prepare(
        "SELECT id, title, COALESCE(CAST(updated_at AS TEXT), ''), COALESCE(access_count, 0), "
        "COALESCE(edit_count, 0), COALESCE(is_favorite, 0), "
        "COALESCE(CAST(strftime('%s', updated_at) AS INTEGER), 0) FROM pages");
    int rows = 0;
    while (*stmt->step()) ++rows;
    auto prefix = conn.prepare("SELECT cover_image, cover_width, SUBSTR(content, 1, 2000) FROM pages WHERE id = ?1");
    for (int i = 0; i < 50; ++i) {
      (void)prefix->bind({page_id(i * 97)});
      (void)prefix->step();
    }
    benchmark::DoNotOptimize(rows);
  }
}

void BM_SearchPages(benchmark::State& state) {
  (void)bench_for(state.range(0) != 0);
  const std::string root = workspace(state.range(0) != 0).root.string();
  int n = 0;
  for (auto _ : state) {
    // Calls the search function directly, not through the dispatcher. The words are cut to four
    // letters, so "project" searches for "proj", and after the 24th word the list starts over.
    auto hits = db::search_pages_fts(root, std::string(kWords[n++ % std::size(kWords)]).substr(0, 4), 10);
    benchmark::DoNotOptimize(hits);
  }
}

void BM_SearchPagesRaw(benchmark::State& state) {
  const bool mirroring = state.range(0) != 0;
  (void)bench_for(mirroring);
  int n = 0;
  for (auto _ : state) {
    db::Connection conn = raw_connection(mirroring);
    // The bound text for "project" is `"proj"*`: the quotes make it one string and the star
    // outside them asks for a prefix match. Column 2 of the snippet is the content, after id and
    // title.
    auto stmt = conn.prepare(
        "SELECT id, snippet(pages_fts, 2, '', '', '...', 24) FROM pages_fts WHERE pages_fts MATCH "
        "? LIMIT ?");
    (void)stmt->bind({"\"" + std::string(kWords[n++ % std::size(kWords)]).substr(0, 4) + "\"*", 10});
    int rows = 0;
    while (*stmt->step()) ++rows;
    benchmark::DoNotOptimize(rows);
  }
}

void BM_WorkspaceTree(benchmark::State& state) {
  Bench& b = bench_for(state.range(0) != 0);
  for (auto _ : state) check(state, b.call("get_workspace_tree"));
}

void BM_WorkspaceTreeRaw(benchmark::State& state) {
  const bool mirroring = state.range(0) != 0;
  (void)bench_for(mirroring);
  for (auto _ : state) {
    db::Connection conn = raw_connection(mirroring);
    // The ids alone hold the folder names, so they are enough to derive a tree; building it is not
    // timed here.
    auto ids = db::query_text_list(conn, "SELECT id FROM pages", {});
    benchmark::DoNotOptimize(ids);
  }
}

void BM_BootstrapState(benchmark::State& state) {
  Bench& b = bench_for(state.range(0) != 0);
  for (auto _ : state) check(state, b.call("get_bootstrap_state"));
}

// The bootstrap's own SQL: the page ids of the tree and the profile row.
void BM_BootstrapStateRaw(benchmark::State& state) {
  const bool mirroring = state.range(0) != 0;
  (void)bench_for(mirroring);
  for (auto _ : state) {
    // Both queries share this connection, so the cost of opening it counts once.
    db::Connection conn = raw_connection(mirroring);
    auto ids = db::query_text_list(conn, "SELECT id FROM pages", {});
    auto profile = db::query_text_list(conn, "SELECT raw_data FROM user_profile WHERE id = 1", {});
    benchmark::DoNotOptimize(ids);
    benchmark::DoNotOptimize(profile);
  }
}

// The two `Arg` values are what `state.range(0)` returns: 0 picks the plain workspace, 1 the
// mirrored one.
#define KESTRY_NOTES_BENCH(fn) \
  BENCHMARK(fn)->ArgName("mirroring")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)

// By default the benchmarks run in this order, so the saves come before the reads, rankings and
// searches; a filter that leaves the saves out measures the pages as generated.
KESTRY_NOTES_BENCH(BM_SaveNote);
KESTRY_NOTES_BENCH(BM_SaveNoteRaw);
KESTRY_NOTES_BENCH(BM_ReadNote);
KESTRY_NOTES_BENCH(BM_ReadNoteRaw);
KESTRY_NOTES_BENCH(BM_RankedPages);
KESTRY_NOTES_BENCH(BM_RankedPagesRaw);
KESTRY_NOTES_BENCH(BM_SearchPages);
KESTRY_NOTES_BENCH(BM_SearchPagesRaw);
KESTRY_NOTES_BENCH(BM_WorkspaceTree);
KESTRY_NOTES_BENCH(BM_WorkspaceTreeRaw);
KESTRY_NOTES_BENCH(BM_BootstrapState);
KESTRY_NOTES_BENCH(BM_BootstrapStateRaw);

}  // namespace
}  // namespace kestry

int main(int argc, char** argv) {
  // A data folder of the run's own, set before the configuration is first used.
  const auto data = std::filesystem::temp_directory_path() /
                    ("kestry-bench-" + std::to_string(::getpid())) / "data";
  ::setenv("LOCALAPPDATA", data.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  // `Initialize` has already taken out the library's own flags, so whatever is left is unknown and
  // ends the program before a workspace is made.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  // The parent of the data folder also holds both workspaces. With the error code, a failed
  // removal does not throw.
  std::filesystem::remove_all(data.parent_path(), ec);
  return 0;
}
