#include "sync/remote_apply.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "db/apply_step.h"
#include "db/remote_apply_rows.h"
#include "db/sync_bookkeeping.h"
#include "db/transaction.h"
#include "sync/hlc.h"
#include "sync/local_op_recorder.h"
#include "sync/remote_note_apply.h"
#include "workspace/blob_format.h"
#include "workspace/path_guard.h"

namespace kestry::sync {
namespace {

// A page id of another device, in the form this device keeps it; the guard's error otherwise.
Result<std::string> guarded_page_id(const std::string& workspace, const std::string& id) {
  auto checked = workspace::checked_page_id(workspace, strip_md_suffixes(id));
  if (!checked) return checked;
  // The guard lets a NUL through for rows made before such ids were refused; a new one is not.
  if (auto name = workspace::check_new_page_name(*checked); !name) return fail(name.message());
  return checked;
}

bool is_lower_hex(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Data that claims to be a blob reference names one exactly.
bool is_sound_image_data(const std::string& data) {
  if (!data.starts_with(workspace::kBlobRefPrefix)) return true;
  const std::string_view digest = std::string_view(data).substr(workspace::kBlobRefPrefix.size());
  return digest.size() == workspace::kBlobDigestLength && is_lower_hex(digest);
}

// An id of another device as a log line shows it: control characters would cut or forge lines.
std::string loggable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

struct Refusal {
  const std::string& workspace;
  std::optional<std::string> guard(std::string& id) const {
    auto checked = guarded_page_id(workspace, id);
    if (!checked) return "page id \"" + loggable(id) + "\": " + checked.message();
    id = std::move(*checked);
    return std::nullopt;
  }
  std::optional<std::string> guard_link(std::optional<std::string>& id) const {
    if (!id || id->empty()) return std::nullopt;
    return guard(*id);
  }
  std::optional<std::string> image_data(const std::optional<std::string>& data) const {
    if (!data || is_sound_image_data(*data)) return std::nullopt;
    return std::string("a blob reference that is not 64 lower-case hexadecimal digits");
  }

  std::optional<std::string> operator()(db::UpsertNoteOp& op) const {
    if (auto bad = guard(op.relative_path)) return bad;
    return image_data(op.cover_image);
  }
  std::optional<std::string> operator()(db::CreateFolderOp& op) const {
    return guard(op.relative_path);
  }
  std::optional<std::string> operator()(db::DeleteNoteOrFolderOp& op) const {
    return guard(op.relative_path);
  }
  std::optional<std::string> operator()(db::RenameNoteOrFolderOp& op) const {
    if (auto bad = guard(op.old_relative_path)) return bad;
    return guard(op.new_relative_path);
  }
  std::optional<std::string> operator()(db::UpsertTaskOp& op) const {
    if (op.node_id.empty()) return std::nullopt;
    return guard(op.node_id);
  }
  std::optional<std::string> operator()(db::UpsertEventOp& op) const {
    return guard_link(op.node_id);
  }
  std::optional<std::string> operator()(db::SaveImageOp& op) const {
    return image_data(op.data_or_blob_ref);
  }
  template <class Op>
  std::optional<std::string> operator()(Op&) const {
    return std::nullopt;
  }
};

std::string title_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return path.substr(0, slash);
}

std::string event_date(const std::string& start_time) {
  return start_time.substr(0, start_time.find('T'));
}

struct Applier {
  const std::string& workspace;
  const OpLogEntry& entry;
  db::ApplyStep& step;
  db::SyncApplyReport& report;

  const std::string& hlc() const { return entry.hlc; }

  bool takes_effect(const char* type, const std::string& id, bool cleared_with_pages) const {
    return remote_write_wins(step, type, id, hlc(), cleared_with_pages);
  }

  std::optional<std::string> linked_page(const std::string& node_id) const {
    if (node_id.empty()) return std::nullopt;
    std::string page = db::follow_recorded_renames(step.conn(), node_id);
    if (!db::remote_page_exists(step, page)) return std::nullopt;
    return page;
  }

