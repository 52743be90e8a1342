// The composite urgency of a task or event: priority points, time points from how far the due
// moment is (overdue, imminent within a day, due within a week, later) and context points for
// links to the active page (30) or an open tab (20), plus 10 for a tag the active page shares.
//
// Thread-safety: pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/local_time.h"

namespace kestry::ai {

struct UrgencyScore {
  std::optional<std::int64_t> minutes_until_due;  // present exactly when there is a due moment
  std::optional<std::string> due_label;
  double total = 0;
  double time_points = 0;
  double priority_points = 0;
  double context_points = 0;  // the tag bonus included
};

UrgencyScore score_urgency(std::optional<Instant> due, const Now& now,
                           const std::optional<std::string>& priority,
                           const std::vector<std::string>& linked_page_ids,
                           const std::vector<std::string>& item_tags,
                           const std::optional<std::string>& active_page_id,
                           const std::vector<std::string>& open_tab_ids,
                           const std::vector<std::string>& active_page_tags);

}  // namespace kestry::ai
