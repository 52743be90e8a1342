/*
 * Reads a page from its row, or from its Markdown file when the row is missing or blank, and then
 * stores the file's content in the database for the next read. The write lock is taken only around
 * that store, and a failed store does not fail the read. Blob references are expanded last, on the
 * copy handed to the caller, so the database keeps the short references.
 */
#include "workspace/pages/page_store.h"

#include "common/unicode.h"
#include "db/local_op_log.h"
#include "db/page_id.h"
#include "db/page_writes.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "workspace/blob_store.h"
#include "workspace/pages/page_file.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {
namespace {

std::optional<std::string> page_file_text(const std::string& root, const std::string& id) {
  auto file = find_page_file(root, id);
  if (!file) return std::nullopt;
  return read_page_file_text(*file);
}

// A cover image is touched only when it starts with "blob_ref:"; a reference that cannot be
// resolved stays as it is.
void expand_blob_refs(const std::string& root, db::PageContent& page) {
  page.content = resolve_blob_refs(root, page.content);
  if (page.cover_image && page.cover_image->starts_with("blob_ref:")) {
    if (auto resolved = resolve_blob_ref(root, *page.cover_image))
      page.cover_image = std::move(*resolved);
  }
}

}  // namespace

Result<std::optional<db::PageContent>> read_page_content(
    const std::optional<std::string>& workspace, const std::string& relative_path) {
  const std::string root = db::resolve_workspace(workspace).value_or("");
  auto checked = checked_page_id(root, relative_path);
  if (!checked) return checked.error();
  auto conn = db::open_workspace_db(workspace);
  if (!conn) return fail(conn.message());
  const std::string id = db::resolve_renamed_path(*conn, *checked);

  auto row = db::query_page_content_row(*conn, id);
  if (row) {
    db::PageContent page = std::move(*row);
    if (is_blank(page.content)) {
      auto text = page_file_text(root, id);
      // A file that is missing, unreadable or blank has nothing to offer, so the blank row is
      // answered as it stands and nothing is written.
      if (text && !is_blank(*text)) {
        PageFromFile file = page_from_file_text(*text);
        // Copied before the content is replaced: the update below needs the old text to recognise
        // a row that is still unchanged.
        const std::string blank = page.content;
        // Cover settings in the row win over the file's; each is filled on its own, so a row with
        // an image but no width keeps the image and takes the width.
        if (!page.cover_image) page.cover_image = file.cover_image;
        if (!page.cover_width) page.cover_width = file.cover_width.value_or("restricted");
        page.content = std::move(file.content);
        // Only while the row is still blank: a save landing meanwhile wins over the file.
        db::WriteLockUnlessHeld writer(db::write_lock_token());
        auto filled = db::fill_blank_page_row(*conn, id, blank, page.content, page.cover_image,
                                              page.cover_width);
        // Marked only when a row really changed; a count of zero or a failed update leaves the
        // vault's state alone.
        if (filled && *filled > 0) db::mark_vault_dirty();
      }
    }
    // Must follow the update above, or the expanded blobs would be written into the row.
    expand_blob_refs(root, page);
    return std::optional<db::PageContent>(std::move(page));
  }

  auto text = page_file_text(root, id);
  // Neither row nor readable file: a success holding nothing, which `read_page` answers as null.
  if (!text) return std::optional<db::PageContent>();
  // Unlike the blank row above, a blank file is accepted here: it is a page without text and gets
  // its row.
  PageFromFile file = page_from_file_text(*text);
  db::PageContent page{std::move(file.content), std::move(file.cover_image),
                       file.cover_width.value_or("restricted"), std::nullopt};
  {
    // The block ends the lock before the blobs are expanded, so other writers do not wait for that
    // work.
    db::WriteLockUnlessHeld writer(db::write_lock_token());
    auto inserted = db::insert_page_row_if_missing(
        *conn, db::NewPageRow{.id = id,
                              .content = page.content,
                              .cover_image = page.cover_image,
                              .cover_width = page.cover_width});
    if (inserted && *inserted > 0) db::mark_vault_dirty();
  }
  expand_blob_refs(root, page);
  return std::optional<db::PageContent>(std::move(page));
}

}  // namespace kestry::workspace::pages
