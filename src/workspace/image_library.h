// The image library as the front end gets it: the stored images with their content, a blob
// reference turned back into the image it stands for.
//
// A reference that cannot be resolved (missing file, locked vault, damaged file) stays in
// `data` as it is, as in a page read.
//
// Thread-safety: run on the caller's connection.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/library_rows.h"

namespace kestry::workspace {

// Newest first. `workspace` is the command's workspace; absent means the configured one.
std::vector<db::ImageRecord> list_image_library(const db::Connection& conn,
                                                const std::optional<std::string>& workspace);

}  // namespace kestry::workspace
