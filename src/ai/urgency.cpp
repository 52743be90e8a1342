/*
 * Scores one item as the sum of a priority, a time and a context part. score_urgency works out the
 * time part and its label itself, and takes the context part from link_points and shares_tag,
 * which compare normalized page ids and tags without their leading '#'. With no due moment the
 * time part stays 0 and the other two still count.
 */
#include "ai/urgency.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ai/assistant_text.h"
#include "ai/context_parsing.h"
#include "ai/context_texts.h"
#include "common/unicode.h"

namespace kestry::ai {
namespace {

std::string_view tag_key(std::string_view tag) {
  // The result is a view into the argument, so the tag must outlive it. " #Work" gives "Work".
  tag = trim_unicode_view(tag);
  while (tag.starts_with('#')) tag.remove_prefix(1);
  return tag;
}

double link_points(const std::vector<std::string>& links,
                   const std::optional<std::string>& active_page_id,
                   const std::vector<std::string>& open_tab_ids) {
  const std::string active = active_page_id ? normalize_page_id(*active_page_id) : "";
  // An empty id is skipped here and below, otherwise a link that normalizes to nothing would match
  // it.
  if (!active.empty()) {
    for (const auto& link : links) {
      if (normalize_page_id(link) == active) return 30;
    }
  }
  // The best match counts, not the sum: a link to the active page has already returned 30, and
  // several open tabs still give 20.
  for (const auto& link : links) {
    const std::string l = normalize_page_id(link);
    if (l.empty()) continue;
    for (const auto& tab : open_tab_ids) {
      if (normalize_page_id(tab) == l) return 20;
    }
  }
  return 0;
}

bool shares_tag(const std::vector<std::string>& item_tags, const std::vector<std::string>& active) {
  for (const auto& a : item_tags) {
    for (const auto& b : active) {
      if (equals_ignoring_ascii_case(tag_key(a), tag_key(b))) return true;
    }
  }
  return false;
}

}  // namespace

UrgencyScore score_urgency(std::optional<Instant> due, const Now& now,
                           const std::optional<std::string>& priority,
                           const std::vector<std::string>& linked_page_ids,
                           const std::vector<std::string>& item_tags,
                           const std::optional<std::string>& active_page_id,
                           const std::vector<std::string>& open_tab_ids,
                           const std::vector<std::string>& active_page_tags) {
  UrgencyScore u;
  u.priority_points = priority_weight(priority);
  if (due) {
    const std::int64_t s =
        std::chrono::duration_cast<std::chrono::seconds>(*due - now.instant).count();
    const std::int64_t m = s / 60;
    const double h = static_cast<double>(m) / 60.0;
    u.minutes_until_due = m;
    // Both divisions round towards zero, so an item 59 seconds late has m = 0 and falls to the
    // imminent branch; from 60 seconds on, a is at least 1.
    if (s <= -60) {
      const std::int64_t a = -m;
      if (a >= 1440) {
        // 1500 minutes late reads as 1 day and 1 hour, and scores 100 + 25 below; the cap holds
        // lateness to 140 points.
        u.due_label = fmt::format(texts::kOverdueDays, a / 1440, a % 1440 / 60);
      } else if (a >= 60) {
        u.due_label = fmt::format(texts::kOverdueHours, a / 60, a % 60);
      } else {
        u.due_label = fmt::format(texts::kOverdueMinutes, a);
      }
      u.time_points = 100 + std::min(std::abs(h), 40.0);
    } else if (m <= 1440) {
      u.due_label = fmt::format(texts::kImminent, m / 60, m % 60);
      // Falls from 85 at the due moment to 49 a day ahead; 90 minutes ahead gives 85 - 2.25 =
      // 82.75.
      u.time_points = 85 - 1.5 * h;
    } else if (m <= 10080) {
      u.due_label = fmt::format(texts::kDueInDays, m / 1440);
      u.time_points = 50 - 5 * (h / 24);
    } else {
      u.due_label = fmt::format(texts::kDueInDays, m / 1440);
      // Starts near 11.5 just after seven days and reaches its floor of 2 at 26 days.
      u.time_points = std::max(15 - 0.5 * (h / 24), 2.0);
    }
  }
  u.context_points = link_points(linked_page_ids, active_page_id, open_tab_ids) +
                     (shares_tag(item_tags, active_page_tags) ? 10 : 0);
  u.total = u.priority_points + u.time_points + u.context_points;
  return u;
}

}  // namespace kestry::ai
