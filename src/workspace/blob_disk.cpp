/*
 * Replaces blob files on disk and keeps a process-wide map, guarded by one mutex, from path to the
 * identity and form last checked there, so callers can skip work while the identity still matches.
 */
#include "workspace/blob_disk.h"

#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

struct VerifiedEntry {
  FileIdentity identity;
  bool sealed = false;
};

std::mutex g_verified_mutex;
std::unordered_map<std::string, VerifiedEntry> g_verified;

}  // namespace

Result<FileIdentity> replace_blob_file(const fs::path& path, std::string_view bytes,
                                       bool sync_folder) {
  const Flush flush = sync_folder ? Flush::file_and_folder : Flush::file;
  if (auto failure = replace_file(path, bytes, flush))
    return fail(describe_os_error(failure->code));
  // Taken after the rename, because the identity has to be that of the new file. If none can be
  // had, the caller gets the text for ENOENT.
  auto identity = identify_file(path);
  if (!identity) return fail(describe_os_error(std::error_code(ENOENT, std::system_category())));
  return *identity;
}

void remember_verified_blob(const fs::path& path, const FileIdentity& identity, bool sealed) {
  std::lock_guard lock(g_verified_mutex);
  g_verified[path.native()] = VerifiedEntry{identity, sealed};
}

std::optional<bool> verified_blob_form(const fs::path& path, const FileIdentity& identity) {
  std::lock_guard lock(g_verified_mutex);
  auto it = g_verified.find(path.native());
  // A mismatch leaves the old entry in place; the next remember_verified_blob for the path
  // overwrites it.
  if (it == g_verified.end() || !(it->second.identity == identity)) return std::nullopt;
  return it->second.sealed;
}

}  // namespace kestry::workspace
