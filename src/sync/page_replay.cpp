#include "sync/page_replay.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "db/page_replay_rows.h"
#include "db/query.h"
#include "sync/local_op_recorder.h"
#include "sync/remote_apply.h"

namespace kestry::sync {
namespace {

// How many paths of one page the replay follows through the moves.
constexpr std::size_t kMostPathsTraced = 512;

bool is_at_or_below(const std::string& path, const std::string& top) {
  return path == top ||
         (path.size() > top.size() && path.starts_with(top) && path[top.size()] == '/');
}

// What the page operations of a history wrote: the paths they touched at or below (`all` for a
// clearing), the paths notes and folders were written at, and the moves each way.
struct Touched {
  std::vector<std::string> paths;
  std::unordered_set<std::string> written;
  std::unordered_multimap<std::string, std::string> linked;  // each end of a move to the other
  bool all = false;

  void operator()(const db::UpsertNoteOp& op) { wrote(op.relative_path); }
  void operator()(const db::CreateFolderOp& op) { wrote(op.relative_path); }
  void operator()(const db::DeleteNoteOrFolderOp& op) {
    paths.push_back(strip_md_suffixes(op.relative_path));
  }
  void operator()(const db::RenameNoteOrFolderOp& op) {
    std::string from = strip_md_suffixes(op.old_relative_path);
    std::string to = strip_md_suffixes(op.new_relative_path);
    paths.push_back(from);
    paths.push_back(to);
    linked.emplace(from, to);
    linked.emplace(std::move(to), std::move(from));
  }
  void operator()(const db::ClearWorkspacePagesOp&) { all = true; }
  void operator()(const db::ResetWorkspaceOp&) { all = true; }
  template <class Op>
  void operator()(const Op&) {}

  void wrote(const std::string& path) {
    paths.push_back(strip_md_suffixes(path));
    written.insert(paths.back());
  }

  bool touches(const std::string& id) const {
    return all || std::any_of(paths.begin(), paths.end(),
                              [&](const std::string& p) { return is_at_or_below(id, p); });
  }

  // Whether an operation wrote the page at `id` or at a path linked to it by moves, followed
  // both ways and in any order: this device may have applied them in another order before, and
  // a move that finds its note moved elsewhere takes it from there, so a page can pass through
  // paths that no move of its own names. A page its entries made must not count as one from
  // elsewhere, which only this device would then bring back. A page that came from elsewhere (an
  // import, a Markdown file, an older copy of the database) and was only moved or cleared around
  // since cannot be made again from the entries: it comes back as it was unless the replay put a
  // page at its place.
  bool wrote_page(const std::string& id) const {
    std::unordered_set<std::string> seen{id};
    std::deque<std::string> unfollowed{id};
    for (; !unfollowed.empty(); unfollowed.pop_front()) {
      const std::string& at = unfollowed.front();
      if (written.contains(at)) return true;
      // Moves of `at` itself or of a folder above it: each part of `at` before a "/".
      for (std::size_t end = at.size();;) {
        const auto [first, last] = linked.equal_range(at.substr(0, end));
        for (auto move = first; move != last; ++move) {
          // Moves in and out of each other's folders could be followed forever; a page whose
          // paths are not all traced by then is taken as one the entries made.
          if (seen.size() >= kMostPathsTraced) return true;
          std::string other = move->second + at.substr(end);
          if (seen.insert(other).second) unfollowed.push_back(std::move(other));
        }
        const std::size_t slash = end == 0 ? std::string::npos : at.rfind('/', end - 1);
        if (slash == std::string::npos || slash == 0) break;
        end = slash;
      }
    }
    return false;
  }
};

}  // namespace

bool is_page_op(const db::WorkspaceOp& op) {
  return std::holds_alternative<db::UpsertNoteOp>(op) ||
         std::holds_alternative<db::CreateFolderOp>(op) ||
         std::holds_alternative<db::DeleteNoteOrFolderOp>(op) ||
         std::holds_alternative<db::RenameNoteOrFolderOp>(op) ||
         std::holds_alternative<db::ClearWorkspacePagesOp>(op) ||
         std::holds_alternative<db::ResetWorkspaceOp>(op);
}

bool arrives_out_of_order(const db::Connection& conn, const std::string& hlc) {
  const auto newest =
      db::query_row_first_text(conn, "SELECT MAX(hlc) FROM _sync_applied_ops", {});
  return newest && hlc < *newest;
}

bool replay_pages_in_order(const std::string& workspace, const db::Connection& conn,
                           const std::vector<OpLogEntry>& history, db::SyncApplyReport& report,
                           db::StatementCache* cache) {
  Touched touched;
  for (const OpLogEntry& entry : history) {
    if (is_page_op(entry.op)) std::visit(touched, entry.op);
  }
  std::vector<std::string> replayed, from_elsewhere;
  for (auto& id : db::page_ids(conn)) {
    if (!touched.touches(id)) continue;
    if (!touched.wrote_page(id)) from_elsewhere.push_back(id);
    replayed.push_back(std::move(id));
  }
  if (auto kept = db::keep_pages_before_replay(conn); !kept) {
    std::fprintf(stderr, "[sync] pages not replayed in order: %s\n", kept.error().message.c_str());
    return false;
  }
  if (auto reset = db::reset_replayed_pages(conn, replayed); !reset) {
    std::fprintf(stderr, "[sync] pages not replayed in order: %s\n",
                 reset.error().message.c_str());
    return false;
  }
  // What the entries report again was reported when they first arrived; what differs now is
  // worked out from the pages themselves.
  db::SyncApplyReport again;
  for (const OpLogEntry& entry : history) {
    if (!is_page_op(entry.op)) continue;
    if (!apply_remote_op(workspace, conn, entry, again, cache)) return false;
  }
  for (const std::string& id : from_elsewhere) {
    if (auto back = db::restore_page_before_replay(conn, id); !back) {
      std::fprintf(stderr, "[sync] pages not replayed in order: %s\n",
                   back.error().message.c_str());
      return false;
    }
  }
  if (auto done = db::finish_page_replay(conn, report); !done) {
    std::fprintf(stderr, "[sync] pages not replayed in order: %s\n", done.error().message.c_str());
    return false;
  }
  report.conflicts_recorded += again.conflicts_recorded;
  return true;
}

}  // namespace kestry::sync
