/*
 * Records a change made on this device: it stamps and numbers the change, updates the sync
 * bookkeeping in the database and appends an entry to the op log. One stamp serves the applied
 * mark, the bookkeeping rows and the log entry, so database and log agree on when the change
 * happened. The append comes back as a held frame, which either the caller or the plain recording
 * function keeps. An adapter at the end of the chain offers both forms to the database layer.
 */
#include "sync/local_op_recorder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <variant>

#include "common/sha256.h"
#include "common/unicode.h"
#include "db/local_op_log.h"
#include "db/oplog_offset_rows.h"
#include "db/sync_bookkeeping.h"
#include "sync/device_id.h"
#include "sync/hlc.h"
#include "sync/oplog_paths.h"
#include "sync/oplog_seq.h"

namespace kestry::sync {
namespace {

// The entity state, shadows and renames that applying the op here would leave.
struct Bookkeeping {
  // Held by reference, so the connection and the stamp must outlive the visit.
  const db::Connection& conn;
  const std::string& hlc;

  // Planner and library entities keep only their clock: state with no hash, live or a tombstone.
  void live(const char* type, const std::string& id) const {
    db::write_hlc_state(conn, type, id, hlc, std::nullopt, false);
  }
  void gone(const char* type, const std::string& id) const {
    db::write_hlc_state(conn, type, id, hlc, std::nullopt, true);
  }

  void operator()(const db::UpsertNoteOp& op) const {
    // One hash goes into both rows, so the hash in the note's clock state names the text stored as
    // its shadow.
    const std::string hash = sha256_hex(op.content);
    db::write_hlc_state(conn, "note", op.relative_path, hlc, hash, false);
    db::write_note_shadow(conn, op.relative_path, hash, op.content, hlc);
  }
  void operator()(const db::CreateFolderOp& op) const {
    // A rename recorded away from this path would lead later lookups elsewhere, though the path
    // now names a folder again.
    db::forget_rename_from(conn, op.relative_path);
    db::write_hlc_state(conn, "folder", op.relative_path, hlc, std::nullopt, false);
  }
  void operator()(const db::DeleteNoteOrFolderOp& op) const {
    // The op covers notes and folders alike, and the tombstone is written as a "note" for both.
    db::write_hlc_state(conn, "note", op.relative_path, hlc, std::nullopt, true);
    db::delete_note_shadows_under(conn, op.relative_path);
  }
  void operator()(const db::RenameNoteOrFolderOp& op) const {
    // Rename chains, shadows and state are handled here without the suffix, so renaming "a.md" to
    // "b.md" is recorded as "a" to "b".
    const std::string from = strip_md_suffixes(op.old_relative_path);
    const std::string to = strip_md_suffixes(op.new_relative_path);
    db::record_rename_chain(conn, from, to, hlc);
    // Must be read before the tombstone below overwrites the old path's row without a hash; the
    // new path takes over this base hash.
    const auto prior = db::read_hlc_state(conn, "note", from);
    db::move_note_shadows(conn, from, to);
    db::write_hlc_state(conn, "note", from, hlc, std::nullopt, true);
    db::write_hlc_state(conn, "note", to, hlc, prior ? prior->base_hash : std::nullopt, false);
  }
  void operator()(const db::UpsertTaskOp& op) const { live("task", op.id); }
  void operator()(const db::DeleteTaskOp& op) const { gone("task", op.id); }
  void operator()(const db::UpsertEventOp& op) const { live("event", op.id); }
  void operator()(const db::DeleteEventOp& op) const { gone("event", op.id); }
  void operator()(const db::SaveImageOp& op) const { live("image", op.id); }
  void operator()(const db::DeleteImageOp& op) const { gone("image", op.id); }
  void operator()(const db::ImportDictionaryOp& op) const { live("dict", op.id); }
  void operator()(const db::DeleteDictionaryOp& op) const { gone("dict", op.id); }
  void operator()(const db::ClearWorkspacePagesOp&) const { cleared(); }
  void operator()(const db::ResetWorkspaceOp&) const { cleared(); }
  // Clearing and resetting leave a single tombstone under a fixed type and id, not one for each
  // page.
  void cleared() const {
    db::write_hlc_state(conn, db::kPagesClearedType, db::kPagesClearedId, hlc, std::nullopt, true);
  }
};

// A workspace path of nothing but white space counts as none.
bool has_workspace(const std::optional<std::string>& workspace) {
  return workspace && !trim_unicode_view(*workspace).empty();
}

// One more than the highest number found in the database or in this device's own log, so a number
// known to just one of them is not given out again. With 7 in the database and 9 in the log the
// next is 10; with neither it is 1. A database read that yields nothing, or no positive number,
// counts as 0.
std::uint64_t next_seq(const std::optional<std::string>& workspace, const db::Connection& conn,
                       const std::string& device_id) {
  const auto in_db = db::query_max_applied_seq(conn, device_id);
  std::uint64_t max = in_db && *in_db > 0 ? static_cast<std::uint64_t>(*in_db) : 0;
  if (has_workspace(workspace)) {
    max = std::max(max, own_oplog_max_seq(oplog_directory(*workspace), device_id));
  }
  return max + 1;
}

// Owns the log frame on behalf of the database layer, whose interface passes on nothing but
// `keep`.
class HeldFrame final : public db::HeldLocalOp {
 public:
  explicit HeldFrame(HeldAppend frame) : frame_(std::move(frame)) {}
  void keep() override { frame_.keep(); }

