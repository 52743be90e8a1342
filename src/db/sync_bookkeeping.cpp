/*
 * Keeps the sync state of the workspace database: applied entries, entity clocks, note merge bases
 * and renames. Single-statement writes pass their outcome straight on, while those of several
 * statements feed each outcome to FirstFailure, which decides whether the next one runs. The void
 * forms call their checked twins and drop the answer. The rename rows are written by
 * record_rename_chain_checked and read by follow_recorded_renames, which looks up one row and does
 * not walk a chain, so it relies on the writer keeping chains collapsed.
 */
#include "db/sync_bookkeeping.h"

#include <utility>
#include <vector>

#include "db/apply_step.h"
#include "db/query.h"

namespace kestry::db {
namespace {

// The failure a run of statements answers: the transient one that ended it, else the first
// lasting one. `go_on` says whether the next statement may still run.
class FirstFailure {
 public:
  // A transient failure replaces a lasting one recorded earlier; a later lasting one does not.
  // After a lasting failure and then a transient one, result() is the transient one.
  bool go_on(DbStatus done) {
    if (done) return true;
    const bool transient = is_transient_failure(done.error());
    // first_ converts to true while no failure has been recorded.
    if (first_ || transient) first_ = std::move(done);
    return !transient;
  }
  template <class T>
  bool go_on(const DbResult<T>& done) {
    return go_on(status_of(done));
  }
  DbStatus result() const { return first_; }

