// The ranked page list: every page as a summary with a preview, its counters and a relevance
// score in [0, 1] (four decimals) mixing how often it is opened and edited, how recently it
// changed and whether it is a favourite:
//
//   0.25 a/(a+5) + 0.35/(age_days+1) + 0.2 e/(e+5) + 0.2 (favourite)
//
// with a the access count, e the edit count and the age 30 days when the change time is
// unknown. Highest score first, equal scores by title.
//
// Thread-safety: opens its own connection; read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace kestry::workspace::pages {

struct PageSummary {
  std::string id;
  std::string title;
  std::string snippet;
  std::string page_type;  // "kanban", "list" or "editor"
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
  std::string updated_at;
  int64_t access_count = 0;
  int64_t edit_count = 0;
  bool is_favorite = false;
  double score = 0;

  bool operator==(const PageSummary&) const = default;
};

// Keys in field order (id, title, snippet, pageType, coverImage, coverWidth, updatedAt,
// accessCount, editCount, isFavorite, score); a score that is not finite is null.
Json to_json(const PageSummary& summary);

// `favorites` are page paths (trimmed, "/" trimmed at both ends, ".md" removed) that count as
// favourites besides the rows' own flags; `exclude_favorites` leaves favourites out; `limit`
// keeps the first entries. While mirroring is on, pages without a file are left out. Fails
// with the database's text when it cannot be opened or queried.
Result<std::vector<PageSummary>> list_ranked_pages(
    const std::optional<std::string>& workspace,
    const std::optional<std::vector<std::string>>& favorites, bool exclude_favorites,
    std::optional<uint64_t> limit);

// The score of one page; `changed_at` in Unix seconds (nothing or below 1: unknown).
double relevance_score(int64_t access_count, int64_t edit_count, std::optional<int64_t> changed_at,
                       bool favorite, int64_t now);

// The same score for counts that may be fractional, as upper bounds of scores are: it rises with
// each count and with `changed_at` from 1 on.
double relevance_score_ceiling(double access_count, double edit_count,
                               std::optional<int64_t> changed_at, bool favorite, int64_t now);

// A stored `updated_at` text as Unix seconds: a whole number (milliseconds above 10^12 are
// divided by 1000), RFC 3339, "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS" (UTC) or
// "YYYY-MM-DD" (midnight UTC); nothing otherwise.
std::optional<int64_t> parse_updated_at(std::string_view text);

}  // namespace kestry::workspace::pages
