// The assistant's workspace context on a generated workspace of 10,000 pages (the page shape
// of scale_bench: about 2 KB of the editor's HTML, 1,000 folders), 5,000 tasks and 2,000
// events: `gather_scope_context` in each scope mode and Oskel's context report, each beside a
// floor in the same run, the same statements run bare on one open connection (no maps, no
// ranking, no rendering).
//
//   build/bench/scope_context_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
//
// The rows are written with plain SQL (pages with their full-text rows, tasks and events
// spread over the pages and a window of days around now, tag links); nothing here goes through
// the commands, as only the reading side is measured. Never part of the test run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/context_inspector.h"
#include "ai/scope_context.h"
#include "db/page_fts.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/workspace_db.h"
#include "support/temp_dir.h"

#include "page_text.h"

namespace kestry {
namespace {

constexpr int kPages = 10'000;
constexpr int kFolders = 1'000;
constexpr int kTasks = 5'000;
constexpr int kEvents = 2'000;

std::string page_id(int i) { return "folder" + std::to_string(i % kFolders) + "/page" + std::to_string(i); }

std::string day(int offset) {
  const auto today = date::floor<date::days>(std::chrono::system_clock::now());
  return date::format("%F", today + date::days(offset));
}

class Workspace {
 public:
  Workspace() {
    std::filesystem::create_directories(dir_.path() / ".kestry");
    auto conn = db::open_workspace_db(root());
    if (!conn) std::abort();
    (void)conn->execute("BEGIN");
    for (int i = 0; i < kPages; ++i) {
      const std::string html = bench::page_html("Page " + std::to_string(i), i, 0);
      run(*conn, "INSERT INTO pages (id, title, content, parent_id) VALUES (?1, ?2, ?3, ?4)",
          {page_id(i), "Page " + std::to_string(i), html, i % 10 == 0 ? std::optional<std::string>()
                                                                      : std::optional<std::string>(page_id(i - i % 10))});
      db::refresh_page_fts(*conn, page_id(i), html);
    }
    static const char* kPriorities[] = {"None", "Low", "Medium", "High", "Urgent"};
    for (int i = 0; i < kTasks; ++i) {
      run(*conn, "INSERT INTO tasks (id, title, status, priority, due_date, page_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
          {"t" + std::to_string(i), "Task " + std::to_string(i), i % 7 == 0 ? "Done" : "To Do",
           kPriorities[i % 5], day(i % 60 - 20), page_id((i * 7) % kPages)});
    }
    for (int i = 0; i < kEvents; ++i) {
      run(*conn, "INSERT INTO events (id, title, date, start_time, end_time, page_id) VALUES (?1, ?2, ?3, '10:00', '11:00', ?4)",
          {"e" + std::to_string(i), "Event " + std::to_string(i), day(i % 90 - 30), page_id((i * 13) % kPages)});
    }
    for (int i = 0; i < 40; ++i) {
      run(*conn, "INSERT INTO tags (id, name) VALUES (?1, ?2)", {"g" + std::to_string(i), "tag" + std::to_string(i)});
    }
    for (int i = 0; i < kTasks; i += 3) {
      run(*conn, "INSERT INTO item_tags (tag_id, item_id, item_type) VALUES (?1, ?2, 'task')",
          {"g" + std::to_string(i % 40), "t" + std::to_string(i)});
    }
    (void)conn->execute("COMMIT");
  }
  std::string root() const { return dir_.path().string(); }

