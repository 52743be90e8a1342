// What the first-open pass costs on a current workspace: no statement of it reads a table
// whole, and what it reads does not grow with the number of pages.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "db/db_test_support.h"
#include "db/schema.h"
#include "db/workspace_db.h"

namespace kestry::db {
namespace {

// Pages in folders, with tasks and events linked to them, tags, shadows, renames and sync
// state, and the first pass run over them: a workspace that is current.
void fill(const Connection& conn, int pages) {
  ASSERT_TRUE(conn.execute_batch("BEGIN; INSERT INTO tags (id, name) VALUES ('g', 'work')"));
  for (int i = 0; i < pages; ++i) {
    const std::string id = "f" + std::to_string(i % 10) + "/p" + std::to_string(i);
    const std::string n = std::to_string(i);
    ASSERT_TRUE(
        conn.execute("INSERT INTO pages (id, title, content, parent_id) VALUES (?1, ?2, ?3, ?4)",
                     {id, "p" + n, std::string(1500, 'a' + i % 26), "f" + std::to_string(i % 10)}));
    ASSERT_TRUE(conn.execute(
        "INSERT INTO tasks (id, title, due_date, page_id) VALUES (?1, 'T', '2024-01-01', ?2)",
        {"t" + n, id}));
    ASSERT_TRUE(conn.execute(
        "INSERT INTO events (id, title, date, start_time, end_time, page_id) VALUES (?1, 'E', "
        "'2024-01-02', '09:00', '10:00', ?2)",
        {"e" + n, id}));
    ASSERT_TRUE(conn.execute("INSERT INTO item_tags VALUES ('g', ?1, 'page')", {id}));
    ASSERT_TRUE(conn.execute("INSERT INTO _sync_renames VALUES (?1, ?2, 'h')", {"old" + n, id}));
    ASSERT_TRUE(conn.execute(
        "INSERT INTO _sync_hlc_state (entity_type, entity_id, updated_hlc) VALUES ('note', ?1, "
        "'h')",
        {id}));
  }
  ASSERT_TRUE(conn.execute_batch("COMMIT"));
  ASSERT_TRUE(ensure_workspace_schema(conn));
}

// Every statement a pass runs, as prepared (trigger bodies are part of their statement).
std::vector<std::string> statements_of_a_pass(const Connection& conn) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  struct Sink {
    std::set<std::string>* seen;
    std::vector<std::string>* out;
  } sink{&seen, &out};
  sqlite3_trace_v2(
      conn.handle(), SQLITE_TRACE_STMT,
      [](unsigned, void* context, void* statement, void* text) {
        auto* s = static_cast<Sink*>(context);
        if (std::string_view(static_cast<const char*>(text)).starts_with("--")) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql != nullptr && s->seen->insert(sql).second) s->out->push_back(sql);
        return 0;
      },
      &sink);
  EXPECT_TRUE(ensure_workspace_schema(conn));
  sqlite3_trace_v2(conn.handle(), 0, nullptr, nullptr);
  return out;
}

// The plan with every parameter NULL (statements whose plan cannot be asked for have none).
std::vector<std::string> plan_of(const Connection& conn, const std::string& sql) {
  auto stmt = conn.prepare("EXPLAIN QUERY PLAN " + sql);
  if (!stmt) return {};
  const Params nulls(static_cast<std::size_t>(stmt->parameter_count()), nullptr);
  return query_list_skipping(*stmt, nulls, [](Row& row) { return row.text(3); });
}

// A SCAN line of a plan ("SCAN pages", "SCAN pages USING COVERING INDEX ...") reads a table or
// one of its indexes whole. Only the schema (its table and the columns of a table) and the two
// records of work to do (which hold nothing but that work) may be read so.
bool reads_a_table_whole(const std::string& detail) {
  if (!detail.starts_with("SCAN ")) return false;
  const std::string table = detail.substr(5, detail.find(' ', 5) - 5);
  return table != "sqlite_master" && table != "pragma_table_info" && table != "_unseeded_pages" &&
         table != "_unlinked_items";
}

class FirstOpenCost : public test::OpenedWorkspace {};

TEST_F(FirstOpenCost, NoStatementOfAPassReadsATableWhole) {
  fill(*conn, 200);
  struct Case {
    const char* name;
    const char* change;  // what happened since the last pass
  };
  const std::vector<Case> cases = {
      {"nothing changed", ""},
      {"pages saved", "UPDATE pages SET content = content || 'x' WHERE id IN ('f1/p1', 'f2/p2')"},
      {"page added", "INSERT INTO pages (id, title, content) VALUES ('new', 'new', 'n')"},
      {"shadow lost", "DELETE FROM _note_shadows WHERE relative_path = 'f3/p3'"},
      {"task moved", "UPDATE tasks SET page_id = 'f4/p4' WHERE id = 't5'"},
      {"link deleted", "DELETE FROM item_pages WHERE item_id = 'e6'"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(conn->execute_batch(c.change)) << c.name;
    const std::vector<std::string> statements = statements_of_a_pass(*conn);
    EXPECT_GT(statements.size(), 50u) << c.name;
    for (const std::string& sql : statements) {
      for (const std::string& detail : plan_of(*conn, sql))
        EXPECT_FALSE(reads_a_table_whole(detail)) << c.name << ": " << detail << "\n  in " << sql;
    }
  }
}

// Pages read from the file by one pass on a new connection, as SQLite counts its cache misses.
int pages_read_by_a_pass(const std::filesystem::path& file) {
  auto conn = Connection::open(file.string());
  EXPECT_TRUE(conn);
  EXPECT_TRUE(ensure_workspace_schema(*conn));
  int misses = 0, highwater = 0;
  sqlite3_db_status(conn->handle(), SQLITE_DBSTATUS_CACHE_MISS, &misses, &highwater, 0);
  return misses;
}

TEST_F(FirstOpenCost, APassWithNothingToDoReadsAsMuchForManyPagesAsForFew) {
  test::WorkspaceDir large;
  auto large_conn = open_workspace_db(large.path());
  ASSERT_TRUE(large_conn);
  fill(*conn, 20);
  fill(*large_conn, 3000);
  const int few = pages_read_by_a_pass(ws.db_file());
  const int many = pages_read_by_a_pass(large.db_file());
  // A few more interior pages of the larger indexes, nothing per page.
  EXPECT_LE(many, few + 20) << few << " database pages read for 20 pages";
}

}  // namespace
}  // namespace kestry::db
