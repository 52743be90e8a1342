// Taking in the database copies that file-syncing services leave: a `kestry.db` replaced behind
// the process, and conflict copies beside it ("kestry (2).db"). Each is opened as a private
// in-memory image, checked, and merged note by note into the live database.
//
// A copy file is deleted only when it is empty or after its merge went through whole; one that
// cannot be opened yet (still arriving, sealed with another key, damaged) stays for the next
// ingest.
//
// Thread-safety: on the caller's connection, under the workspace write lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "db/connection.h"

namespace kestry::sync {

using ImageKey = std::optional<std::span<const std::uint8_t>>;

// The number of notes inserted or changed.
std::uint64_t merge_replaced_db_file(const std::string& workspace, const db::Connection& live,
                                     ImageKey key);
std::uint64_t merge_db_conflict_copies(const std::string& workspace, const db::Connection& live,
                                       ImageKey key);

}  // namespace kestry::sync
