#include "sync/page_replay.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "db/page_replay_rows.h"
#include "db/query.h"
#include "sync/local_op_recorder.h"
#include "sync/remote_apply.h"

namespace kestry::sync {
namespace {

bool is_at_or_below(const std::string& path, const std::string& top) {
  return path == top ||
         (path.size() > top.size() && path.starts_with(top) && path[top.size()] == '/');
}

// What the page operations of a history wrote: the paths they touched at or below (`all` for a
// clearing), the paths notes and folders were written at, and the moves in stamp order.
struct Touched {
  std::vector<std::string> paths;
  std::vector<std::string> written;
  std::vector<std::pair<std::string, std::string>> moves;
  bool all = false;

  void operator()(const db::UpsertNoteOp& op) { wrote(op.relative_path); }
  void operator()(const db::CreateFolderOp& op) { wrote(op.relative_path); }
  void operator()(const db::DeleteNoteOrFolderOp& op) {
    paths.push_back(strip_md_suffixes(op.relative_path));
  }
  void operator()(const db::RenameNoteOrFolderOp& op) {
    moves.emplace_back(strip_md_suffixes(op.old_relative_path),
                       strip_md_suffixes(op.new_relative_path));
    paths.push_back(moves.back().first);
    paths.push_back(moves.back().second);
  }
  void operator()(const db::ClearWorkspacePagesOp&) { all = true; }
  void operator()(const db::ResetWorkspaceOp&) { all = true; }
  template <class Op>
  void operator()(const Op&) {}

  void wrote(const std::string& path) {
    written.push_back(strip_md_suffixes(path));
    paths.push_back(written.back());
  }

  bool touches(const std::string& id) const {
    return all || std::any_of(paths.begin(), paths.end(),
                              [&](const std::string& p) { return is_at_or_below(id, p); });
  }

  // Whether an operation wrote the page at `id` or at a path it was moved from. A page that
  // came from elsewhere (an import, a Markdown file, an older copy of the database) and was
  // only moved or cleared around since cannot be made again from the entries: it comes back
  // as it was unless the replay put a page at its place.
  bool wrote_page(std::string id) const {
    std::vector<std::string> chain{id};
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
      if (is_at_or_below(id, move->second)) {
        id = move->first + id.substr(move->second.size());
        chain.push_back(id);
      }
    }
    return std::any_of(chain.begin(), chain.end(), [&](const std::string& at) {
      return std::find(written.begin(), written.end(), at) != written.end();
    });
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
