/*
 * Keeps a linear-probing hash index over the caller's list: a text's hash picks its first slot,
 * and the walk goes forward, wrapping at the end, until it meets an equal text or an empty slot.
 * Both ways of adding enlarge the table before placing anything, so an empty slot remains to end
 * each walk.
 */
#include "common/text_places.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace kestry {
namespace {

std::uint32_t hash_of(std::string_view text) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>()(text));
}

}  // namespace

bool TextPlaces::add_last() {
  // With 64 slots, 32 recorded texts fit; the next gives 33 * 2 = 66 > 64 and doubles the table.
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const std::string& text = texts_.back();
  if (!place(hash_of(text), static_cast<std::uint32_t>(texts_.size() - 1), &text)) return false;
  ++count_;
  return true;
}

void TextPlaces::add_all_distinct() {
  while (texts_.size() * 2 > slots_.size()) grow();
  for (std::size_t at = count_; at < texts_.size(); ++at)
    place(hash_of(texts_[at]), static_cast<std::uint32_t>(at), nullptr);
  count_ = texts_.size();
}

std::optional<std::size_t> TextPlaces::find(std::string_view text) const {
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t hash = hash_of(text);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.place == kEmpty) return std::nullopt;
    if (slot.hash == hash && texts_[slot.place] == text) return slot.place;
  }
}

bool TextPlaces::place(std::uint32_t hash, std::uint32_t at, const std::string* text) {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.place == kEmpty) {
      slot = {hash, at};
      return true;
    }
    if (text != nullptr && slot.hash == hash && texts_[slot.place] == *text) return false;
  }
}

void TextPlaces::grow() {
  // Sizes run 64, 128, 256 and so on: a power of two, which `hash & mask` needs to reach every
  // slot.
  std::vector<Slot> old(std::max<std::size_t>(64, slots_.size() * 2));
  std::swap(old, slots_);
  for (const Slot& slot : old) {
    if (slot.place != kEmpty) place(slot.hash, slot.place, nullptr);
  }
}

}  // namespace kestry
