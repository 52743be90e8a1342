// Database images for the tests of copies: the bytes of a database file built by a test, and
// the same bytes cut short or with their pages damaged.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/db_image.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::db::test {

// The file a connection left once `fill` ran on it and it closed.
inline std::string database_image(const std::function<void(const Connection&)>& fill,
                                  bool wal = false) {
  kestry::test::TempDir dir("kestry-image");
  const auto file = dir.path() / "image.db";
  {
    auto conn = Connection::open(file.string());
    if (!conn) return {};
    // Nothing here needs to survive a crash.
    (void)conn->execute_batch(wal ? "PRAGMA synchronous = OFF; PRAGMA journal_mode = WAL"
                                  : "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY");
    fill(*conn);
  }
  return kestry::test::read_file_text(file);
}

// Every page after the first with its b-tree page header overwritten.
inline std::string damaged_pages(std::string image) {
  const std::size_t page_size =
      (static_cast<unsigned char>(image[16]) << 8) | static_cast<unsigned char>(image[17]);
  for (std::size_t at = page_size; at + 8 <= image.size(); at += page_size) {
    image.replace(at, 8, "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f");
  }
  return image;
}

inline std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace kestry::db::test
