/*
 * Writes changes made on other devices: row statements run through an ApplyStep, then the entity's
 * clock and deletion flag go to the sync state. A delete leaves a state marked deleted, and the
 * read functions use these states and the note shadows to tell whether something newer is already
 * here. The upserts compare no clocks, so that question must be asked before them; the path delete
 * and the clearing of pages can spare newer rows themselves. Clocks are compared as text, so text
 * order must be time order.
 */
#include "db/remote_apply_rows.h"

#include "db/query.h"

namespace kestry::db {
namespace {

// `col` is `?1` or lies below it (`?2` is `?1` followed by "/").
std::string at_or_below(const std::string& column) {
  // Compares a prefix instead of using LIKE, where "%" and "_" in a path would be wildcards and
  // ASCII case would not count. The "/" ends the prefix at a whole name: "a/b" covers "a/b/c" but
  // not "a/bc".
  return "(" + column + " = ?1 OR substr(" + column + ", 1, length(?2)) = ?2)";
}

// The rows of `table` whose entity has no state newer than `?1`.
std::string not_newer(const std::string& table, const std::string& types) {
  // The types come as a quoted list ready for IN. A row without a state counts as not newer, and
  // so does one whose clock equals the bound one.
  return "NOT EXISTS (SELECT 1 FROM _sync_hlc_state s WHERE s.entity_type IN (" + types +
         ") AND s.entity_id = " + table + ".id AND s.updated_hlc > ?1)";
}

}  // namespace

std::optional<EntitySyncState> read_remote_state(ApplyStep& step, const std::string& type,
                                                 const std::string& id) {
  return step.query(kReadHlcStateSql, {type, id}, map_hlc_state_row);
}

void write_remote_state(ApplyStep& step, const std::string& type, const std::string& id,
                        const std::string& hlc, bool deleted) {
  step.run(kWriteHlcStateSql, {type, id, hlc, std::nullopt, deleted ? 1 : 0});
}

void mark_remote_applied(ApplyStep& step, const std::string& device_id, std::uint64_t seq,
                         const std::string& hlc) {
  step.run(kMarkOpAppliedSql, {device_id, seq, hlc});
}

std::optional<std::string> read_pages_cleared_hlc(ApplyStep& step) {
  // Clearing the pages is kept as a state under one fixed type and id; nothing here means no
  // clearing is on record.
  auto state = read_remote_state(step, kPagesClearedType, kPagesClearedId);
  if (!state) return std::nullopt;
  return state->updated_hlc;
}

bool remote_page_exists(ApplyStep& step, const std::string& id) {
  return step.query("SELECT 1 FROM pages WHERE id = ?1", {id}, [](Row&) { return true; })
      .has_value();
}

void upsert_remote_folder(ApplyStep& step, const std::string& path, const std::string& title,
                          const std::optional<std::string>& parent, const std::string& hlc) {
  // A folder now stands at this path again, so a rename recorded away from it no longer holds.
  step.run("DELETE FROM _sync_renames WHERE old_path = ?1", {path});
  // Only a new row gets the empty content; a page that already has this id keeps its own, because
  // the update leaves that column out.
  step.run(
      "INSERT INTO pages (id, title, parent_id, content, updated_at)\n"
      "  VALUES (?1, ?2, ?3, '', CURRENT_TIMESTAMP)\n"
      "  ON CONFLICT(id) DO UPDATE SET title = excluded.title, parent_id = excluded.parent_id,\n"
      "    updated_at = CURRENT_TIMESTAMP",
      {path, title, parent});
  write_remote_state(step, "folder", path, hlc, false);
}

void delete_remote_path(ApplyStep& step, const std::string& path, const std::string& hlc,
                        bool spare_newer) {
  // The clock is bound only when the statements contain ?3, as SQLite refuses a value for a
  // parameter a statement does not have.
  const Params both = spare_newer ? Params{path, path + "/", hlc} : Params{path, path + "/"};
  // A page below that was written after the delete stays, with what belongs to it: a device
  // that applied that write after the delete has it too.
  const auto unless_newer = [spare_newer](const std::string& column) -> std::string {
    // Only a live state with a strictly later clock spares a row; on a tie the delete wins, and a
    // later deletion spares nothing. The deletes below do not touch the state table, so they judge
    // a path alike.
    if (!spare_newer) return "";
    return " AND NOT EXISTS (SELECT 1 FROM _sync_hlc_state s WHERE s.entity_type IN ('note', "
           "'folder') AND s.entity_id = " +
           column + " AND s.is_deleted = 0 AND s.updated_hlc > ?3)";
  };
  // Tasks and events first: deleting a page sets their link to NULL, after which they would no
  // longer be found by it.
  step.run("DELETE FROM tasks WHERE " + at_or_below("page_id") + unless_newer("page_id"), both);
  step.run("DELETE FROM events WHERE " + at_or_below("page_id") + unless_newer("page_id"), both);
  step.run("DELETE FROM pages WHERE " + at_or_below("id") + unless_newer("id"), both);
  step.run("DELETE FROM pages_fts WHERE " + at_or_below("id") + unless_newer("id"), both);
  step.run("DELETE FROM _note_shadows WHERE " + at_or_below("relative_path") +
               unless_newer("relative_path"),
           both);
  // Recorded as a note even when the path was a folder, because remote_deleted_after asks for that
  // type alone.
  write_remote_state(step, "note", path, hlc, true);
}

bool remote_deleted_after(ApplyStep& step, const std::string& path, const std::string& hlc) {
  // A path delete records a state for its own path, not for those below, so the ancestors are
  // asked too: "a/b/c" is looked up as "a/b/c", "a/b" and "a".
  for (std::size_t end = path.size(); end != std::string::npos && end > 0;
       end = path.rfind('/', end - 1)) {
    const auto state = read_remote_state(step, "note", path.substr(0, end));
    if (state && state->is_deleted && state->updated_hlc > hlc) return true;
  }
  return false;
}

bool remote_version_after(ApplyStep& step, const std::string& path, const std::string& hlc) {
  // Looks downward where the function above looks upward: one later shadow at the path or below it
  // is enough, and its clock comes from the shadow row, not from the sync state.
  return step
      .query("SELECT 1 FROM _note_shadows WHERE " + at_or_below("relative_path") +
                 " AND updated_hlc > ?3 LIMIT 1",
             {path, path + "/", hlc}, [](Row&) { return true; })
      .has_value();
}

// Columns the operation does not carry, such as description, recurrence and notifications, get
// defaults in a new row and are left out of the update, so values already set on this device
// survive.
void upsert_remote_task(ApplyStep& step, const UpsertTaskOp& op,
                        const std::optional<std::string>& page, const std::string& hlc) {
  // A task without a priority has the table's own "None": NULL would fail the row whole.
  step.run(
      "INSERT INTO tasks (id, title, description, status, priority, due_date, recurring,\n"
      "    recurring_frequency, notifications, notification_time, block_anchor, page_id,\n"
      "    created_at, updated_at)\n"
      "  VALUES (?1, ?2, NULL, ?3, COALESCE(?4, 'None'), ?5, 0, NULL, 0, NULL, NULL, ?6,\n"
      "    CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)\n"
      "  ON CONFLICT(id) DO UPDATE SET title = excluded.title, status = excluded.status,\n"
      "    priority = excluded.priority, due_date = excluded.due_date,\n"
      "    page_id = excluded.page_id, updated_at = CURRENT_TIMESTAMP",
      {op.id, op.title, op.status, op.priority, op.due_date, page});
  write_remote_state(step, "task", op.id, hlc, false);
}

// The state is written even when no row had the id, which puts a delete on record that arrives
// before the task itself.
void delete_remote_task(ApplyStep& step, const std::string& id, const std::string& hlc) {
  step.run("DELETE FROM tasks WHERE id = ?1", {id});
  write_remote_state(step, "task", id, hlc, true);
}

// As for tasks, the update leaves recurrence, notifications, block anchor and creation time as
// they are on this device. The date and page link are the caller's arguments, not read from the
// operation here.
void upsert_remote_event(ApplyStep& step, const UpsertEventOp& op, const std::string& date,
                         const std::optional<std::string>& page, const std::string& hlc) {
  step.run(
      "INSERT INTO events (id, title, date, start_time, end_time, is_all_day, recurring,\n"
      "    recurring_frequency, notifications, notification_time, block_anchor, page_id,\n"
      "    created_at, updated_at)\n"
      "  VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, NULL, 0, NULL, NULL, ?7,\n"
      "    CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)\n"
      "  ON CONFLICT(id) DO UPDATE SET title = excluded.title, date = excluded.date,\n"
      "    start_time = excluded.start_time, end_time = excluded.end_time,\n"
      "    is_all_day = excluded.is_all_day, page_id = excluded.page_id,\n"
      "    updated_at = CURRENT_TIMESTAMP",
      {op.id, op.title, date, op.start_time, op.end_time, op.is_all_day ? 1 : 0, page});
  write_remote_state(step, "event", op.id, hlc, false);
}

void delete_remote_event(ApplyStep& step, const std::string& id, const std::string& hlc) {
  step.run("DELETE FROM events WHERE id = ?1", {id});
  write_remote_state(step, "event", id, hlc, true);
}

// A row with the same id is replaced whole, unlike the updates in place above. Its vault path is
// the workspace given by the caller.
void save_remote_image(ApplyStep& step, const SaveImageOp& op, const std::string& workspace,
                       const std::string& hlc) {
  // A missing size is stored as NULL, not 0. The return type is spelled out because the two
  // branches return different types.
  const auto optional_number = [](const std::optional<uint32_t>& n) -> SqlValue {
    if (!n) return nullptr;
    return static_cast<int64_t>(*n);
  };
  step.run(
      "INSERT OR REPLACE INTO images (id, vault_path, filename, mime_type, data, width, height,\n"
      "    size_bytes, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
      {op.id, workspace, op.filename, op.mime_type, op.data_or_blob_ref, optional_number(op.width),
       optional_number(op.height), op.size_bytes, op.created_at});
  write_remote_state(step, "image", op.id, hlc, false);
}

void delete_remote_image(ApplyStep& step, const std::string& id, const std::string& hlc) {
  step.run("DELETE FROM images WHERE id = ?1", {id});
  write_remote_state(step, "image", id, hlc, true);
}

void import_remote_dictionary(ApplyStep& step, const ImportDictionaryOp& op,
                              const std::string& workspace, const std::string& hlc) {
  // An update in place, not a replacement: replacing the row would take its words with it
  // (they cascade from it), and the words it had stay.
  step.run(
      "INSERT INTO custom_dictionaries (id, vault_path, name, language, word_count, created_at,\n"
      "    updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)\n"
      "  ON CONFLICT(id) DO UPDATE SET vault_path = excluded.vault_path, name = excluded.name,\n"
      "    language = excluded.language, word_count = excluded.word_count,\n"
      "    created_at = excluded.created_at, updated_at = excluded.updated_at",
      {op.id, workspace, op.name, op.language, op.words.size(), op.created_at, op.updated_at});
  // Comes after the dictionary row the words refer to. OR IGNORE skips a word that would break a
  // uniqueness rule instead of failing the statement.
  for (const std::string& word : op.words) {
    step.run("INSERT OR IGNORE INTO dictionary_words (dictionary_id, word) VALUES (?1, ?2)",
             {op.id, word});
  }
  write_remote_state(step, "dict", op.id, hlc, false);
}

void delete_remote_dictionary(ApplyStep& step, const std::string& id, const std::string& hlc) {
  // The words are deleted explicitly and first, so their removal does not depend on the cascade.
  step.run("DELETE FROM dictionary_words WHERE dictionary_id = ?1", {id});
  step.run("DELETE FROM custom_dictionaries WHERE id = ?1", {id});
  write_remote_state(step, "dict", id, hlc, true);
}

// With a clear at clock 5, a page at clock 7 stays, while one at 5 or without a state goes. The
// order matters: pages, tasks and events go by their clocks first, and the dependent tables are
// then trimmed to what is left.
void clear_remote_pages(ApplyStep& step, const std::string& hlc) {
  const Params at{hlc};
  step.run("DELETE FROM pages WHERE " + not_newer("pages", "'note', 'folder'"), at);
  step.run("DELETE FROM pages_fts WHERE id NOT IN (SELECT id FROM pages)");
  // A task is judged by its own clock, so a newer one stays even when its page has gone.
  step.run("DELETE FROM tasks WHERE " + not_newer("tasks", "'task'"), at);
  step.run("DELETE FROM events WHERE " + not_newer("events", "'event'"), at);
  // Tags have no state of their own: they stay with the pages, tasks and events that stay.
  step.run(
      "DELETE FROM item_tags WHERE NOT (\n"
      "  (item_type = 'page' AND item_id IN (SELECT id FROM pages)) OR\n"
      "  (item_type = 'task' AND item_id IN (SELECT id FROM tasks)) OR\n"
      "  (item_type = 'event' AND item_id IN (SELECT id FROM events)))");
  // Must follow the trimming of item_tags, or tags used only by deleted items would still count as
  // used.
  step.run("DELETE FROM tags WHERE id NOT IN (SELECT tag_id FROM item_tags)");
  step.run("DELETE FROM _note_shadows WHERE relative_path NOT IN (SELECT id FROM pages)");
  const auto before = read_pages_cleared_hlc(step);
  // The recorded clock only moves forward: an older clear arriving late still deletes what it
  // covers but does not replace a later one.
  if (!before || *before < hlc)
    write_remote_state(step, kPagesClearedType, kPagesClearedId, hlc, true);
}

}  // namespace kestry::db
