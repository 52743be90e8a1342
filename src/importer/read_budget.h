// What a reader may hold in memory: a cap for one note, one for one attachment, and one for
// everything it has read. A file over its own cap is passed over with a notice; once the total
// would pass its cap, the rest of the source is passed over under one notice.
//
//   ReadBudget budget(caps, notices);
//   if (!budget.open()) break;                       // the total is spent
//   auto data = entry.read(budget.cap_for(ItemKind::note));
//   if (!budget.take(ItemKind::note, name, data)) continue;   // over a cap: noticed
//
// Thread-safety: one reader's, on one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "importer/capped_read.h"
#include "importer/import_source.h"

namespace kestry::importer {

enum class ItemKind { note, attachment };

class ReadBudget {
 public:
  ReadBudget(const ReadCaps& caps, std::vector<std::string>& notices)
      : caps_(caps), notices_(notices) {}

  // False once the total is spent: nothing more is to be read.
  bool open() const { return !spent_; }
  // At most what the item's own cap and the rest of the total allow.
  uint64_t cap_for(ItemKind kind) const;
  // What the total still allows.
  uint64_t rest() const;
  // Whether the bytes read may be kept; counts them when so, adds the notice when not.
  bool take(ItemKind kind, std::string_view name, const EntryData& data);

 private:
  uint64_t own_cap(ItemKind kind) const;

  ReadCaps caps_;
  std::vector<std::string>& notices_;
  uint64_t held_ = 0;
  bool spent_ = false;
};

// "64 MiB", "4 GiB", or a byte count when not a whole number of either.
std::string size_text(uint64_t bytes);

}  // namespace kestry::importer
