/*
 * Holds the SQL for merging a database copy, as thin wrappers over the query helpers. List reads
 * pass each row through a mapper; one-row reads return the value or a DbError, with an absent row
 * as an error of its own kind; existence checks return success for a match. Writes open no
 * transaction, so grouping them is up to the caller.
 */
#include "db/copy_merge_rows.h"

#include "db/query.h"

namespace kestry::db {

// Columns are taken by position, so the order must match the SELECT in `read_all_note_shadows`; as
// all four are read as text, two swapped columns would raise no error.
NoteShadowRow map_scope_page_row(Row& row) {
  NoteShadowRow shadow;
  shadow.relative_path = row.text(0);
  shadow.base_hash = row.text(1);
  shadow.base_content = row.text(2);
  shadow.updated_hlc = row.text(3);
  return shadow;
}

RenameRow map_sync_text_triple_row(Row& row) {
  RenameRow rename;
  rename.old_path = row.text(0);
  rename.new_path = row.text(1);
  rename.updated_hlc = row.text(2);
  return rename;
}

// The first three columns must hold text, while a NULL in the last three becomes an empty
// optional, so a note without a parent or cover is still listed.
CopyPageRow map_sync_merge_row(Row& row) {
  CopyPageRow page;
  page.id = row.text(0);
  page.title = row.text(1);
  page.content = row.text(2);
  page.parent_id = row.optional_text(3);
  page.cover_image = row.optional_text(4);
  page.cover_width = row.optional_text(5);
  return page;
}

std::vector<NoteShadowRow> read_all_note_shadows(const Connection& conn) {
  return query_list_skipping(
      conn, "SELECT relative_path, base_hash, base_content, updated_hlc FROM _note_shadows", {},
      map_scope_page_row);
}

std::vector<RenameRow> read_all_renames(const Connection& conn) {
  return query_list_skipping(conn, "SELECT old_path, new_path, updated_hlc FROM _sync_renames", {},
                             map_sync_text_triple_row);
}

std::vector<CopyPageRow> read_all_pages_for_merge(const Connection& conn) {
  return query_list_skipping(
      conn, "SELECT id, title, content, parent_id, cover_image, cover_width FROM pages", {},
      map_sync_merge_row);
}

DbResult<NoteClockRow> query_row_text_int(const Connection& conn, const std::string& note_id) {
  return query_row(conn,
                   "SELECT updated_hlc, is_deleted FROM _sync_hlc_state\n"
                   " WHERE entity_type = 'note' AND entity_id = ?1",
                   {note_id}, [](Row& row) {
                     NoteClockRow clock;
                     clock.updated_hlc = row.text(0);
                     clock.is_deleted = row.flag(1);
                     return clock;
                   });
}

DbResult<std::string> query_note_clock_stamp(const Connection& conn, const std::string& note_id) {
  return query_row_first_text(
      conn, "SELECT updated_hlc FROM _sync_hlc_state WHERE entity_type = 'note' AND entity_id = ?1",
      {note_id});
}

DbResult<std::string> query_note_content(const Connection& conn, const std::string& id) {
  return query_row_first_text(conn, "SELECT content FROM pages WHERE id = ?1 LIMIT 1", {id});
}

DbStatus query_shadow_exists_either(const Connection& conn, const std::string& path,
                                    const std::string& other_path, const std::string& hash) {
  // The brackets matter: AND binds tighter than OR, so without them a row of the first path would
  // match whatever its hash.
  return query_row_exists(conn,
                          "SELECT 1 FROM _note_shadows\n"
                          " WHERE (relative_path = ?1 OR relative_path = ?2) AND base_hash = ?3\n"
                          " LIMIT 1",
                          {path, other_path, hash});
}

// Both given texts are shut out before the newest is picked: with bases A, B and C stamped 1, 2
// and 3, passing the hashes of A and C yields B. When no third base is held, the result is the
// no-row error.
DbResult<std::string> query_newest_base_other_than(const Connection& conn, const std::string& path,
                                                   const std::string& hash_a,
                                                   const std::string& hash_b) {
  return query_row_first_text(conn,
                              "SELECT base_content FROM _note_shadows\n"
                              " WHERE relative_path = ?1 AND base_hash != ?2 AND base_hash != ?3\n"
                              " ORDER BY updated_hlc DESC LIMIT 1",
                              {path, hash_a, hash_b});
}

DbStatus query_rename_recorded(const Connection& conn, const std::string& old_path,
                               const std::string& new_path) {
  return query_row_exists(
      conn, "SELECT 1 FROM _sync_renames WHERE old_path = ?1 AND new_path = ?2 LIMIT 1",
      {old_path, new_path});
}

DbStatus insert_note_shadow_if_absent(const Connection& conn, const NoteShadowRow& shadow) {
  // A row skipped by OR IGNORE is a success too, and `status_of` drops the count, so the caller
  // cannot tell an insert from a kept row.
  return status_of(conn.execute(
      "INSERT OR IGNORE INTO _note_shadows (relative_path, base_hash, base_content, updated_hlc)\n"
      "  VALUES (?1, ?2, ?3, ?4)",
      {shadow.relative_path, shadow.base_hash, shadow.base_content, shadow.updated_hlc}));
}

// A plain INSERT: a page that breaks a constraint of the table comes back as an error, and the row
// already there stays.
DbStatus insert_merged_page(const Connection& conn, const CopyPageRow& page) {
  return status_of(conn.execute(
      "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at,\n"
      "                   updated_at)\n"
      "  VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)",
      {page.id, page.title, page.content, page.parent_id, page.cover_image,
       page.cover_width.value_or("restricted")}));
}

DbStatus update_merged_page_content(const Connection& conn, const std::string& id,
                                    const std::string& content) {
  // An id that matches no row changes nothing and still reports success, since the count is
  // dropped.
  return status_of(
      conn.execute("UPDATE pages SET content = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
                   {content, id}));
}

}  // namespace kestry::db
