/*
 * Builds the ranked page list and holds the scoring and time parsing behind it. The list function
 * turns its arguments into ranking rules, lets the ranking choose and order the rows, and only
 * then reads covers and content for the rows that were kept. The ranking calls back into the score
 * and time functions here, so a limited list and a whole one score pages by the same formula.
 */
#include "workspace/pages/ranked_pages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "common/time.h"
#include "common/unicode.h"
#include "db/page_id.h"
#include "db/ranked_page_rows.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "format/page_snippet.h"
#include "workspace/markdown_mirror.h"
#include "workspace/pages/page_file.h"
#include "workspace/pages/ranked_rows.h"

namespace kestry::workspace::pages {
namespace {

constexpr double kUnknownAgeSeconds = 2'592'000;  // 30 days

std::set<std::string> favorite_set(const std::optional<std::vector<std::string>>& favorites) {
  std::set<std::string> set;
  if (!favorites) return set;
  for (const std::string& path : *favorites) {
    // The order matters: spaces go first, then slashes, then the suffix, so " /Notes/a.md/ " ends
    // as "Notes/a". The ranking strips row ids with the same suffix function before looking them
    // up in this set.
    std::string_view id = trim_unicode_view(path);
    while (!id.empty() && id.front() == '/') id.remove_prefix(1);
    while (!id.empty() && id.back() == '/') id.remove_suffix(1);
    set.insert(db::strip_md_suffixes(id));
  }
  return set;
}

// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March,
// which puts the leap day last. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
// 135080, and 584388 + 135080 - 719468 gives 0.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Reads `count` digits at `at` into `out`.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  // Callers may pass a position beyond the end, as this test refuses it before any character is
  // read.
  if (at + count > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

std::optional<int64_t> parse_date_time(std::string_view t) {
  int year = 0, month = 0, day = 0;
  // The length test has to precede t[4] and t[7], which are read without a bounds check of their
  // own.
  if (!digits(t, 0, 4, year) || t.size() < 10 || t[4] != '-' || !digits(t, 5, 2, month) ||
      t[7] != '-' || !digits(t, 8, 2, day) || month < 1 || month > 12 || day < 1 || day > 31)
    return std::nullopt;
  const int64_t midnight = days_from_civil(year, month, day) * 86400;
  if (t.size() == 10) return midnight;
  int hour = 0, minute = 0, second = 0;
  if ((t[10] != ' ' && t[10] != 'T' && t[10] != 't') || !digits(t, 11, 2, hour) ||
      t.size() < 19 || t[13] != ':' || !digits(t, 14, 2, minute) || t[16] != ':' ||
      !digits(t, 17, 2, second) || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  std::size_t at = 19;
  if (at < t.size() && t[at] == '.') {
    ++at;
    // A fraction needs at least one digit and is then dropped, since the result is in whole
    // seconds.
    const std::size_t first = at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    if (at == first) return std::nullopt;
  }
  int64_t offset = 0;
  // Only the form with "T" may carry a zone; after a space, anything beyond the time and its
  // fraction is refused.
  const bool rfc3339 = t[10] != ' ';
  if (at < t.size()) {
    if (!rfc3339) return std::nullopt;
    if (t[at] == 'Z' || t[at] == 'z') {
      ++at;
    } else if (t[at] == '+' || t[at] == '-') {
      int oh = 0, om = 0;
      if (!digits(t, at + 1, 2, oh) || at + 3 >= t.size() || t[at + 3] != ':' ||
          !digits(t, at + 4, 2, om))
        return std::nullopt;
      // The offset is subtracted at the end to reach UTC: 02:00:00+02:00 gives 7200 - 7200, which
      // is midnight.
      offset = (t[at] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
      at += 6;
    } else {
      return std::nullopt;
    }
    if (at != t.size()) return std::nullopt;
  }
  return midnight + hour * 3600 + minute * 60 + second - offset;
}

}  // namespace

Json to_json(const PageSummary& s) {
  Json out = Json::object();
  out["id"] = s.id;
  out["title"] = s.title;
  out["snippet"] = s.snippet;
  out["pageType"] = s.page_type;
  out["coverImage"] = json_or_null(s.cover_image);
  out["coverWidth"] = json_or_null(s.cover_width);
  out["updatedAt"] = s.updated_at;
  out["accessCount"] = s.access_count;
  out["editCount"] = s.edit_count;
  out["isFavorite"] = s.is_favorite;
  out["score"] = std::isfinite(s.score) ? Json(s.score) : Json(nullptr);
  return out;
}

std::optional<int64_t> parse_updated_at(std::string_view text) {
  const std::string_view t = trim_unicode_view(text);
  if (t.empty()) return std::nullopt;
  int64_t number = 0;
  // from_chars takes a minus sign but no plus sign, so a leading plus is skipped. The whole text
  // must be consumed: "2024-05-01" stops at the first dash and goes on to the date parser.
  const auto [end, ec] = std::from_chars(t.data() + (t.front() == '+' ? 1 : 0),
                                         t.data() + t.size(), number);
  if (ec == std::errc() && end == t.data() + t.size()) {
    return number > 1'000'000'000'000 ? number / 1000 : number;
  }
  return parse_date_time(t);
}

double relevance_score(int64_t access_count, int64_t edit_count, std::optional<int64_t> changed_at,
                       bool favorite, int64_t now) {
  // Sharing the formula and its rounding with the ceiling lets the ranking compare page scores
  // directly with the bound for unread pages.
  return relevance_score_ceiling(static_cast<double>(std::max<int64_t>(access_count, 0)),
                                 static_cast<double>(std::max<int64_t>(edit_count, 0)), changed_at,
                                 favorite, now);
}

double relevance_score_ceiling(double access_count, double edit_count,
                               std::optional<int64_t> changed_at, bool favorite, int64_t now) {
  const double a = std::max(access_count, 0.0);
  const double e = std::max(edit_count, 0.0);
  double age = kUnknownAgeSeconds;
  // A change time in the future counts as age 0 and earns the full 0.35.
  if (changed_at && *changed_at >= 1) age = static_cast<double>(std::max<int64_t>(now - *changed_at, 0));
  // With a = 5, e = 5, an age of one day and a favourite, this is 0.125 + 0.175 + 0.1 + 0.2 = 0.6.
  // Counts must be finite, because infinity over infinity is not a number.
  double score = 0.25 * a / (a + 5) + 0.35 / (age / 86400 + 1) + 0.2 * e / (e + 5) +
                 (favorite ? 0.2 : 0.0);
  score = std::clamp(score, 0.0, 1.0);
  return std::round(score * 10000) / 10000;
}

Result<std::vector<PageSummary>> list_ranked_pages(
    const std::optional<std::string>& workspace,
    const std::optional<std::vector<std::string>>& favorites, bool exclude_favorites,
    std::optional<uint64_t> limit) {
  // Read once, so that all pages of one list are aged against the same moment.
  const int64_t now = std::max<int64_t>(unix_seconds_now(), 0);
  const std::string root = db::resolve_workspace(workspace).value_or("");
  const bool files_required = !root.empty() && is_mirroring_on(root);

  auto conn = db::open_workspace_db(workspace);
  if (!conn) return fail(conn.message());
  RankingRules rules;
  rules.favorites = favorite_set(favorites);
  rules.exclude_favorites = exclude_favorites;
  rules.now = now;
  if (files_required) {
    // Captures `root` by reference, which holds because the rules are used only within this call.
    rules.listable = [&root](const std::string& id) {
      return find_page_file(root, id).has_value();
    };
  }
  auto ranked = limit ? rank_top_pages(*conn, rules, *limit) : rank_all_pages(*conn, rules);
  if (!ranked) return fail(ranked.message());

  auto detail = db::PageDetailReader::prepare(*conn);
  std::vector<PageSummary> pages;
  pages.reserve(ranked->size());
  for (RankedRow& ranked_row : *ranked) {
    db::PageRankRow& row = ranked_row.row;
    PageSummary page;
    page.id = db::strip_md_suffixes(row.id);
    std::string content;
    // Details are optional: when they cannot be read, the page stays in the list without a cover,
    // and its snippet and type come from empty content.
    if (detail) {
      if (auto read = detail->read(row.id)) {
        page.cover_image = std::move(read->cover_image);
        page.cover_width = std::move(read->cover_width);
        content = std::move(read->content_start);
      }
    }
    page.title = std::move(row.title);
    page.snippet = format::page_snippet(content);
    // Uses the summary's title because the row's title has already been moved into it.
    page.page_type = format::page_type(content, page.title);
    page.updated_at = std::move(row.updated_at);
    page.access_count = row.access_count;
    page.edit_count = row.edit_count;
    page.is_favorite = ranked_row.favorite;
    page.score = ranked_row.score;
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace kestry::workspace::pages
