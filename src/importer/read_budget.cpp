/*
 * Keeps the running total of bytes held and decides which cap a file has hit. A reader asks
 * `cap_for`, reads at most that much and reports the outcome to `take`, which either counts the
 * bytes or adds a notice.
 */
#include "importer/read_budget.h"

#include <algorithm>

#include "common/unicode.h"

namespace kestry::importer {

uint64_t ReadBudget::own_cap(ItemKind kind) const {
  return kind == ItemKind::note ? caps_.note_bytes : caps_.attachment_bytes;
}

uint64_t ReadBudget::rest() const {
  // The comparison keeps the unsigned subtraction from wrapping when the total is already reached.
  return caps_.total_bytes > held_ ? caps_.total_bytes - held_ : 0;
}

uint64_t ReadBudget::cap_for(ItemKind kind) const { return std::min(own_cap(kind), rest()); }

bool ReadBudget::take(ItemKind kind, std::string_view name, const EntryData& data) {
  if (!data.over_cap) {
    held_ += data.bytes.size();
    return true;
  }
  // The smaller cap is the one that cut the read. With an attachment cap of 100 and 50 left of the
  // total, the total is spent and reading ends; with 100 left, only this file is skipped. This
  // holds only if nothing was taken since `cap_for` was called.
  if (own_cap(kind) <= rest()) {
    notices_.push_back(std::string(kind == ItemKind::note ? "Skipping note larger than "
                                                          : "Skipping attachment larger than ") +
                       size_text(own_cap(kind)) + ": " + sanitize_utf8(name));
  } else {
    spent_ = true;
    notices_.push_back("Skipping the rest of the source: more than " +
                       size_text(caps_.total_bytes) + " read in all, from " + sanitize_utf8(name) +
                       " on");
  }
  return false;
}

std::string size_text(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  // GiB goes first because a whole number of GiB is also a whole number of MiB. 1.5 GiB reads
  // "1536 MiB", and zero reads "0 bytes".
  if (bytes != 0 && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  if (bytes != 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace kestry::importer
