// The rows that still hold pictures inline ("data:image/..." texts), for moving them into the
// blob store: page contents that contain one and image rows that are one.
//
// Thread-safety: run on the caller's connection, under `workspace_write_lock` for the write.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// (id, content) of every page whose content contains an inline picture; rows that cannot be
// read are left out, and a failing query gives none.
std::vector<std::pair<std::string, std::string>> list_pages_with_inline_images(
    const Connection& conn);

// (id, data) of every image row whose data is an inline picture, read the same way.
std::vector<std::pair<std::string, std::string>> list_inline_image_rows(const Connection& conn);

DbResult<int64_t> set_image_data(const Connection& conn, const std::string& id,
                                 const std::string& data);

}  // namespace kestry::db
