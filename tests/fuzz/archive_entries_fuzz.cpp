// The archive layer over ZIP or tar bytes (the first byte chooses): names arrive as UTF-8, and
// no entry's data passes the cap it is read under, whatever the headers claim.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/unicode.h"
#include "fuzz_input.h"
#include "importer/archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestry::importer;
  if (size == 0) return 0;
  const ArchiveFormat format = data[0] & 1 ? ArchiveFormat::tar : ArchiveFormat::zip;
  const std::string_view bytes = kestry::fuzz::text_of(data + 1, size - 1);
  constexpr uint64_t kCap = 64 * 1024;
  (void)for_each_archive_entry_in(bytes, format, archive_error_texts("fuzz"),
                                  [&](ArchiveEntry& entry) -> kestry::Status {
    kestry::fuzz::require(kestry::is_valid_utf8(entry.name()), "names are UTF-8");
    auto read = entry.read(kCap);
    if (read) {
      kestry::fuzz::require(read->bytes.size() <= kCap, "data stays within its cap");
      kestry::fuzz::require(!read->over_cap || read->bytes.empty(), "data over its cap is dropped");
    }
    return {};
  });
  return 0;
}