 private:
  static void run(const db::Connection& conn, const std::string& sql, db::Params params) {
    auto stmt = conn.prepare(sql);
    if (!stmt || !stmt->bind(params) || !stmt->step()) std::abort();
  }
  test::TempDir dir_{"kestry-scope-bench"};
};

Workspace& workspace() {
  static Workspace w;
  return w;
}

ai::ScopeRequest request_for(const std::string& mode) {
  ai::ScopeRequest r;
  r.scope_mode = mode;
  r.active_page_id = page_id(10);
  r.open_tab_ids = {page_id(10), page_id(11), page_id(20), page_id(30)};
  r.manual_scope_page_ids = {page_id(10)};
  return r;
}

void BM_Gather(benchmark::State& state, std::string mode) {
  const auto& root = workspace().root();
  const ai::ScopeRequest request = request_for(mode);
  const ai::Now now = ai::current_now();
  for (auto _ : state) {
    auto context = ai::gather_scope_context(root, request, "budget plans for the quarter", now);
    if (!context) state.SkipWithError(context.message().c_str());
    benchmark::DoNotOptimize(context);
  }
}
BENCHMARK_CAPTURE(BM_Gather, everything, std::string("everything"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gather, follow_me, std::string("follow_me"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gather, manual, std::string("manual"))->Unit(benchmark::kMillisecond);

void BM_InspectorReport(benchmark::State& state) {
  const auto& root = workspace().root();
  auto payload = ai::read_ai_payload(Json{{"prompt", "budget plans for the quarter"},
                                          {"title", page_id(10)},
                                          {"pageContext", "some text"},
                                          {"mentionedPages", Json::array({page_id(30)})}});
  const ai::Now now = ai::current_now();
  for (auto _ : state) {
    auto report = ai::build_context_inspector_report(root, *payload, 4096, now);
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_InspectorReport)->Unit(benchmark::kMillisecond);

// The gatherer's statements, bare: prepared and stepped to the end on one connection.
void BM_FloorStatements(benchmark::State& state) {
  auto conn = db::open_workspace_db(workspace().root());
  const std::vector<std::pair<std::string, db::Params>> statements = {
      {"SELECT it.item_id, t.name FROM item_tags it JOIN tags t ON t.id = it.tag_id WHERE it.item_type = ?1", {"page"}},
      {"SELECT it.item_id, t.name FROM item_tags it JOIN tags t ON t.id = it.tag_id WHERE it.item_type = ?1", {"task"}},
      {"SELECT it.item_id, t.name FROM item_tags it JOIN tags t ON t.id = it.tag_id WHERE it.item_type = ?1", {"event"}},
      {"SELECT item_id, page_id FROM item_pages WHERE item_type = ?1", {"task"}},
      {"SELECT item_id, page_id FROM item_pages WHERE item_type = ?1", {"event"}},
      {"SELECT title FROM pages WHERE id = ?1 OR id = ?2 LIMIT 1", {page_id(10), page_id(10) + ".md"}},
      {"SELECT id, title, status, priority, due_date, deadline, page_id FROM tasks WHERE LOWER(status) NOT IN ('done', 'completed')", {}},
      {"SELECT id, title, date, start_time, end_time, is_all_day, page_id FROM events", {}},
      {"SELECT id FROM pages_fts WHERE pages_fts MATCH ?1 ORDER BY rank LIMIT 8",
       {"\"budget\"* OR \"plans\"* OR \"for\"* OR \"the\"* OR \"quarter\"*"}},
      {"SELECT id FROM pages WHERE content != '' ORDER BY updated_at DESC LIMIT 12", {}},
      {"SELECT t.name, p.name FROM tags t LEFT JOIN tags p ON p.id = t.parent_id ORDER BY t.name ASC LIMIT 30", {}},
  };
  for (auto _ : state) {
    std::size_t rows = 0;
    for (const auto& [sql, params] : statements) {
      auto stmt = conn->prepare(sql);
      if (!stmt || !stmt->bind(params)) continue;
      while (true) {
        auto step = stmt->step();
        if (!step || !*step) break;
        ++rows;
      }
    }
    for (int tab : {10, 11, 20, 30, 10, 11, 20, 30}) {
      auto page = db::query_row_text_pair(*conn, "SELECT title, content FROM pages WHERE id = ?1 OR id = ?2 LIMIT 1",
                                          {page_id(tab), page_id(tab) + ".md"});
      rows += page ? 1 : 0;
    }
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_FloorStatements)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestry

BENCHMARK_MAIN();
