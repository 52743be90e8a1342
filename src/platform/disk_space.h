// Free space on the volume of a folder, as the calling user may use it.
//
// Thread-safety: any thread.
#pragma once

#include <sys/statvfs.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestry::platform {

// Nothing when the volume cannot be asked.
inline std::optional<uint64_t> free_bytes_for_user(const std::filesystem::path& folder) {
  struct statvfs volume {};
  if (::statvfs(folder.c_str(), &volume) != 0) return std::nullopt;
  return static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
}

}  // namespace kestry::platform
