#include "sync/merger.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

#include "format/html_to_markdown.h"

namespace kestry::sync {
namespace {

constexpr std::size_t kTableLimit = 2'500'000;
constexpr std::size_t kLookAhead = 24;  // characters examined after a "<"
constexpr std::uint32_t kNone = UINT32_MAX;

using Ids = std::vector<std::uint32_t>;
using Matches = std::vector<std::pair<std::size_t, std::size_t>>;

// The byte length of the character that starts at `pos`; a stray byte counts as one character
// so that text which is not valid UTF-8 is still walked whole.
std::size_t char_length(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return std::min(length, text.size() - pos);
}

// The byte end of the ">" that closes the tag starting at `pos`, looking no further than the
// look-ahead window; npos when the window holds none.
std::size_t close_within_look_ahead(std::string_view text, std::size_t pos) {
  std::size_t at = pos;
  for (std::size_t chars = 0; chars < kLookAhead && at < text.size(); ++chars) {
    if (text[at] == '>') return at + 1;
    at += char_length(text, at);
  }
  return std::string_view::npos;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

std::vector<std::string> split_html(std::string_view text) {
  std::vector<std::string> units;
  std::string current;
  std::size_t depth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view rest = text.substr(pos);
    if (rest[0] == '<') {
      const bool closing = rest.starts_with("</");
      const bool empty_element =
          rest.starts_with("<hr") || rest.starts_with("<br") || rest.starts_with("<img");
      if (closing || empty_element) {
        const std::size_t end = close_within_look_ahead(text, pos);
        if (end == std::string_view::npos) {
          current += '<';
          ++pos;
          continue;
        }
        current.append(text.substr(pos, end - pos));
        pos = end;
        const std::size_t before = depth;
        if (closing && depth > 0) --depth;
        if (closing ? before <= 1 : depth == 0) {
          if (!is_blank(current)) {
            units.push_back(std::move(current));
            current.clear();
          }
        }
        continue;
      }
      ++depth;
      current += '<';
      ++pos;
      continue;
    }
    const std::size_t length = char_length(text, pos);
    current.append(text.substr(pos, length));
    pos += length;
  }
  if (!current.empty()) units.push_back(std::move(current));
  return units;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> units;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) {
      units.emplace_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, newline - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    units.emplace_back(line);
    start = newline + 1;
  }
  return units;
}

// Gives every distinct unit a small number, so that matching compares numbers, not strings.
// The units must outlive it.
class UnitIds {
 public:
  Ids of(const std::vector<std::string>& units) {
    Ids ids;
    ids.reserve(units.size());
    for (const std::string& unit : units) {
      const auto [at, added] = ids_.try_emplace(unit, static_cast<std::uint32_t>(texts_.size()));
      if (added) texts_.push_back(unit);
      ids.push_back(at->second);
    }
    return ids;
  }

  // Each id's place in the byte order of the unit texts: an order decided on these places is
  // the same on every device, whichever version it numbered first.
  std::vector<std::uint32_t> text_order() const {
    std::vector<std::uint32_t> by_text(texts_.size());
    for (std::uint32_t id = 0; id < by_text.size(); ++id) by_text[id] = id;
    std::ranges::sort(by_text,
                      [&](std::uint32_t a, std::uint32_t b) { return texts_[a] < texts_[b]; });
    std::vector<std::uint32_t> place(texts_.size());
    for (std::uint32_t k = 0; k < by_text.size(); ++k) place[by_text[k]] = k;
    return place;
  }

  bool blank(std::uint32_t id) const { return is_blank(texts_[id]); }

  std::string join(const Ids& output, bool html) const {
    std::string text;
    for (std::size_t k = 0; k < output.size(); ++k) {
      if (k > 0 && !html) text += '\n';
      text.append(texts_[output[k]]);
    }
    return text;
  }

 private:
  std::unordered_map<std::string_view, std::uint32_t> ids_;
  std::vector<std::string_view> texts_;
};

Matches match_ids(const Ids& first, const Ids& second) {
  Matches matches;
  const std::size_t n = first.size();
  const std::size_t m = second.size();
  if (n == 0 || m == 0) return matches;
  if (n > kTableLimit / m) {
    for (std::size_t k = 0; k < std::min(n, m); ++k) {
      if (first[k] == second[k]) matches.emplace_back(k, k);
    }
    return matches;
  }
  // table[i][j]: the longest common subsequence of first[i..] and second[j..].
  const std::size_t width = m + 1;
  std::vector<std::uint32_t> table((n + 1) * width, 0);
  for (std::size_t i = n; i-- > 0;) {
    std::uint32_t* row = &table[i * width];
    const std::uint32_t* below = row + width;
    for (std::size_t j = m; j-- > 0;) {
      row[j] = first[i] == second[j] ? below[j + 1] + 1 : std::max(below[j], row[j + 1]);
    }
  }
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n && j < m) {
    if (first[i] == second[j]) {
      matches.emplace_back(i, j);
      ++i;
      ++j;
    } else if (table[(i + 1) * width + j] < table[i * width + j + 1]) {
      ++j;
    } else {
      ++i;
    }
  }
  return matches;
}

