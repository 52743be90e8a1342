// The sync bookkeeping rows of the workspace database: the entries a database has seen
// (`_sync_applied_ops`), the clock state of each entity (`_sync_hlc_state`), the merge bases of
// notes (`_note_shadows`) and where moved notes and folders live now (`_sync_renames`).
//
// Path prefixes are matched exactly (`col = p OR substr(col, 1, length(p || '/')) = p || '/'`),
// never with LIKE, whose case folding and "_" / "%" wildcards would let folder "a_b" reach into
// "axb/...". Every write ignores its statement's failure, as sync does statement by statement;
// a read that fails counts as finding nothing.
//
// Thread-safety: on the caller's connection, under `workspace_write_lock` for the writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/row.h"
#include "db/statement.h"

namespace kestry::db {

// The latest clearing of the pages, made here or applied, is the state row of this entity, so
// that a change older than it that arrives afterwards stays out on every device alike.
inline constexpr const char* kPagesClearedType = "workspace";
inline constexpr const char* kPagesClearedId = "pages";

// The statements of the applied mark and of an entity's state, for passes that run them through
// a statement cache (db/statement_cache.h).
inline constexpr const char* kMarkOpAppliedSql =
    "INSERT OR REPLACE INTO _sync_applied_ops (device_id, seq, hlc) VALUES (?1, ?2, ?3)";
inline constexpr const char* kReadHlcStateSql =
    "SELECT updated_hlc, base_hash, is_deleted FROM _sync_hlc_state\n"
    " WHERE entity_type = ?1 AND entity_id = ?2";
inline constexpr const char* kWriteHlcStateSql =
    "INSERT OR REPLACE INTO _sync_hlc_state\n"
    "  (entity_type, entity_id, updated_hlc, base_hash, is_deleted) VALUES (?1, ?2, ?3, ?4, ?5)";

// The highest seq this database holds for the device; nothing without a row or on failure.
std::optional<std::int64_t> query_max_applied_seq(const Connection& conn,
                                                  const std::string& device_id);

void mark_op_applied(const Connection& conn, const std::string& device_id, std::uint64_t seq,
                     const std::string& hlc);

// The applied check of a replay: whether this database has seen an entry, asked of many entries
// on one prepared statement. A failed check counts as not seen.
class AppliedOpLookup {
 public:
  explicit AppliedOpLookup(const Connection& conn);
  bool contains(const std::string& device_id, std::uint64_t seq);

 private:
  std::optional<Statement> stmt_;
};

struct EntitySyncState {
  std::string updated_hlc;
  std::optional<std::string> base_hash;
  bool is_deleted = false;
  bool operator==(const EntitySyncState&) const = default;
};

// The row reader of `kReadHlcStateSql`.
EntitySyncState map_hlc_state_row(Row& row);

std::optional<EntitySyncState> read_hlc_state(const Connection& conn,
                                              const std::string& entity_type,
                                              const std::string& entity_id);
void write_hlc_state(const Connection& conn, const std::string& entity_type,
                     const std::string& entity_id, const std::string& hlc,
                     const std::optional<std::string>& base_hash, bool is_deleted);

// The same read and writes answering their statement's outcome, for a remote apply that tells
// a transient failure from a lasting one (db/apply_step.h). No state row is `is_no_rows`.
DbResult<EntitySyncState> query_hlc_state(const Connection& conn, const std::string& entity_type,
                                          const std::string& entity_id);
DbStatus write_hlc_state_checked(const Connection& conn, const std::string& entity_type,
                                 const std::string& entity_id, const std::string& hlc,
                                 const std::optional<std::string>& base_hash, bool is_deleted);
DbStatus mark_op_applied_checked(const Connection& conn, const std::string& device_id,
                                 std::uint64_t seq, const std::string& hlc);

void write_note_shadow(const Connection& conn, const std::string& path, const std::string& hash,
                       const std::string& content, const std::string& hlc);
// The merge bases of `path` and of every path below it.
void delete_note_shadows_under(const Connection& conn, const std::string& path);
// The merge bases of exactly `from` move to `to`; those whose hash `to` already has go. Each
// keeps the stamp of its version: a move changes no text, and a delete that meets the moved
// note later tells by them whether anything was written to it after the delete.
void move_note_shadows(const Connection& conn, const std::string& from, const std::string& to);

// A path in use again no longer counts as moved away.
void forget_rename_from(const Connection& conn, const std::string& old_path);

// Keeps `_sync_renames` collapsed, so one row always leads to the current path: chains that
// ended at `old_path` or below it now end at `new_path` or below it; nothing when the two are
// equal or either is empty.
void record_rename_chain(const Connection& conn, const std::string& old_path,
                         const std::string& new_path, const std::string& hlc);

// The page's current id: itself when a page has it, else the end of its rename row, else the
// longest moved folder above it followed by the rest; else itself. Never fails.
std::string follow_recorded_renames(const Connection& conn, const std::string& path);

// The same writes answering their failure, for the note applies of remote entries. A write of
// several statements goes on past a lasting failure (as the forms above do), stops at a
// transient one, and answers the transient failure that stopped it, else the first lasting one.
DbStatus write_note_shadow_checked(const Connection& conn, const std::string& path,
                                   const std::string& hash, const std::string& content,
                                   const std::string& hlc);
DbStatus move_note_shadows_checked(const Connection& conn, const std::string& from,
                                   const std::string& to);
DbStatus record_rename_chain_checked(const Connection& conn, const std::string& old_path,
                                     const std::string& new_path, const std::string& hlc);

}  // namespace kestry::db
