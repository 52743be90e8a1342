// Reads whole files of /proc into one buffer that every read reuses. A /proc table is made by
// the kernel a page at a time, whatever the size asked for, and each call re-enters its walk;
// asking for all the room left keeps the calls to the pages the text needs.
//
// Thread-safety: one reader per thread.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kestry::platform::linux {

class ProcFileReader {
 public:
  // The whole text of `path`, valid until the next read; nothing when the file cannot be
  // opened (a table that does not exist, such as tcp6 with IPv6 off) or a read fails.
  std::optional<std::string_view> read(const char* path);

 private:
  std::vector<char> buffer_;
};

}  // namespace kestry::platform::linux
