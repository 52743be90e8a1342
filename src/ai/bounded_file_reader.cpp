/*
 * Serves forward reads from an open file through one buffer that slides along with the position.
 * `read` copies out of `view`, `view` is `peek` plus a move of the position, and `peek` relies on
 * `fill` to bring the bytes in. Only `fill` touches the file, and it leaves the position alone, so
 * a failed call can be followed by another from the same place.
 */
#include "ai/bounded_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/atomic_file.h"

namespace kestry::ai {

Result<BoundedFileReader> BoundedFileReader::open(const std::filesystem::path& path,
                                                  std::size_t capacity) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid())
    return fail("Cannot open " + path.string() + ": " +
                describe_os_error(std::error_code(errno, std::system_category())));
  struct stat st{};
  // The check is made on the open descriptor, so it describes the very file that will be read,
  // whatever happens to the path.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail("Not a regular file: " + path.string());
  const auto size = static_cast<uint64_t>(st.st_size);
  return BoundedFileReader(std::move(fd), size,
                           static_cast<std::size_t>(std::min<uint64_t>(capacity, size)));
}

// An empty file or a zero capacity leaves the buffer null.
BoundedFileReader::BoundedFileReader(UniqueFd fd, uint64_t size, std::size_t capacity)
    : fd_(std::move(fd)),
      size_(size),
      capacity_(capacity),
      buffer_(capacity > 0 ? std::make_unique<char[]>(capacity) : nullptr) {}

bool BoundedFileReader::fill(std::size_t n) {
  // The request must fit the buffer and the size noted at opening. Both limits together guarantee
  // that `want` below is at least `n`.
  if (n > capacity_ || n > remaining()) return false;
  if (offset_ >= buffer_at_ && offset_ + n <= buffer_at_ + buffered_) return true;
  // Keep what is still ahead of the position, then top the buffer up from the file.
  std::size_t kept = 0;
  if (offset_ >= buffer_at_ && offset_ < buffer_at_ + buffered_) {
    kept = static_cast<std::size_t>(buffer_at_ + buffered_ - offset_);
    // Source and target can overlap, so this has to be memmove and not memcpy.
    std::memmove(buffer_.get(), buffer_.get() + (offset_ - buffer_at_), kept);
  }
  buffer_at_ = offset_;
  buffered_ = kept;
  // Asks for a full buffer but is content with `n` bytes. With capacity 8, 100 bytes in the file,
  // bytes 0 to 7 buffered and the position at 6, a request for 4 keeps 2 and asks for 6 more from
  // file offset 8.
  const std::size_t want =
      static_cast<std::size_t>(std::min<uint64_t>(capacity_, size_ - offset_));
  while (buffered_ < n) {
    const ssize_t got = ::pread(fd_.get(), buffer_.get() + buffered_, want - buffered_,
                                static_cast<off_t>(buffer_at_ + buffered_));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file shrank under us
    buffered_ += static_cast<std::size_t>(got);
  }
  return true;
}

bool BoundedFileReader::peek(std::size_t n, std::string_view& out) {
  if (!fill(n)) return false;
  out = std::string_view(buffer_.get() + (offset_ - buffer_at_), n);
  return true;
}

bool BoundedFileReader::view(std::size_t n, std::string_view& out) {
  if (!peek(n, out)) return false;
  offset_ += n;
  return true;
}

bool BoundedFileReader::read(void* out, std::size_t n) {
  std::string_view bytes;
  if (!view(n, bytes)) return false;
  std::memcpy(out, bytes.data(), n);
  return true;
}

bool BoundedFileReader::skip(uint64_t n) {
  if (n > remaining()) return false;
  // The position may now lie beyond the buffered bytes; the next `fill` then keeps nothing and
  // reads from here.
  offset_ += n;
  return true;
}

}  // namespace kestry::ai
