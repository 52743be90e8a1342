// The rows an import writes: a page upserted from an imported note, and an image-library row
// for each imported picture.
//
// The statements of a chunk are kept prepared in the caller's cache: preparing the upsert costs
// more than running it.
//
// Thread-safety: run on the caller's connection under `workspace_write_lock`, the page inside
// the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/statement_cache.h"

namespace kestry::db {

struct ImportedPageRow {
  std::string id;
  std::string title;
  std::string content;
  std::optional<std::string> parent_id;
  std::optional<std::string> cover_image;
  std::string cover_width;
};

// A new row starts at one edit; an existing row takes the new texts and counts one more edit.
DbStatus upsert_imported_page(StatementCache& cache, const ImportedPageRow& row);

// Whether a row has the id; an error when the look-up failed.
DbResult<bool> imported_page_exists(StatementCache& cache, const std::string& id);

struct ImportedImageRow {
  std::string id;
  std::string vault_path;
  std::string filename;
  std::string mime_type;
  std::string data;  // a blob reference, or the data address when storing it failed
  int64_t size_bytes = 0;
};

// An id that exists already keeps its row.
DbStatus insert_imported_image(const Connection& conn, const ImportedImageRow& row);

}  // namespace kestry::db
