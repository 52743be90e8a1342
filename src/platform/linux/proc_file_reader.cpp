#include "platform/linux/proc_file_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "common/unique_fd.h"

namespace kestry::platform::linux {
namespace {

// Room always asked for: a page of the kernel's text and more, so a read never stops short
// of what the kernel has ready.
constexpr size_t kLeastRoom = 64 * 1024;

}  // namespace

std::optional<std::string_view> ProcFileReader::read(const char* path) {
  UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  size_t used = 0;
  for (;;) {
    if (buffer_.size() - used < kLeastRoom) {
      buffer_.resize(std::max(2 * buffer_.size(), used + kLeastRoom));
    }
    const ssize_t n = ::read(fd.get(), buffer_.data() + used, buffer_.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return std::string_view(buffer_.data(), used);
    used += static_cast<size_t>(n);
  }
}

}  // namespace kestry::platform::linux
