// The workspace manifest, `.kestry/workspace.json`: a JSON object shared by two writers, the
// workspace settings (Markdown mirroring, creation) and the vault (its key envelopes). Because
// it carries the key envelopes, and travels to other devices with the folder, it is never
// overwritten unless it was read whole:
//
//   auto lock = lock_manifest();                 // every read-modify-write holds it
//   auto manifest = read_manifest(workspace);    // nothing when absent; error when unreadable
//   ... change the object ...
//   write_manifest(workspace, object);           // keys sorted, two-space indent, atomic
//
// Thread-safety: the lock is one process-wide mutex; reading and writing without it is only
// for a caller that does not modify (a read can race a writer, but never sees a torn file).
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

#include "common/json.h"
#include "common/result.h"

namespace kestry::workspace {

std::filesystem::path kestry_dir(const std::filesystem::path& workspace);
std::filesystem::path manifest_path(const std::filesystem::path& workspace);

// Held for the whole of every read-modify-write of any workspace's manifest.
[[nodiscard]] std::unique_lock<std::mutex> lock_manifest();

// The manifest's JSON value (any JSON, not necessarily an object), or nothing when the file
// does not exist; an error when it exists but cannot be read or is not valid JSON.
Result<std::optional<Json>> read_manifest(const std::filesystem::path& workspace);

// Writes the manifest with its keys in ascending byte order (nested objects too), indented by
// two spaces, through an atomic replace. Creates no folder: `.kestry` must exist.
Status write_manifest(const std::filesystem::path& workspace, const Json& manifest);

}  // namespace kestry::workspace
