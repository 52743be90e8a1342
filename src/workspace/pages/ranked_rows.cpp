#include "workspace/pages/ranked_rows.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "db/page_id.h"
#include "db/transaction.h"
#include "workspace/pages/ranked_pages.h"

namespace kestry::workspace::pages {
namespace {

// Until an order has read a number, its count bounds nothing: its share of the score is taken
// whole.
constexpr double kUnboundedCount = 1e300;

// The first orders read a few pages each; every round reads twice as many, so that a list that
// needs most pages reads them in a few rounds.
constexpr std::size_t kFirstRound = 32;
constexpr std::size_t kLargestRound = 4096;

std::optional<int64_t> change_time_of(const db::PageRankRow& row) {
  return row.changed_unix != 0 ? std::optional<int64_t>(row.changed_unix)
                               : parse_updated_at(row.updated_at);
}

RankedRow rank_row(db::PageRankRow row, const RankingRules& rules) {
  RankedRow r{std::move(row)};
  r.favorite = r.row.favorite_flag > 0 || rules.favorites.contains(db::strip_md_suffixes(r.row.id));
  r.score = relevance_score(r.row.access_count, r.row.edit_count, change_time_of(r.row), r.favorite,
                            rules.now);
  return r;
}

bool is_listable(const RankingRules& rules, const RankedRow& r) {
  return !rules.listable || rules.listable(db::strip_md_suffixes(r.row.id));
}

// A page found by one of the partial reads, waiting to be read whole and checked.
struct Candidate {
  int64_t rowid = 0;
  double score = 0;
  enum class State { unchecked, accepted, refused } state = State::unchecked;
  RankedRow ranked;
};

// Where early stopping saves nothing (thousands of pages that tie, or scores the orders cannot
// tell apart), reading on costs more than the one pass over the ranking index: past these many
// pages read or checked, the whole list is made instead.
constexpr std::size_t kMostPagesRead = 16'384;
constexpr std::size_t kMostPagesChecked = 4'096;

class TopPages {
 public:
  TopPages(const db::Connection& conn, const RankingRules& rules, uint64_t limit,
           db::PageRankReader reader, db::PageRankScan by_access, db::PageRankScan by_edits,
           db::PageRankScan by_time)
      : conn_(conn),
        rules_(rules),
        limit_(limit),
        reader_(std::move(reader)),
        by_access_(std::move(by_access)),
        by_edits_(std::move(by_edits)),
        by_time_(std::move(by_time)) {}

  // The chosen pages in order, or nothing when the whole list is the cheaper way to them.
  db::DbResult<std::optional<std::vector<RankedRow>>> run() {
    if (auto s = read_unbounded_pages(); !s) return s.error();
    for (std::size_t round = kFirstRound; !by_time_.done();
         round = std::min(round * 2, kLargestRound)) {
      for (db::PageRankScan* scan : {&by_access_, &by_edits_, &by_time_}) {
        for (std::size_t i = 0; i < round && !scan->done(); ++i) {
          auto next = scan->next();
          if (!next) return next.error();
          if (*next) consider(**next);
        }
      }
      if (!by_time_.done() && can_stop()) break;
      if (seen_.size() > kMostPagesRead || checked_ > kMostPagesChecked) return std::nullopt;
    }
    return chosen();
  }

 private:
  // The pages no order bounds: those listed as favourites by path, those flagged as favourites
  // and those with odd change times.
  db::DbStatus read_unbounded_pages() {
    for (const std::string& id : rules_.favorites) {
      auto rowids = db::find_page_rowids(conn_, id);
      if (!rowids) return rowids.error();
      for (int64_t rowid : *rowids) {
        if (!seen_.insert(rowid).second) continue;
        Candidate c;
        c.rowid = rowid;
        check(c);
        if (c.state == Candidate::State::accepted) candidates_.push_back(std::move(c));
      }
    }
    for (auto* list : {&db::list_flagged_favorite_pages, &db::list_odd_change_time_pages}) {
      auto pages = (*list)(conn_);
      if (!pages) return pages.error();
      for (const db::PageRankFields& fields : *pages) consider(fields);
    }
    return {};
  }

  void consider(const db::PageRankFields& f) {
    if (!seen_.insert(f.rowid).second || !f.readable) return;
    // Pages favoured by path were all read first, so here only the flag can make a favourite.
    const bool favorite = f.favorite_flag > 0;
    if (favorite && rules_.exclude_favorites) return;
    const std::optional<int64_t> changed = f.changed_unix != 0
                                               ? std::optional<int64_t>(f.changed_unix)
                                               : parse_updated_at(f.updated_at);
    Candidate c;
    c.rowid = f.rowid;
    c.score = relevance_score(f.access_count, f.edit_count, changed, favorite, rules_.now);
    candidates_.push_back(std::move(c));
  }

  // Reads the page whole, as the whole list reads it, and decides whether it may be listed.
  void check(Candidate& c) {
    ++checked_;
    auto row = reader_.read(c.rowid);
    c.state = Candidate::State::refused;
    if (!row) return;
    c.ranked = rank_row(std::move(*row), rules_);
    c.score = c.ranked.score;
    if (c.ranked.favorite && rules_.exclude_favorites) return;
    if (!is_listable(rules_, c.ranked)) return;
    c.state = Candidate::State::accepted;
  }