 private:
  HeldAppend frame_;
};

// The recorder as the database layer sees it: `record_held` leaves the keeping to its caller,
// `record` keeps at once, and neither hands back the stamp.
class SyncOpLog final : public db::LocalOpLog {
 public:
  Result<db::LocalOpRecord> record_held(const std::string& workspace, const db::Connection& conn,
                                        const db::WorkspaceOp& op) override {
    auto recorded = record_local_change_held(workspace, conn, op);
    if (!recorded) return recorded.error();
    return db::LocalOpRecord(std::make_unique<HeldFrame>(std::move(recorded->frame)));
  }
  Status record(const std::string& workspace, const db::Connection& conn,
                const db::WorkspaceOp& op) override {
    auto recorded = sync::record_local_change(workspace, conn, op);
    if (!recorded) return recorded.error();
    return {};
  }
  std::string resolve_renamed_path(const db::Connection& conn, const std::string& id) override {
    return db::follow_recorded_renames(conn, id);
  }
};

}  // namespace

// Takes off every trailing ".md", so "a.md.md" gives "a" and ".md" alone gives an empty text. Case
// matters: "a.MD" stays as it is.
std::string strip_md_suffixes(std::string path) {
  while (path.ends_with(".md")) path.resize(path.size() - 3);
  return path;
}

// The caller must call `keep` on the returned frame once the change is to stand. An append error
// arrives after rows were written on `conn`; nothing here undoes them, so that is left to the
// caller.
Result<RecordedOp> record_local_change_held(const std::optional<std::string>& workspace,
                                            const db::Connection& conn, const db::WorkspaceOp& op) {
  const std::string device_id = get_or_create_device_id();
  std::string hlc = process_clock().tick(unix_time_ms(), device_id);
  const std::uint64_t seq = next_seq(workspace, conn, device_id);
  // This also lets the next call find the number in the database when there is no log to read it
  // from.
  db::mark_op_applied(conn, device_id, seq, hlc);
  std::visit(Bookkeeping{conn, hlc}, op);
  // The entry gets a copy of the stamp, which is still needed for the result below.
  auto frame = append_oplog_entry_held(workspace, OpLogEntry{device_id, seq, hlc, op});
  if (!frame) return frame.error();
  // The database already holds this change, so the applied offset is moved over the entry's bytes.
  // Without an append there is no range to move over, and a failed update does not fail the
  // recording.
  if (frame->appended()) {
    (void)db::advance_applied_oplog_offset(conn, frame->file().filename().string(), frame->start(),
                                           frame->end());
  }
  return RecordedOp{std::move(hlc), std::move(*frame)};
}

Result<std::string> record_local_change(const std::optional<std::string>& workspace,
                                        const db::Connection& conn, const db::WorkspaceOp& op) {
  auto recorded = record_local_change_held(workspace, conn, op);
  if (!recorded) return recorded.error();
  // Kept at once, so a caller whose later steps may still fail needs the held form instead.
  recorded->frame.keep();
  return std::move(recorded->hlc);
}

// Registers the adapter through the database layer's own interface, so that layer can record
// changes without depending on this one.
void install_sync_op_log() { db::install_local_op_log(std::make_shared<SyncOpLog>()); }

}  // namespace kestry::sync