struct Anchor {
  std::size_t base = 0;
  std::size_t local = 0;
  std::size_t remote = 0;
  bool operator==(const Anchor&) const = default;
};

// Base position -> position in the other list, kNone where the base unit has no partner.
std::vector<std::uint32_t> base_lookup(const Ids& base, const Ids& other) {
  std::vector<std::uint32_t> lookup(base.size(), kNone);
  for (const auto& [i, j] : match_ids(base, other)) lookup[i] = static_cast<std::uint32_t>(j);
  return lookup;
}

std::optional<std::size_t> start_of(const std::vector<std::uint32_t>& lookup, std::size_t j) {
  if (lookup[j] != kNone) return lookup[j];
  if (j > 0 && lookup[j - 1] != kNone) return lookup[j - 1] + 1;
  if (j == 0) return 0;
  return std::nullopt;
}

std::optional<std::size_t> end_of(const std::vector<std::uint32_t>& lookup, std::size_t j) {
  if (lookup[j] != kNone) return lookup[j] + 1;
  if (j + 1 < lookup.size() && lookup[j + 1] != kNone) return lookup[j + 1];
  return std::nullopt;
}

std::vector<Anchor> anchors_of(const Ids& base, const Ids& local, const Ids& remote) {
  const std::vector<std::uint32_t> local_at = base_lookup(base, local);
  const std::vector<std::uint32_t> remote_at = base_lookup(base, remote);
  std::vector<Anchor> anchors;
  const auto offer = [&](Anchor candidate) {
    if (!anchors.empty()) {
      const Anchor& last = anchors.back();
      if (candidate.base < last.base || candidate.local < last.local ||
          candidate.remote < last.remote || candidate == last) {
        return;
      }
    }
    anchors.push_back(candidate);
  };
  for (std::size_t j = 0; j < base.size(); ++j) {
    const auto local_start = start_of(local_at, j);
    const auto remote_start = start_of(remote_at, j);
    if (local_start && remote_start) offer({j, *local_start, *remote_start});
    const auto local_end = end_of(local_at, j);
    const auto remote_end = end_of(remote_at, j);
    if (local_end && remote_end) offer({j + 1, *local_end, *remote_end});
  }
  offer({base.size(), local.size(), remote.size()});
  return anchors;
}

using Units = std::span<const std::uint32_t>;

// Two insertions with no unit in common, interleaved: the lower of the two next units goes
// first. Each side keeps its own order, but two long insertions may alternate unit by unit: the
// price of an order that does not depend on which two insertions met first (as the order of two
// whole insertions would, once a third device has merged one of them with its own).
void interleave(Units a, Units b, const std::vector<std::uint32_t>& place, Ids& output) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    output.push_back(place[b[j]] < place[a[i]] ? b[j++] : a[i++]);
  }
  output.insert(output.end(), a.begin() + i, a.end());
  output.insert(output.end(), b.begin() + j, b.end());
}

// Both sides inserted at one place, or two versions without a base. Units both hold are kept
// once; the stretches between them are interleaved. The sides are put in the order of their
// texts before matching, since the matching's ties favour one list: any device merging the
// two writes the same units. Answers whether any unit was common.
bool merge_insertions(Units local, Units remote, const std::vector<std::uint32_t>& place,
                      Ids& output) {
  const bool remote_first = std::ranges::lexicographical_compare(
      remote, local, [&](std::uint32_t x, std::uint32_t y) { return place[x] < place[y]; });
  const Ids first(remote_first ? remote.begin() : local.begin(),
                  remote_first ? remote.end() : local.end());
  const Ids second(remote_first ? local.begin() : remote.begin(),
                   remote_first ? local.end() : remote.end());
  Matches matches = match_ids(first, second);
  const bool common = !matches.empty();
  matches.emplace_back(first.size(), second.size());
  std::size_t previous_first = 0;
  std::size_t previous_second = 0;
  for (const auto& [i, j] : matches) {
    interleave(Units(first).subspan(previous_first, i - previous_first),
               Units(second).subspan(previous_second, j - previous_second), place, output);
    if (i < first.size()) output.push_back(first[i]);
    previous_first = i + 1;
    previous_second = j + 1;
  }
  return common;
}

