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

// The paths a page operation wrote at or below; `all` for a clearing.
struct Touched {
  std::vector<std::string> paths;
  bool all = false;

  void operator()(const db::UpsertNoteOp& op) { paths.push_back(op.relative_path); }
  void operator()(const db::CreateFolderOp& op) { paths.push_back(op.relative_path); }
  void operator()(const db::DeleteNoteOrFolderOp& op) { paths.push_back(op.relative_path); }
  void operator()(const db::RenameNoteOrFolderOp& op) {
    paths.push_back(op.old_relative_path);
    paths.push_back(op.new_relative_path);
  }
  void operator()(const db::ClearWorkspacePagesOp&) { all = true; }
  void operator()(const db::ResetWorkspaceOp&) { all = true; }
  template <class Op>
  void operator()(const Op&) {}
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
  for (auto& path : touched.paths) path = strip_md_suffixes(path);
  if (auto kept = db::keep_pages_before_replay(conn); !kept) {
    std::fprintf(stderr, "[sync] pages not replayed in order: %s\n", kept.error().message.c_str());
    return false;
  }
  if (auto reset = db::reset_replayed_pages(conn, touched.paths, touched.all); !reset) {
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
  if (auto done = db::finish_page_replay(conn, report); !done) {
    std::fprintf(stderr, "[sync] pages not replayed in order: %s\n", done.error().message.c_str());
    return false;
  }
  report.conflicts_recorded += again.conflicts_recorded;
  return true;
}

}  // namespace kestry::sync
