#include "workspace/pages/page_store.h"

#include <algorithm>
#include <mutex>

#include "common/sha256.h"
#include "common/time.h"
#include "db/local_op_log.h"
#include "db/note_shadows.h"
#include "db/page_fts.h"
#include "db/page_id.h"
#include "db/page_indexer.h"
#include "db/page_writes.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "format/cover_front_matter.h"
#include "format/html_to_markdown.h"
#include "workspace/blob_store.h"
#include "workspace/markdown_mirror.h"
#include "workspace/pages/page_file.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {
namespace {

constexpr std::string_view kInlineImagePrefix = "data:image/";

std::optional<std::string> apply(const CoverChange& change, std::optional<std::string> stored) {
  switch (change.kind) {
    case CoverChange::Kind::set: return change.value;
    case CoverChange::Kind::clear: return std::nullopt;
    case CoverChange::Kind::keep: break;
  }
  return stored;
}

}  // namespace

Status save_page_content(const std::optional<std::string>& workspace,
                         const std::string& relative_path,
                         const std::optional<std::string>& content, const CoverChange& cover_image,
                         const CoverChange& cover_width) {
  const std::string root = db::resolve_workspace(workspace).value_or("");
  auto checked = checked_page_id(root, relative_path);
  if (!checked) return checked.error();
  std::string id = std::move(*checked);

  db::WorkspaceWriteLock lock;
  auto conn = db::open_workspace_db(workspace);
  if (!conn) return fail(conn.message());
  id = db::resolve_renamed_path(*conn, id);

  std::optional<db::PageContent> stored;
  if (auto row = db::query_page_content_row(*conn, id)) stored = std::move(*row);
  const bool has_row = stored.has_value();
  if (!has_row) {
    if (auto named = check_new_page_name(id); !named) return named.error();
  }
  if (!has_row && !content) {
    // A page that so far lives only as its Markdown file: its text is the stored content.
    if (auto file = find_page_file(root, id)) {
      if (auto text = read_page_file_text(*file)) {
        PageFromFile page = page_from_file_text(*text);
        stored = db::PageContent{std::move(page.content), std::move(page.cover_image),
                                 std::move(page.cover_width), std::nullopt};
      }
    }
  }

  // Views, not a conditional of strings: that would copy a given text whole before its images
  // are moved out.
  const std::string_view given =
      content ? std::string_view(*content)
              : (stored ? std::string_view(stored->content) : std::string_view());
  std::string new_content = externalize_inline_images(root, given);
  std::optional<std::string> new_cover =
      apply(cover_image, stored ? stored->cover_image : std::nullopt);
  if (new_cover && new_cover->starts_with(kInlineImagePrefix)) {
    if (auto ref = store_content_blob(root, *new_cover)) new_cover = std::move(*ref);
  }
  const std::string new_width =
      apply(cover_width, stored ? stored->cover_width : std::nullopt).value_or("restricted");
  int64_t changed_at = std::max<int64_t>(unix_millis_now(), 0);

  // The mirror's text goes to its temporary file first and is put in place after the commit:
  // the row written after it carries a change time no earlier than the file's, and is written
  // once (stamping it afterwards rewrote a large page's whole row).
  std::optional<PendingMirror> mirror;
  if (!root.empty() && is_mirroring_on(root)) {
    mirror = PendingMirror::write(
        root, id,
        format::build_cover_front_matter(format::html_to_markdown(new_content), new_cover,
                                         new_width));
    if (mirror) changed_at = mirror->modified_ms();
  }

  // One transaction from the merge base to the op: the row, its tags and its index row never
  // disagree, and a save costs one commit. A page of a great many tags is the exception: its
  // tags and index row follow shortly after, from the page indexer.
  auto tx = db::Transaction::begin(*conn);
  if (!tx) return fail(tx.message());
  std::optional<std::string> base_hash;
  if (has_row) {
    base_hash = sha256_hex(stored->content);
    db::seed_note_shadow(*conn, id, *base_hash, stored->content);
  }
  if (auto written = db::upsert_saved_page_row(*conn, id, new_content, new_cover, new_width);
      !written)
    return fail(written.message());
  const bool index_later = db::index_page_or_leave_it(*conn, id, new_content);

  // The op takes the text: nothing reads it after this.
  auto recorded = db::record_local_op_held(
      root, *conn,
      db::UpsertNoteOp{id, std::move(new_content), base_hash, new_cover, new_width, changed_at});
  if (!recorded) return fail(recorded.message());
  if (auto committed = tx->commit(); !committed) return fail(committed.message());
  recorded->keep();
  if (mirror) (void)mirror->put_in_place();
  db::mark_vault_dirty();
  if (index_later) db::index_unindexed_pages(workspace);
  return {};
}

}  // namespace kestry::workspace::pages