// A unit that neither the base nor either side holds more than once, but that both sides
// hold, was put in by one edit: when the two hold it in other orders (as merges on other devices
// left them) the walk meets it twice, and doubled it would stay doubled. It is kept where the
// output first has it. A blank unit may have been put in by both and stays from both.
void keep_once_what_one_edit_put_in(const UnitIds& ids, const Ids& base, const Ids& local,
                                    const Ids& remote, Ids& output) {
  struct Held {
    std::size_t base = 0, local = 0, remote = 0, output = 0;
  };
  std::unordered_map<std::uint32_t, Held> held;
  for (const std::uint32_t id : base) ++held[id].base;
  for (const std::uint32_t id : local) ++held[id].local;
  for (const std::uint32_t id : remote) ++held[id].remote;
  std::erase_if(output, [&](std::uint32_t id) {
    Held& h = held[id];
    return h.base == 0 && h.local == 1 && h.remote == 1 && ++h.output > 1 && !ids.blank(id);
  });
}

std::vector<std::uint32_t> merge_with_base(const Ids& base, const Ids& local, const Ids& remote,
                                           const std::vector<std::uint32_t>& place,
                                           bool remote_newer, bool& conflict) {
  std::vector<std::uint32_t> output;
  Anchor previous;
  for (const Anchor& anchor : anchors_of(base, local, remote)) {
    const auto chunk = [](const Ids& units, std::size_t from, std::size_t to) {
      return std::span<const std::uint32_t>(units.data() + from, to - from);
    };
    const auto b = chunk(base, previous.base, anchor.base);
    const auto l = chunk(local, previous.local, anchor.local);
    const auto r = chunk(remote, previous.remote, anchor.remote);
    const auto equal = [](std::span<const std::uint32_t> x, std::span<const std::uint32_t> y) {
      return std::ranges::equal(x, y);
    };
    const auto append = [&](std::span<const std::uint32_t> units) {
      output.insert(output.end(), units.begin(), units.end());
    };
    if (equal(l, r) || equal(r, b)) {
      append(l);
    } else if (equal(l, b)) {
      append(r);
    } else if (b.empty()) {
      (void)merge_insertions(l, r, place, output);
    } else {
      conflict = true;
      append(remote_newer ? r : l);
    }
    previous = anchor;
  }
  return output;
}

}  // namespace

std::vector<std::string> split_merge_units(std::string_view text, bool html) {
  return html ? split_html(text) : split_lines(text);
}

std::vector<std::pair<std::size_t, std::size_t>> match_common_units(
    const std::vector<std::string>& first, const std::vector<std::string>& second) {
  UnitIds ids;
  const Ids first_ids = ids.of(first);
  return match_ids(first_ids, ids.of(second));
}

MergeOutcome merge_three_way(const std::optional<std::string>& base, const std::string& local,
                             const std::string& local_hlc, const std::string& remote,
                             const std::string& remote_hlc) {
  if (local == remote) return {local, false};
  if (base && *base == local) return {remote, false};
  if (base && *base == remote) return {local, false};

  if (!base && local.empty()) return {remote, false};
  if (!base && remote.empty()) return {local, false};

  // Plain byte order: std::string compares as unsigned bytes, a proper prefix first.
  const bool remote_newer = remote_hlc >= local_hlc;
  const bool html = format::looks_like_html(local) || format::looks_like_html(remote);
  const std::vector<std::string> local_units = split_merge_units(local, html);
  const std::vector<std::string> remote_units = split_merge_units(remote, html);

  UnitIds ids;
  const Ids local_ids = ids.of(local_units);
  const Ids remote_ids = ids.of(remote_units);
  std::vector<std::string> base_units;
  Ids base_ids;
  if (base) {
    base_units = split_merge_units(*base, html);
    base_ids = ids.of(base_units);
  }
  MergeOutcome outcome;
  std::vector<std::uint32_t> output;
  const std::vector<std::uint32_t> place = ids.text_order();
  if (!base) {
    // Without a base neither side's units can count as removed: both stay, and two versions
    // with nothing in common are a conflict for the user.
    outcome.conflict = !merge_insertions(local_ids, remote_ids, place, output);
  } else {
    output = merge_with_base(base_ids, local_ids, remote_ids, place, remote_newer,
                             outcome.conflict);
  }
  keep_once_what_one_edit_put_in(ids, base_ids, local_ids, remote_ids, output);
  outcome.text = ids.join(output, html);
  return outcome;
}

}  // namespace kestry::sync
