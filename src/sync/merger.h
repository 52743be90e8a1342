// Combining two versions of a note's content against the version both started from.
//
// The merge works on units: lines for plain text, top-level elements for HTML (the mode is HTML
// when either side looks like HTML). Units common to the versions stay; what only one side
// changed is taken; where both inserted at the same place both insertions stay, interleaved
// by the units' own text rather than by which version is newer, so that devices that meet the
// same insertions in other orders write them alike; where both changed the same stretch
// differently the newer side's stretch is taken and `conflict` is raised. The remote side is the newer one on a tie of the
// stamps, so callers decide which version is "local". Without a base nothing counts as
// removed: the common units are kept once and the rest interleaved as insertions, so the
// outcome does not depend on which side is called local; two versions with no unit in common
// raise `conflict`. A unit that each version holds once, and the base not at all, is kept once
// even where the two hold it in other orders (merges on other devices may have put a third
// device's line elsewhere); blank units are kept from both.
//
//   MergeOutcome merged = merge_three_way(base, local, local_hlc, remote, remote_hlc);
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestry::sync {

struct MergeOutcome {
  std::string text;
  bool conflict = false;
  bool operator==(const MergeOutcome&) const = default;
};

// Lines (text mode) or top-level elements (HTML mode); HTML units concatenate to the input.
std::vector<std::string> split_merge_units(std::string_view text, bool html);

// Index pairs (i, j), both rising, of units equal in `first` and `second`: a longest common
// subsequence while the product of the lengths is at most 2,500,000, else position-wise.
std::vector<std::pair<std::size_t, std::size_t>> match_common_units(
    const std::vector<std::string>& first, const std::vector<std::string>& second);

MergeOutcome merge_three_way(const std::optional<std::string>& base, const std::string& local,
                             const std::string& local_hlc, const std::string& remote,
                             const std::string& remote_hlc);

}  // namespace kestry::sync
