// The texts of a list, found by their place in it: open addressing in a table at most half
// full, each slot with its text's hash, so that a probe seldom reads a text. Built over lists of
// hundreds of thousands of short texts (a page's tag names) in linear time, with no allocation
// per text.
//
// The list is the caller's and must outlive the index; texts are only ever added at its end.
//
// Thread-safety: none; one owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestry {

class TextPlaces {
 public:
  explicit TextPlaces(const std::vector<std::string>& texts) : texts_(texts) {}

  // Records the list's last text; false when an equal text came before it (and is recorded).
  bool add_last();
  // Records every text of the list, which are distinct.
  void add_all_distinct();
  // The place of `text` in the list, when recorded.
  std::optional<std::size_t> find(std::string_view text) const;

 private:
  // Eight bytes a slot keep the table of a large list in cache; a list has far fewer than 2^32
  // texts.
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t place = kEmpty;
  };

  // `text` is null when the table is being rebuilt, where every text is known to be distinct.
  bool place(std::uint32_t hash, std::uint32_t at, const std::string* text);
  void grow();

  const std::vector<std::string>& texts_;
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace kestry
