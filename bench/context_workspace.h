// The workspace the assistant's benchmarks read: 10,000 pages of the scale benchmark's shape
// (about 2 KB of the editor's HTML, 1,000 folders), 5,000 tasks and 2,000 events spread over the
// pages and a window of days around now, and tag links, written with plain SQL once per
// process; and the gatherer's statements run bare on one connection, the floor the builders
// are compared with.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/page_fts.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/workspace_db.h"
#include "support/temp_dir.h"

#include "page_text.h"

namespace kestry::bench {

// The task and event loops wrap around this count, and run_floor_statements looks up pages 10, 11,
// 20 and 30 by number, so a smaller workspace still needs more than 30 pages.
constexpr int kPages = 10'000;
constexpr int kFolders = 1'000;
constexpr int kTasks = 5'000;
constexpr int kEvents = 2'000;

// The id follows from the number alone, so rows and statements can name a page without looking it
// up: 1234 gives "folder234/page1234". Each folder holds ten pages, whose numbers lie 1,000 apart.
inline std::string page_id(int i) { return "folder" + std::to_string(i % kFolders) + "/page" + std::to_string(i); }

// Days are counted in UTC, since system_clock is floored to whole days without a time zone. A
// negative offset lies in the past, so day(-20) is twenty days ago. The clock is read on every
// call, so a fill that runs over midnight UTC shifts its later rows by one day.
inline std::string day(int offset) {
  const auto today = date::floor<date::days>(std::chrono::system_clock::now());
  return date::format("%F", today + date::days(offset));
}

// The constructor does the whole fill, and its connection is local to it, so readers open their
// own on root(). The database lives in dir_, which has to outlast those connections.
class Workspace {
 public:
  Workspace() {
    std::filesystem::create_directories(dir_.path() / ".kestry");
    auto conn = db::open_workspace_db(root());
    if (!conn) std::abort();
    (void)conn->execute("BEGIN");
    // These inserts and the ones below share the transaction opened above. Outside it SQLite would
    // commit every row by itself, which is far slower for this many rows.
    for (int i = 0; i < kPages; ++i) {
      const std::string html = page_html("Page " + std::to_string(i), i, 0);
      // Pages divisible by ten are roots with a null parent, and the others hang under the nearest
      // such page below: 1237 gets 1230 as its parent. The parent has the lower number, so its row
      // is already there.
      run(*conn, "INSERT INTO pages (id, title, content, parent_id) VALUES (?1, ?2, ?3, ?4)",
          {page_id(i), "Page " + std::to_string(i), html, i % 10 == 0 ? std::optional<std::string>()
                                                                      : std::optional<std::string>(page_id(i - i % 10))});
      // The row above is written with plain SQL, so the full-text side is refreshed by a call of
      // its own. The floor's MATCH statement searches pages_fts.
      db::refresh_page_fts(*conn, page_id(i), html);
    }
    static const char* kPriorities[] = {"None", "Low", "Medium", "High", "Urgent"};
    for (int i = 0; i < kTasks; ++i) {
      // Every seventh task is done, 715 of 5,000, which leaves 4,285 for the floor's query on open
      // tasks. Due dates run from 20 days ago to 39 days ahead. As 7 and 10,000 share no factor,
      // no two tasks land on one page; task 1500 goes to page 500.
      run(*conn, "INSERT INTO tasks (id, title, status, priority, due_date, page_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
          {"t" + std::to_string(i), "Task " + std::to_string(i), i % 7 == 0 ? "Done" : "To Do",
           kPriorities[i % 5], day(i % 60 - 20), page_id((i * 7) % kPages)});
    }
    for (int i = 0; i < kEvents; ++i) {
      // Dates run from 30 days ago to 59 days ahead, and the step of 13 again gives each event a
      // page of its own: event 800 goes to page 400.
      run(*conn, "INSERT INTO events (id, title, date, start_time, end_time, page_id) VALUES (?1, ?2, ?3, '10:00', '11:00', ?4)",
          {"e" + std::to_string(i), "Event " + std::to_string(i), day(i % 90 - 30), page_id((i * 13) % kPages)});
    }
    for (int i = 0; i < 40; ++i) {
      run(*conn, "INSERT INTO tags (id, name) VALUES (?1, ?2)", {"g" + std::to_string(i), "tag" + std::to_string(i)});
    }
    // Every third task gets one tag, 1,667 links in all, and the remainder by 40 goes through all
    // the tags: task 123 gets g3. Only tasks are linked here.
    for (int i = 0; i < kTasks; i += 3) {
      run(*conn, "INSERT INTO item_tags (tag_id, item_id, item_type) VALUES (?1, ?2, 'task')",
          {"g" + std::to_string(i % 40), "t" + std::to_string(i)});
    }
    (void)conn->execute("COMMIT");
  }
  std::string root() const { return dir_.path().string(); }

 private:
  // The first value binds to ?1, and one step completes an insert. A failure ends the process,
  // because timings on a half-filled workspace could not be compared with other runs.
  static void run(const db::Connection& conn, const std::string& sql, db::Params params) {
    auto stmt = conn.prepare(sql);
    if (!stmt || !stmt->bind(params) || !stmt->step()) std::abort();
  }
  test::TempDir dir_{"kestry-context-bench"};
};

// The fill happens on the first call, so a benchmark calls this before its timed loop to keep the
// fill out of the result.
inline Workspace& workspace() {
  static Workspace w;
  return w;
}

// The gatherer's statements, bare: prepared and stepped to the end on one connection; the rows
// they gave.
inline std::size_t run_floor_statements(const db::Connection& conn) {
  // Static, so the texts and parameters are built on the first call and later runs time only the
  // database work.
  static const std::vector<std::pair<std::string, db::Params>> statements = {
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
  std::size_t rows = 0;
  for (const auto& [sql, params] : statements) {
    auto stmt = conn.prepare(sql);
    if (!stmt || !stmt->bind(params)) continue;
    while (true) {
      auto step = stmt->step();
      // An error and the end of the rows both end this statement, and the next one still runs.
      if (!step || !*step) break;
      ++rows;
    }
  }
  // Four pages are read twice each, so this adds up to eight rows. They are the pages the
  // generation benchmark's request names as its title, open tabs and mention.
  for (int tab : {10, 11, 20, 30, 10, 11, 20, 30}) {
    auto page = db::query_row_text_pair(conn, "SELECT title, content FROM pages WHERE id = ?1 OR id = ?2 LIMIT 1",
                                        {page_id(tab), page_id(tab) + ".md"});
    rows += page ? 1 : 0;
  }
  return rows;
}

}  // namespace kestry::bench