  void operator()(const db::UpsertNoteOp& op) const {
    apply_remote_upsert_note(step, entry, op, report);
  }
  void operator()(const db::RenameNoteOrFolderOp& op) const {
    apply_remote_rename_op(step, entry, op, report);
  }
  void operator()(const db::CreateFolderOp& op) const {
    // A folder made anywhere is wanted, unless a clearing of the pages or a delete of it or of
    // a folder above it came after it: the devices that made or applied it before that delete
    // have lost it with the delete.
    const auto cleared = db::read_pages_cleared_hlc(step);
    if (cleared && hlc() < *cleared) return;
    if (db::remote_deleted_after(step, op.relative_path, hlc())) return;
    db::upsert_remote_folder(step, op.relative_path, title_of(op.relative_path),
                             parent_of(op.relative_path), hlc());
    report.tree_changed = true;
    ++report.ops_applied;
  }
  void operator()(const db::DeleteNoteOrFolderOp& op) const {
    // A device that deleted the note before another device's move of it reached it never saw
    // the moved note, and a device that applies the delete first has nothing left to move; the
    // delete follows the move, whichever of the two is newer, so that every device ends without
    // the note. Unless something was written to the moved note after the delete: then every
    // device ends with it, as that write makes it again where the delete came first.
    const bool here = takes_effect("note", op.relative_path, false);
    const std::string moved_to = db::follow_recorded_renames(step.conn(), op.relative_path);
    const bool follow =
        moved_to != op.relative_path && !db::remote_version_after(step, moved_to, hlc());
    if (!here && !follow) return;
    if (here) db::delete_remote_path(step, op.relative_path, hlc());
    // The move's own stamp is newer, but the moved note is the one the delete meant.
    if (follow) db::delete_remote_path(step, moved_to, hlc(), false);
    report.tree_changed = true;
    ++report.ops_applied;
  }
  void operator()(const db::UpsertTaskOp& op) const {
    if (!takes_effect("task", op.id, true)) return;
    db::upsert_remote_task(step, op, linked_page(op.node_id), hlc());
    report.tasks_or_events_changed = true;
    ++report.ops_applied;
  }
  void operator()(const db::DeleteTaskOp& op) const {
    if (!takes_effect("task", op.id, false)) return;
    db::delete_remote_task(step, op.id, hlc());
    report.tasks_or_events_changed = true;
    ++report.ops_applied;
  }
  void operator()(const db::UpsertEventOp& op) const {
    if (!takes_effect("event", op.id, true)) return;
    db::upsert_remote_event(step, op, event_date(op.start_time),
                            linked_page(op.node_id.value_or("")), hlc());
    report.tasks_or_events_changed = true;
    ++report.ops_applied;
  }
  void operator()(const db::DeleteEventOp& op) const {
    if (!takes_effect("event", op.id, false)) return;
    db::delete_remote_event(step, op.id, hlc());
    report.tasks_or_events_changed = true;
    ++report.ops_applied;
  }
  void operator()(const db::SaveImageOp& op) const {
    if (!takes_effect("image", op.id, false)) return;
    db::save_remote_image(step, op, workspace, hlc());
    ++report.ops_applied;
  }
  void operator()(const db::DeleteImageOp& op) const {
    if (!takes_effect("image", op.id, false)) return;
    db::delete_remote_image(step, op.id, hlc());
    ++report.ops_applied;
  }
  void operator()(const db::ImportDictionaryOp& op) const {
    if (!takes_effect("dict", op.id, false)) return;
    db::import_remote_dictionary(step, op, workspace, hlc());
    ++report.ops_applied;
  }
  void operator()(const db::DeleteDictionaryOp& op) const {
    if (!takes_effect("dict", op.id, false)) return;
    db::delete_remote_dictionary(step, op.id, hlc());
    ++report.ops_applied;
  }
  void operator()(const db::ClearWorkspacePagesOp&) const { clear(); }
  void operator()(const db::ResetWorkspaceOp&) const { clear(); }
  void clear() const {
    db::clear_remote_pages(step, hlc());
    report.tree_changed = true;
    report.tasks_or_events_changed = true;
    ++report.ops_applied;
  }
};

void add_to(db::SyncApplyReport& report, db::SyncApplyReport&& part) {
  report.ops_applied += part.ops_applied;
  for (auto& note : part.modified_notes) {
    if (std::find(report.modified_notes.begin(), report.modified_notes.end(), note) ==
        report.modified_notes.end()) {
      report.modified_notes.push_back(std::move(note));
    }
  }
  for (auto& renamed : part.renamed_notes) report.renamed_notes.push_back(std::move(renamed));
  report.tree_changed = report.tree_changed || part.tree_changed;
  report.tasks_or_events_changed = report.tasks_or_events_changed || part.tasks_or_events_changed;
  report.conflicts_recorded += part.conflicts_recorded;
}

}  // namespace

bool remote_write_wins(db::ApplyStep& step, const std::string& type, const std::string& id,
                       const std::string& hlc, bool cleared_with_pages) {
  if (cleared_with_pages) {
    const auto cleared = db::read_pages_cleared_hlc(step);
    if (cleared && hlc < *cleared) return false;
  }
  const auto state = db::read_remote_state(step, type, id);
  return !state || hlc >= state->updated_hlc;
}

std::optional<std::string> refuse_remote_entry(const std::string& workspace, OpLogEntry& entry) {
  return std::visit(Refusal{workspace}, entry.op);
}

bool take_in_remote_entry(const db::Connection& conn, const OpLogEntry& entry) {
  process_clock().receive(entry.hlc, unix_time_ms());
  return static_cast<bool>(
      db::mark_op_applied_checked(conn, entry.device_id, entry.seq, entry.hlc));
}

bool apply_remote_op(const std::string& workspace, const db::Connection& conn,
                     const OpLogEntry& entry, db::SyncApplyReport& report,
                     db::StatementCache* cache) {
  process_clock().receive(entry.hlc, unix_time_ms());
  const std::string label = entry.device_id + "#" + std::to_string(entry.seq);
  auto savepoint = db::Savepoint::begin(conn);
  if (!savepoint) {
    std::fprintf(stderr, "[sync] %s: not applied now: %s\n", label.c_str(),
                 savepoint.error().message.c_str());
    return false;
  }
  db::ApplyStep step(conn, label, cache);
  db::SyncApplyReport part;
  OpLogEntry guarded = entry;
  if (auto refused = refuse_remote_entry(workspace, guarded)) {
    std::fprintf(stderr, "[sync] %s: skipped, %s\n", label.c_str(), refused->c_str());
  } else {
    std::visit(Applier{workspace, guarded, step, part}, guarded.op);
  }
  db::mark_remote_applied(step, entry.device_id, entry.seq, entry.hlc);
  if (step.stopped()) return false;
  if (auto kept = savepoint->release(); !kept) {
    std::fprintf(stderr, "[sync] %s: not applied now: %s\n", label.c_str(),
                 kept.error().message.c_str());
    return false;
  }
  add_to(report, std::move(part));
  return true;
}

}  // namespace kestry::sync
