/*
 * Collects a file or entry piece by piece until it ends or would pass the cap. Passing the cap is
 * a flagged success, not an error, so callers have to check over_cap.
 */
#include "importer/capped_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/atomic_file.h"
#include "common/unique_fd.h"

namespace kestry::importer {

bool append_within_cap(EntryData& data, std::string_view piece, uint64_t cap) {
  // Exactly the cap still fits: with a cap of 10 and 8 bytes held, 2 more are kept, while 3 more
  // drop everything.
  if (data.bytes.size() + piece.size() > cap) {
    data.bytes = std::string();
    data.over_cap = true;
    return false;
  }
  data.bytes.append(piece);
  return true;
}

Result<EntryData> read_file_capped(const std::string& path, uint64_t cap) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return fail(describe_os_error(std::error_code(errno, std::generic_category())));
  EntryData data;
  char piece[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd.get(), piece, sizeof piece);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(describe_os_error(std::error_code(errno, std::generic_category())));
    }
    if (got == 0 || !append_within_cap(data, {piece, static_cast<std::size_t>(got)}, cap))
      return data;
  }
}

}  // namespace kestry::importer