  // The highest score a page not read yet can have: no favourite (every favourite has been
  // read), and each column at most where its order has got to.
  double ceiling() const {
    auto count = [](const db::PageRankScan& scan) {
      const std::optional<int64_t> c = scan.count_ceiling();
      return c ? static_cast<double>(std::max<int64_t>(*c, 0)) : kUnboundedCount;
    };
    const std::optional<int64_t> time = by_time_.time_ceiling();
    return relevance_score_ceiling(count(by_access_), count(by_edits_), time.value_or(rules_.now),
                                   false, rules_.now);
  }

  // Whether the limit-th page that may be listed scores higher than any page not read yet.
  // Pages are checked only once the limit-th score among all read could be high enough.
  bool can_stop() {
    const double highest_unread = ceiling();
    std::vector<double> scores;
    for (const Candidate& c : candidates_) {
      if (c.state != Candidate::State::refused) scores.push_back(c.score);
    }
    if (scores.size() < limit_) return false;
    std::nth_element(scores.begin(), scores.begin() + (limit_ - 1), scores.end(), std::greater<>());
    if (scores[limit_ - 1] <= highest_unread) return false;
    const std::optional<double> last = limit_th_score();
    return last && *last > highest_unread;
  }

  // The score of the limit-th page that may be listed, checking pages from the highest score
  // down as far as that needs; nothing while fewer may be listed.
  std::optional<double> limit_th_score() {
    std::stable_sort(candidates_.begin(), candidates_.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    uint64_t accepted = 0;
    for (Candidate& c : candidates_) {
      if (c.state == Candidate::State::unchecked) check(c);
      if (c.state == Candidate::State::accepted && ++accepted == limit_) return c.score;
    }
    return std::nullopt;
  }

  // Every page that scores at least the limit-th (those with its score tie and come in title
  // order), or nothing when too many tie to check them one by one.
  std::optional<std::vector<RankedRow>> chosen() {
    const std::optional<double> last = limit_th_score();
    std::vector<RankedRow> rows;
    for (Candidate& c : candidates_) {
      if (last && c.score < *last) break;
      if (c.state == Candidate::State::unchecked) check(c);
      if (checked_ > kMostPagesChecked) return std::nullopt;
      if (c.state == Candidate::State::accepted) rows.push_back(std::move(c.ranked));
    }
    std::sort(rows.begin(), rows.end(), ranks_before);
    if (rows.size() > limit_) rows.resize(limit_);
    return rows;
  }

  const db::Connection& conn_;
  const RankingRules& rules_;
  const uint64_t limit_;
  db::PageRankReader reader_;
  db::PageRankScan by_access_;
  db::PageRankScan by_edits_;
  db::PageRankScan by_time_;  // every page is in this order
  std::unordered_set<int64_t> seen_;
  std::vector<Candidate> candidates_;
  std::size_t checked_ = 0;
};

}  // namespace

bool ranks_before(const RankedRow& a, const RankedRow& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.row.title != b.row.title) return a.row.title < b.row.title;
  return a.row.id < b.row.id;
}

db::DbResult<std::vector<RankedRow>> rank_all_pages(const db::Connection& conn,
                                                    const RankingRules& rules,
                                                    std::optional<uint64_t> limit) {
  auto rows = db::list_page_rank_rows(conn);
  if (!rows) return rows.error();
  std::vector<RankedRow> ranked;
  ranked.reserve(rows->size());
  for (db::PageRankRow& row : *rows) {
    RankedRow r = rank_row(std::move(row), rules);
    if (r.favorite && rules.exclude_favorites) continue;
    ranked.push_back(std::move(r));
  }
  std::sort(ranked.begin(), ranked.end(), ranks_before);
  // Files are looked for in list order, only as far as the limit reaches.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < ranked.size() && (!limit || kept < *limit); ++i) {
    if (!is_listable(rules, ranked[i])) continue;
    if (kept != i) ranked[kept] = std::move(ranked[i]);
    ++kept;
  }
  ranked.resize(kept);
  return ranked;
}

db::DbResult<std::vector<RankedRow>> rank_top_pages(const db::Connection& conn,
                                                    const RankingRules& rules, uint64_t limit) {
  // One snapshot for every read, as the whole list's single query has.
  auto snapshot = db::Transaction::begin(conn, db::TransactionMode::deferred);
  if (!snapshot) return snapshot.error();
  auto reader = db::PageRankReader::prepare(conn);
  if (!reader) return reader.error();
  if (limit == 0) return std::vector<RankedRow>();
  auto by_access = db::PageRankScan::open(conn, db::RankOrder::access_count);
  auto by_edits = db::PageRankScan::open(conn, db::RankOrder::edit_count);
  auto by_time = db::PageRankScan::open(conn, db::RankOrder::change_time);
  if (!by_access) return by_access.error();
  if (!by_edits) return by_edits.error();
  if (!by_time) return by_time.error();
  auto top = TopPages(conn, rules, limit, std::move(*reader), std::move(*by_access),
                      std::move(*by_edits), std::move(*by_time))
                 .run();
  if (!top) return top.error();
  if (*top) return std::move(**top);
  return rank_all_pages(conn, rules, limit);
}

}  // namespace kestry::workspace::pages