 private:
  DbStatus first_;
};

}  // namespace
std::optional<std::int64_t> query_max_applied_seq(const Connection& conn,
                                                  const std::string& device_id) {
  // MAX without GROUP BY yields one row even when nothing matches, holding NULL; the reader turns
  // that into nullopt, so an unknown device is no error here.
  auto max = query_row(conn, "SELECT MAX(seq) FROM _sync_applied_ops WHERE device_id = ?1",
                       {device_id}, [](Row& row) { return row.optional_integer(0); });
  if (!max) return std::nullopt;
  return *max;
}

// When the statement cannot be prepared, stmt_ stays empty and contains() answers false for each
// entry.
AppliedOpLookup::AppliedOpLookup(const Connection& conn) {
  if (auto stmt = conn.prepare(
          "SELECT 1 FROM _sync_applied_ops WHERE device_id = ?1 AND seq = ?2 LIMIT 1")) {
    stmt_.emplace(std::move(stmt).value());
  }
}

bool AppliedOpLookup::contains(const std::string& device_id, std::uint64_t seq) {
  if (!stmt_) return false;
  // The reader's value does not matter: having a row makes the result true, and no row or an error
  // makes it false.
  return static_cast<bool>(query_row(*stmt_, {device_id, seq}, [](Row&) { return true; }));
}

void mark_op_applied(const Connection& conn, const std::string& device_id, std::uint64_t seq,
                     const std::string& hlc) {
  (void)mark_op_applied_checked(conn, device_id, seq, hlc);
}

DbStatus mark_op_applied_checked(const Connection& conn, const std::string& device_id,
                                 std::uint64_t seq, const std::string& hlc) {
  return status_of(conn.execute(kMarkOpAppliedSql, {device_id, seq, hlc}));
}

EntitySyncState map_hlc_state_row(Row& row) {
  return EntitySyncState{row.text(0), row.optional_text(1), row.integer(2) != 0};
}

DbResult<EntitySyncState> query_hlc_state(const Connection& conn, const std::string& entity_type,
                                          const std::string& entity_id) {
  return query_row(conn, kReadHlcStateSql, {entity_type, entity_id}, map_hlc_state_row);
}

// No state row and a failed read both come back as nullopt; callers that must tell them apart use
// query_hlc_state.
std::optional<EntitySyncState> read_hlc_state(const Connection& conn,
                                              const std::string& entity_type,
                                              const std::string& entity_id) {
  auto state = query_hlc_state(conn, entity_type, entity_id);
  if (!state) return std::nullopt;
  return std::move(*state);
}

void write_hlc_state(const Connection& conn, const std::string& entity_type,
                     const std::string& entity_id, const std::string& hlc,
                     const std::optional<std::string>& base_hash, bool is_deleted) {
  (void)write_hlc_state_checked(conn, entity_type, entity_id, hlc, base_hash, is_deleted);
}

DbStatus write_hlc_state_checked(const Connection& conn, const std::string& entity_type,
                                 const std::string& entity_id, const std::string& hlc,
                                 const std::optional<std::string>& base_hash, bool is_deleted) {
  return status_of(
      conn.execute(kWriteHlcStateSql, {entity_type, entity_id, hlc, base_hash, is_deleted ? 1 : 0}));
}

DbStatus write_note_shadow_checked(const Connection& conn, const std::string& path,
                                   const std::string& hash, const std::string& content,
                                   const std::string& hlc) {
  return status_of(conn.execute(
      "INSERT OR REPLACE INTO _note_shadows (relative_path, base_hash, base_content, updated_hlc)\n"
      "  VALUES (?1, ?2, ?3, ?4)",
      {path, hash, content, hlc}));
}

void write_note_shadow(const Connection& conn, const std::string& path, const std::string& hash,
                       const std::string& content, const std::string& hlc) {
  (void)write_note_shadow_checked(conn, path, hash, content, hlc);
}

// The slash added to the second value keeps siblings out: "a" removes "a" and "a/n.md" but not
// "ab.md".
void delete_note_shadows_under(const Connection& conn, const std::string& path) {
  (void)conn.execute(
      "DELETE FROM _note_shadows\n"
      " WHERE relative_path = ?1 OR substr(relative_path, 1, length(?2)) = ?2",
      {path, path + "/"});
}

DbStatus move_note_shadows_checked(const Connection& conn, const std::string& from,
                                   const std::string& to) {
  FirstFailure failure;
  // OR IGNORE leaves in place the rows whose move would break a uniqueness rule; the DELETE then
  // removes those leftovers.
  if (failure.go_on(conn.execute(
          "UPDATE OR IGNORE _note_shadows SET relative_path = ?1 WHERE relative_path = ?2",
          {to, from}))) {
    failure.go_on(conn.execute("DELETE FROM _note_shadows WHERE relative_path = ?1", {from}));
  }
  return failure.result();
}

void move_note_shadows(const Connection& conn, const std::string& from, const std::string& to) {
  (void)move_note_shadows_checked(conn, from, to);
}

void forget_rename_from(const Connection& conn, const std::string& old_path) {
  (void)conn.execute("DELETE FROM _sync_renames WHERE old_path = ?1", {old_path});
}

DbStatus record_rename_chain_checked(const Connection& conn, const std::string& old_path,
                                     const std::string& new_path, const std::string& hlc) {
  if (old_path == new_path || old_path.empty() || new_path.empty()) return {};
  FirstFailure failure;
  // Redirects rows that ended exactly at old_path: with X to A recorded, renaming A to B makes it
  // X to B.
  if (!failure.go_on(conn.execute(
          "UPDATE _sync_renames SET new_path = ?1, updated_hlc = ?2 WHERE new_path = ?3",
          {new_path, hlc, old_path})))
    return failure.result();
  constexpr const char* kChainsBelow =
      "SELECT old_path, new_path FROM _sync_renames WHERE substr(new_path, 1, length(?1)) = ?1";
  // Read strictly first, so that a failure is recorded and a transient one ends the run.
  auto below = query_list_strict(conn, kChainsBelow, {old_path + "/"}, map_text_pair_row);
  if (!failure.go_on(below)) return failure.result();
  // A row that cannot be read is left out, as everywhere in the bookkeeping, not the whole list.
  if (!below) below = query_list_skipping(conn, kChainsBelow, {old_path + "/"}, map_text_pair_row);
  for (const auto& row : *below) {
    // substr keeps the slash: when "a" becomes "b", a row ending at "a/n.md" now ends at "b/n.md".
    if (!failure.go_on(conn.execute(
            "UPDATE _sync_renames SET new_path = ?1, updated_hlc = ?2 WHERE old_path = ?3",
            {new_path + row.second.substr(old_path.size()), hlc, row.first})))
      return failure.result();
  }
  // Must follow the updates, which can turn a row into a loop. With A to B recorded, renaming B
  // back to A makes that row A to A; it goes here, and the insert below leaves only B to A. A row
  // that starts at new_path goes too, since that path is in use again.
  if (!failure.go_on(conn.execute(
          "DELETE FROM _sync_renames WHERE old_path = ?1 OR old_path = new_path", {new_path})))
    return failure.result();
  failure.go_on(conn.execute(
      "INSERT OR REPLACE INTO _sync_renames (old_path, new_path, updated_hlc) VALUES (?1, ?2, ?3)",
      {old_path, new_path, hlc}));
  return failure.result();
}

void record_rename_chain(const Connection& conn, const std::string& old_path,
                         const std::string& new_path, const std::string& hlc) {
  (void)record_rename_chain_checked(conn, old_path, new_path, hlc);
}

// Tries the cheapest and most exact answers first: an existing page, then a rename row for the
// path itself, then a moved folder above it. A failed query falls through to the next attempt, and
// in the end to the path as given.
std::string follow_recorded_renames(const Connection& conn, const std::string& path) {
  if (query_row_exists(conn, "SELECT 1 FROM pages WHERE id = ?1 LIMIT 1", {path})) return path;
  if (auto moved = query_row(conn, "SELECT new_path FROM _sync_renames WHERE old_path = ?1", {path},
                             [](Row& row) { return row.text(0); })) {
    return std::move(*moved);
  }
  std::vector<std::pair<std::string, std::string>> renames;
  // Longest first, so the deepest folder wins: with "a" to "x" and "a/b" to "y", "a/b/n.md"
  // becomes "y/n.md" and not "x/b/n.md".
  if (auto stmt = conn.prepare(
          "SELECT old_path, new_path FROM _sync_renames ORDER BY LENGTH(old_path) DESC")) {
    renames = query_list_skipping(*stmt, {}, map_text_pair_row);
  }
  for (const auto& row : renames) {
    // The size test keeps the index below in range, and the slash test stops folder "a" from
    // claiming "ab/n.md".
    if (path.size() > row.first.size() && path.starts_with(row.first) &&
        path[row.first.size()] == '/') {
      return row.second + path.substr(row.first.size());
    }
  }
  return path;
}

}  // namespace kestry::db
