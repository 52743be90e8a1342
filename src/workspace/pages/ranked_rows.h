// Choosing and ordering the pages of the ranked list, before their previews are read.
//
// The whole list is one pass over every page's ranking row. A list cut to a limit stops early:
// it reads the pages in descending order of access count, edit count and change time at once
// (each from an index), together with the pages those orders cannot bound (favourites, odd
// change times), and stops as soon as the limit-th page it has accepted scores higher than any
// page it has not read could: the score rises with each of those columns, so a page not read
// yet scores at most what the columns' current positions give. The answer is the first
// `limit` entries of the whole list, ties by title included.
//
// Thread-safety: run on the caller's connection; read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/ranked_page_rows.h"

namespace kestry::workspace::pages {

// One page as ranked: its row, whether it counts as a favourite, its score.
struct RankedRow {
  db::PageRankRow row;
  bool favorite = false;
  double score = 0;
};

// Highest score first; equal scores by title in byte order, then by id as stored (the order in
// which the whole list's query gives its rows).
bool ranks_before(const RankedRow& a, const RankedRow& b);

struct RankingRules {
  std::set<std::string> favorites;  // page ids that count as favourites besides the flags
  bool exclude_favorites = false;
  int64_t now = 0;  // Unix seconds
  // Whether a page may be listed (with mirroring on: whether it has its file); empty: all may.
  std::function<bool(const std::string& id)> listable;
};

// The whole list in order, in one pass over every page (with a limit: its first entries, files
// looked for only as far as they reach).
db::DbResult<std::vector<RankedRow>> rank_all_pages(const db::Connection& conn,
                                                    const RankingRules& rules,
                                                    std::optional<uint64_t> limit = std::nullopt);

// The first `limit` entries of `rank_all_pages`, reading only as much as they need.
db::DbResult<std::vector<RankedRow>> rank_top_pages(const db::Connection& conn,
                                                    const RankingRules& rules, uint64_t limit);

}  // namespace kestry::workspace::pages
