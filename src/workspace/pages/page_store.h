// The page content store: reading and writing the row of a page, which holds the page's
// authoritative content, with everything that follows a write (merge base, blob store, tags,
// full-text row, Markdown mirror, sync operation, dirty mark).
//
// Page ids come as relative paths with or without trailing ".md" (all removed) and are mapped
// through the renames sync learned of. Ids inside the data folder are refused
// (db::kDataFolderPageMessage, db/page_id.h).
//
// Thread-safety: callable from any thread. `save_page_content` takes `db::workspace_write_lock`
// itself, so its caller must not hold it; `read_page_content` takes no lock.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "db/page_rows.h"

namespace kestry::workspace::pages {

// What a save does with one cover field.
struct CoverChange {
  enum class Kind { keep, set, clear };
  Kind kind = Kind::keep;
  std::string value;  // for `set`

  static CoverChange keep() { return {}; }
  static CoverChange set(std::string text) { return {Kind::set, std::move(text)}; }
  static CoverChange clear() { return {Kind::clear, {}}; }
};

// The page, or nothing when it has neither a row nor a file. A missing row, or one whose
// content is blank, is filled from the page's Markdown file (page_file.h): a blank row takes
// the file's body and, where the row has none, its cover settings. Blob references in the
// content and a cover image that is one are turned back into their texts; a reference that
// cannot be resolved stays. `workspace` absent means the configured one.
Result<std::optional<db::PageContent>> read_page_content(
    const std::optional<std::string>& workspace, const std::string& relative_path);

// Stores the page. Content absent keeps the stored content; for a page without a row it is
// taken from the page's file when there is one (so the file's text is never overwritten by an
// empty page), else empty. Cover image: set, cleared or kept; an inline image moves to the blob
// store. Cover width: set, cleared to "restricted", or kept ("restricted" when nothing is
// stored). Fails only when the database cannot be opened or the row cannot be written; the
// merge base, tags, index row, mirror file and sync operation are best-effort.
Status save_page_content(const std::optional<std::string>& workspace,
                         const std::string& relative_path,
                         const std::optional<std::string>& content, const CoverChange& cover_image,
                         const CoverChange& cover_width);

}  // namespace kestry::workspace::pages
