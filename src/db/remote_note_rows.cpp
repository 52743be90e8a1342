/*
 * Turns the database work of a remote note edit or move into small statements on the caller's
 * connection, each answering a status or typed rows. Nothing is kept between calls and no
 * transaction is opened here, so a change made of several calls is only whole if the caller groups
 * them. For a move the order matters: write the new page, repoint its tasks and events, then
 * delete the old page, because the schema ties their page_id to pages.
 */
#include "db/remote_note_rows.h"

#include "db/page_id.h"
#include "db/query.h"

namespace kestry::db {

DbStatus query_note_exists(const Connection& conn, const std::string& id) {
  return query_row_exists(conn, "SELECT 1 FROM pages WHERE id = ?1 LIMIT 1", {id});
}

DbResult<NoteRow> query_note_row(const Connection& conn, const std::string& id) {
  return query_row(conn,
                   "SELECT content, cover_image, cover_width FROM pages WHERE id = ?1 LIMIT 1",
                   {id}, [](Row& row) {
                     // The content must be text, so a NULL there fails the row, while either cover
                     // column may be NULL.
                     std::string content = row.text(0);
                     std::optional<std::string> image = row.optional_text(1);
                     return NoteRow{std::move(content), std::move(image), row.optional_text(2)};
                   });
}

DbStatus upsert_note_row(const Connection& conn, const std::string& id, const NoteRow& note) {
  // An upsert rather than a replace: replacing would delete the old row first, resetting its
  // counts and favourite and, with foreign keys enforced, setting the page_id of its tasks and
  // events to NULL. The cover columns are overwritten along with the content, not merged with what
  // is stored.
  return status_of(conn.execute(
      "INSERT INTO pages (id, title, parent_id, content, cover_image, cover_width, updated_at)\n"
      "  VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP)\n"
      "  ON CONFLICT(id) DO UPDATE SET title = excluded.title, parent_id = excluded.parent_id,\n"
      "    content = excluded.content, cover_image = excluded.cover_image,\n"
      "    cover_width = excluded.cover_width, updated_at = CURRENT_TIMESTAMP",
      {id, page_title_of(id), page_parent_of(id), note.content, note.cover_image,
       note.cover_width}));
}

DbStatus delete_note_row(const Connection& conn, const std::string& id) {
  // With foreign keys enforced, ON DELETE SET NULL clears the page_id of tasks and events still
  // pointing here, after which repoint_note_items could no longer find them. An id that has no row
  // is no error.
  return status_of(conn.execute("DELETE FROM pages WHERE id = ?1", {id}));
}

DbStatus repoint_note_items(const Connection& conn, const std::string& from,
                            const std::string& to) {
  // With foreign keys enforced the page `to` must already exist. A failure here leaves the events
  // untried; a failure of the second statement leaves the tasks already changed until the caller
  // rolls back.
  if (auto tasks = conn.execute("UPDATE tasks SET page_id = ?1 WHERE page_id = ?2", {to, from});
      !tasks)
    return tasks.error();
  return status_of(conn.execute("UPDATE events SET page_id = ?1 WHERE page_id = ?2", {to, from}));
}

namespace {

// Reads by position, so both rename queries must select old path, new path and stamp in this
// order.
RenameRow read_rename_row(Row& row) {
  std::string old_path = row.text(0);
  std::string new_path = row.text(1);
  return RenameRow{std::move(old_path), std::move(new_path), row.text(2)};
}

}  // namespace

DbResult<RenameRow> query_rename_from(const Connection& conn, const std::string& old_path) {
  return query_row(conn,
                   "SELECT old_path, new_path, updated_hlc FROM _sync_renames WHERE old_path = ?1",
                   {old_path}, read_rename_row);
}

DbStatus delete_rename_from(const Connection& conn, const std::string& old_path) {
  return status_of(conn.execute("DELETE FROM _sync_renames WHERE old_path = ?1", {old_path}));
}

DbResult<std::vector<RenameRow>> query_renames_longest_first(const Connection& conn) {
  return query_list_strict(
      conn,
      "SELECT old_path, new_path, updated_hlc FROM _sync_renames ORDER BY LENGTH(old_path) DESC",
      {}, read_rename_row);
}

DbResult<std::vector<std::string>> query_note_paths_below(const Connection& conn,
                                                          const std::string& folder) {
  // For the folder "work" the prefix is "work/", which matches "work/a.md" but neither "work"
  // itself nor "workshop/a.md". The second select adds paths that still have a merge base but no
  // page row. An empty folder gives the prefix "/", not every path.
  return query_list_strict(conn,
                           "SELECT id FROM pages WHERE substr(id, 1, length(?1)) = ?1\n"
                           "UNION SELECT relative_path FROM _note_shadows\n"
                           "  WHERE substr(relative_path, 1, length(?1)) = ?1\n"
                           "ORDER BY 1",
                           {folder + "/"}, [](Row& row) { return row.text(0); });
}

DbStatus query_shadow_exists(const Connection& conn, const std::string& path,
                             const std::string& hash) {
  return query_row_exists(
      conn, "SELECT 1 FROM _note_shadows WHERE relative_path = ?1 AND base_hash = ?2 LIMIT 1",
      {path, hash});
}

DbResult<std::string> query_shadow_content(const Connection& conn, const std::string& path,
                                           const std::string& hash) {
  return query_row_first_text(
      conn,
      "SELECT base_content FROM _note_shadows WHERE relative_path = ?1 AND base_hash = ?2 LIMIT 1",
      {path, hash});
}

DbResult<std::string> query_newest_shadow_other_than(const Connection& conn,
                                                     const std::string& path,
                                                     const std::string& hash_a,
                                                     const std::string& hash_b) {
  // Newest means the greatest updated_hlc compared as text. With bases h1, h2 and h3 stamped in
  // that order, leaving out h3 and h1 answers h2. The two hashes may be equal, and then only one
  // base is left out.
  return query_row_first_text(conn,
                              "SELECT base_content FROM _note_shadows\n"
                              " WHERE relative_path = ?1 AND base_hash != ?2 AND base_hash != ?3\n"
                              " ORDER BY updated_hlc DESC LIMIT 1",
                              {path, hash_a, hash_b});
}

DbStatus query_conflict_exists(const Connection& conn, const std::string& id) {
  // The resolved column is not looked at, so a conflict already settled counts as existing too.
  return query_row_exists(conn, "SELECT 1 FROM _document_conflicts WHERE id = ?1", {id});
}

}  // namespace kestry::db
