// The image library's commands: save one image (its content goes to the blob store, the row
// keeps the reference), list them all with their content, delete one row.
//
// Saving and deleting hold the workspace write lock from the open to the answer, record their
// synced operation and mark the encrypted image dirty. A blob file outlives its row: blobs are
// addressed by content and may be shared with pages and other rows.
//
// Thread-safety: callable from any thread; each command opens its own connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"

namespace kestry::workspace {

struct SaveImageRequest {
  std::string filename;
  std::string mime_type;
  std::string data;
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  std::optional<uint64_t> size_bytes;  // absent: the byte length of `data`
};

// The new ImageRecord, with `data` as sent (not the reference).
Result<Json> save_image(const SaveImageRequest& request);

// Every ImageRecord, newest first, whatever folder it was saved for.
Result<Json> get_image_library();

// True when a row was deleted.
Result<Json> delete_image(const std::string& image_id);

}  // namespace kestry::workspace
