/*
 * Answers which seq this device has reached in its own op-log files, from a figure held in memory
 * for each directory and device. The first question for a pair scans the files and stores the
 * result; later questions and appends work on the stored figure. One mutex guards the map and is
 * not held while files are read. A stored figure only grows, until the tests clear it.
 */
#include "sync/oplog_seq.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "common/unicode.h"
#include "common/unique_fd.h"
#include "sync/oplog_format.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"

namespace kestry::sync {
namespace fs = std::filesystem;

namespace {

struct Known {
  std::mutex mutex;
  std::map<std::string, std::uint64_t> max_by_file_set;  // directory joined with the device id
};

Known& known() {
  static Known instance;
  return instance;
}

std::string key_of(const fs::path& directory, std::string_view device_id) {
  return (directory / std::string(device_id)).string();
}

// The highest header seq of one file, walking from header to header.
std::uint64_t max_header_seq(const fs::path& file) {
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  // A file that cannot be opened counts as one without frames.
  if (!fd.valid()) return 0;
  std::uint64_t max = 0;
  std::uint64_t position = 0;
  char header[kFrameHeaderSize];
  for (;;) {
    std::size_t done = 0;
    // A read may return fewer bytes than asked for, so the header is gathered in pieces; the end
    // of the file or an error leaves it short and ends the walk.
    while (done < sizeof header) {
      const ssize_t n = ::pread(fd.get(), header + done, sizeof header - done,
                                static_cast<off_t>(position + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (done < sizeof header) break;
    const auto fields = read_frame_header(std::string_view(header, sizeof header));
    if (!fields) break;
    max = std::max(max, fields->seq);
    // Payloads are skipped unread: after a header at 0 with length 100, the next header is looked
    // for at `kFrameHeaderSize` + 100.
    position += kFrameHeaderSize + fields->length;
  }
  return max;
}

std::uint64_t scan(const fs::path& directory, std::string_view device_id) {
  std::uint64_t max = 0;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) return 0;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    if (!is_own_oplog_name(path_to_utf8(it->path().filename()), device_id)) continue;
    max = std::max(max, max_header_seq(it->path()));
  }
  return max;
}

}  // namespace

std::uint64_t own_oplog_max_seq(const fs::path& directory, std::string_view device_id) {
  const std::string key = key_of(directory, device_id);
  {
    std::lock_guard lock(known().mutex);
    if (auto at = known().max_by_file_set.find(key); at != known().max_by_file_set.end())
      return at->second;
  }
  const std::uint64_t found = scan(directory, device_id);
  std::lock_guard lock(known().mutex);
  auto [at, inserted] = known().max_by_file_set.try_emplace(key, found);
  // Two threads may scan at once. If the first stored 40 and an append raised it to 41, the second
  // thread's 40 must not bring it back down.
  if (!inserted) at->second = std::max(at->second, found);
  return at->second;
}

void note_own_seq(const fs::path& directory, std::string_view device_id, std::uint64_t seq) {
  std::lock_guard lock(known().mutex);
  // Before the first scan there is nothing to keep current: the scan will see this frame.
  auto at = known().max_by_file_set.find(key_of(directory, device_id));
  // Appends may be noted out of order: 8 followed by 7 leaves 8.
  if (at != known().max_by_file_set.end()) at->second = std::max(at->second, seq);
}

void forget_own_seqs_for_tests() {
  std::lock_guard lock(known().mutex);
  known().max_by_file_set.clear();
}

}  // namespace kestry::sync
