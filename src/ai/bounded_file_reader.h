// A buffered reader over one regular file that never reads past the size the file had when it
// was opened. Model files are read from the front and only in part, so the reader keeps one
// buffer of at most `capacity` bytes (never more than the file holds) and skips by moving its
// position, without reading what it passes over.
//
// Thread-safety: one object, one thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "common/result.h"
#include "common/unique_fd.h"

namespace kestry::ai {

class BoundedFileReader {
 public:
  // Opens a regular file; the buffer is min(`capacity`, file size) bytes.
  static Result<BoundedFileReader> open(const std::filesystem::path& path, std::size_t capacity);

  uint64_t size() const { return size_; }
  uint64_t offset() const { return offset_; }
  uint64_t remaining() const { return size_ - offset_; }
  std::size_t capacity() const { return capacity_; }

  // Copies the next `n` bytes; false (position unchanged) when fewer remain or the read fails.
  bool read(void* out, std::size_t n);
  // The next `n` bytes as one view into the buffer, valid until the next call; `n` at most
  // `capacity()`. False (position unchanged) when fewer remain or the read fails.
  bool view(std::size_t n, std::string_view& out);
  // Like `view`, but the position stays where it is.
  bool peek(std::size_t n, std::string_view& out);
  // Passes over `n` bytes without reading them; false when fewer remain.
  bool skip(uint64_t n);

 private:
  BoundedFileReader(UniqueFd fd, uint64_t size, std::size_t capacity);
  // Makes at least `n` bytes from `offset_` available in the buffer.
  bool fill(std::size_t n);

  UniqueFd fd_;
  uint64_t size_ = 0;
  std::size_t capacity_ = 0;
  std::unique_ptr<char[]> buffer_;
  uint64_t offset_ = 0;       // position in the file
  uint64_t buffer_at_ = 0;    // file offset of buffer_[0]
  std::size_t buffered_ = 0;  // valid bytes in buffer_
};

}  // namespace kestry::ai
