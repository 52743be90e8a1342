#include "sync/remote_note_apply.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "common/sha256.h"
#include "db/conflict_rows.h"
#include "db/page_fts.h"
#include "db/page_rows.h"
#include "db/remote_apply_rows.h"
#include "db/remote_note_rows.h"
#include "db/sync_bookkeeping.h"
#include "sync/local_op_recorder.h"
#include "sync/merger.h"

namespace kestry::sync {
namespace {

// Stamps compare as bytes; of two equal ones either will do.
const std::string& later_of(const std::string& a, const std::string& b) { return a > b ? a : b; }

bool is_below(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

void add_modified(db::SyncApplyReport& report, const std::string& id) {
  if (std::find(report.modified_notes.begin(), report.modified_notes.end(), id) ==
      report.modified_notes.end())
    report.modified_notes.push_back(id);
}

// What an entry changed joins the pass's report only once its step went through, so that an
// entry rolled back for the next pass is not reported twice.
void add_report(db::SyncApplyReport& report, const db::SyncApplyReport& part) {
  report.ops_applied += part.ops_applied;
  for (const auto& id : part.modified_notes) add_modified(report, id);
  report.renamed_notes.insert(report.renamed_notes.end(), part.renamed_notes.begin(),
                              part.renamed_notes.end());
  report.tree_changed = report.tree_changed || part.tree_changed;
  report.tasks_or_events_changed = report.tasks_or_events_changed || part.tasks_or_events_changed;
  report.conflicts_recorded += part.conflicts_recorded;
}

// Where an edit of `path` lands: the note itself when it is here; else where a recorded move
// took it, unless the edit is a newer re-creation of the note at its old path (no base, and
// stamped after the move), which then no longer counts as moved.
std::string edit_target(db::ApplyStep& step, const std::string& path, bool has_base,
                        const std::string& hlc) {
  const db::Connection& conn = step.conn();
  if (step.exists(db::query_note_exists(conn, path))) return path;
  if (auto moved = step.read(db::query_rename_from(conn, path))) {
    if (!has_base && hlc > moved->updated_hlc) {
      step.note(db::delete_rename_from(conn, path));
      return path;
    }
    return moved->new_path;
  }
  const auto renames = step.read(db::query_renames_longest_first(conn));
  for (const auto& row : renames.value_or(std::vector<db::RenameRow>{})) {
    if (is_below(path, row.old_path) && (has_base || !(hlc > row.updated_hlc))) {
      return row.new_path + path.substr(row.old_path.size());
    }
  }
  return path;
}

// The move that took the note at `from` away before this move of it to `to` arrived, when the
// note is still where it put it and nothing stands at `to`.
std::optional<db::RenameRow> moved_elsewhere(db::ApplyStep& step, const std::string& from,
                                             const std::string& to) {
  const db::Connection& conn = step.conn();
  if (step.exists(db::query_note_exists(conn, from))) return std::nullopt;
  auto row = step.read(db::query_rename_from(conn, from));
  if (!row || row->new_path == to || is_below(to, row->new_path) ||
      is_below(row->new_path, to) || !step.exists(db::query_note_exists(conn, row->new_path)) ||
      step.exists(db::query_note_exists(conn, to))) {
    return std::nullopt;
  }
  return row;
}

struct Outcome {
  db::NoteRow note;
  std::string stamp;
};

const std::optional<std::string>& first_present(const std::optional<std::string>& a,
                                                const std::optional<std::string>& b) {
  return a ? a : b;
}

}  // namespace

void apply_remote_upsert_note(db::ApplyStep& step, const OpLogEntry& entry,
                              const db::UpsertNoteOp& op, db::SyncApplyReport& report) {
  const db::Connection& conn = step.conn();
  const std::string& hlc = entry.hlc;
  const std::string path = strip_md_suffixes(op.relative_path);
  const std::string target = edit_target(step, path, op.base_hash.has_value(), hlc);

  const auto state = step.read(db::query_hlc_state(conn, "note", target));
  if (db::remote_deleted_after(step, target, hlc)) return;  // deleted after this edit
  const auto local = step.read(db::query_note_row(conn, target));
  if (!local) {
    // A note the latest clearing of the pages removed, or would have removed had this edit
    // come first, stays away, as on the devices that saw the edit before the clearing.
    const auto cleared = db::read_pages_cleared_hlc(step);
    if (cleared && hlc < *cleared) return;
  }
  if (step.stopped()) return;

  db::SyncApplyReport part;
  const std::string rh = sha256_hex(op.content);
  Outcome next;
  if (!local) {
    part.tree_changed = true;
    next = {{op.content, op.cover_image, op.cover_width}, hlc};
  } else {
    const std::string local_hlc = state ? state->updated_hlc : std::string();
    const std::string lh = sha256_hex(local->content);
    if (lh == rh) {
      next = {{op.content, first_present(op.cover_image, local->cover_image), op.cover_width},
              later_of(hlc, local_hlc)};
    } else if (op.base_hash && *op.base_hash == lh) {
      next = {{op.content, first_present(op.cover_image, local->cover_image), op.cover_width}, hlc};
    } else if (step.exists(db::query_shadow_exists(conn, target, rh)) && hlc < local_hlc) {
      // This version is known here and older than the local one.
      next = {
          {local->content, local->cover_image, first_present(local->cover_width, op.cover_width)},
          local_hlc};
    } else {
      // Only the version the sender started from can tell what it removed. Another version
      // known here would count lines the sender never saw as removed by it, and they would
      // go without a conflict; without a base both sides' lines stay.
      std::optional<std::string> base;
      if (op.base_hash) base = step.read(db::query_shadow_content(conn, target, *op.base_hash));
      MergeOutcome merged = merge_three_way(base, local->content, local_hlc, op.content, hlc);
      if (merged.conflict) {
        step.note(db::write_conflict_record(
            conn, db::DocumentConflict{db::entry_conflict_id(entry.device_id, entry.seq), target,
                                       local->content, op.content, base.value_or(""),
                                       entry.device_id, hlc}));
        ++part.conflicts_recorded;
      }
      const bool remote_newer = !(local_hlc > hlc);
      next.note.content = std::move(merged.text);
      next.note.cover_image = remote_newer ? first_present(op.cover_image, local->cover_image)
                                           : first_present(local->cover_image, op.cover_image);
      next.note.cover_width =
          remote_newer ? op.cover_width : first_present(local->cover_width, op.cover_width);
      next.stamp = later_of(hlc, local_hlc);
    }
  }
  if (step.stopped()) return;

  // Written in every case, also when the local version was kept: the incoming version becomes
  // a known merge base either way.
  step.note(db::upsert_note_row(conn, target, next.note));
  step.note(db::refresh_page_fts_checked(conn, target, next.note.content));
  step.note(db::write_note_shadow_checked(conn, target, rh, op.content, hlc));
  const std::string nh = sha256_hex(next.note.content);
  step.note(db::write_hlc_state_checked(conn, "note", target, next.stamp, nh, false));
  step.note(db::write_note_shadow_checked(conn, target, nh, next.note.content, next.stamp));
  if (step.stopped()) return;
  add_modified(part, target);
  ++part.ops_applied;
  add_report(report, part);
}

void apply_remote_rename_op(db::ApplyStep& step, const OpLogEntry& entry,
                            const db::RenameNoteOrFolderOp& op, db::SyncApplyReport& report) {
  const std::string from = strip_md_suffixes(op.old_relative_path);
  const std::string to = strip_md_suffixes(op.new_relative_path);
  // No device records these (a local move refuses them): the first changes nothing, the second
  // would move the moved note again from below its old path, deeper each time.
  if (from == to || is_below(to, from)) {
    std::fprintf(stderr, "[sync] %s#%llu: a move of a note onto or into itself was skipped\n",
                 entry.device_id.c_str(), static_cast<unsigned long long>(entry.seq));
    return;
  }
  // A local move refuses this too: the pages below `to` stay where they are, and the moved
  // page stays at `from`, on every device that applies the entries in stamp order.
  if (step.exists(db::query_pages_below(step.conn(), to))) {
    std::fprintf(stderr, "[sync] %s#%llu: a move of a page onto a folder of pages was skipped\n",
                 entry.device_id.c_str(), static_cast<unsigned long long>(entry.seq));
    return;
  }
  if (step.stopped()) return;

  db::SyncApplyReport part;
  // Two devices moved the note to two places: it ends where the newer move put it, and what is
  // sent to the other place follows it there, whichever move a device applies first.
  const auto elsewhere = moved_elsewhere(step, from, to);
  if (elsewhere && !(entry.hlc > elsewhere->updated_hlc)) {
    step.note(db::record_rename_chain_checked(step.conn(), to, elsewhere->new_path,
                                              elsewhere->updated_hlc));
  } else {
    const std::string source = elsewhere ? elsewhere->new_path : from;
    apply_remote_rename(step, source, to, entry.hlc, part, entry.device_id);
    const auto below = step.read(db::query_note_paths_below(step.conn(), source));
    // Below means by exact prefix, so the rest after `source` starts at a "/" and never inside
    // a character.
    for (const std::string& path : below.value_or(std::vector<std::string>{})) {
      apply_remote_rename(step, path, to + path.substr(source.size()), entry.hlc, part,
                          entry.device_id);
    }
  }
  if (step.stopped()) return;
  part.tree_changed = true;
  ++part.ops_applied;
  add_report(report, part);
}

void apply_remote_rename(db::ApplyStep& step, const std::string& old_path,
                         const std::string& new_path, const std::string& hlc,
                         db::SyncApplyReport& report, const std::string& remote_device_id) {
  const db::Connection& conn = step.conn();
  step.note(db::record_rename_chain_checked(conn, old_path, new_path, hlc));
  step.note(db::move_note_shadows_checked(conn, old_path, new_path));
  const auto moved = step.read(db::query_note_row(conn, old_path));
  const auto there = step.read(db::query_note_row(conn, new_path));
  const auto old_state = step.read(db::query_hlc_state(conn, "note", old_path));
  const auto new_state = step.read(db::query_hlc_state(conn, "note", new_path));
  if (step.stopped()) return;
  const std::string& old_hlc = old_state ? old_state->updated_hlc : hlc;
  const std::string& new_hlc = new_state ? new_state->updated_hlc : hlc;

  db::SyncApplyReport part;
  if (!moved) {
    step.note(db::repoint_note_items(conn, old_path, new_path));
    step.note(db::write_hlc_state_checked(conn, "note", old_path, hlc, std::nullopt, true));
  } else {
    Outcome next;
    // The version written last: the moved text as it was, or a merge made now.
    std::string version_stamp = old_hlc;
    if (!there) {
      next = {*moved, later_of(old_hlc, hlc)};
    } else {
      // The note at the target is the local side, the moved note the remote one.
      const std::string oh = sha256_hex(moved->content);
      const std::string nh = sha256_hex(there->content);
      const auto base = step.read(db::query_newest_shadow_other_than(conn, new_path, oh, nh));
      MergeOutcome merged = merge_three_way(base, there->content, new_hlc, moved->content, old_hlc);
      if (merged.conflict) {
        // Keyed by the two texts, so merging the same pair again finds its row and leaves it
        // as the user left it.
        const std::string id = db::merge_conflict_id(new_path, nh, oh);
        if (!step.exists(db::query_conflict_exists(conn, id)) && !step.stopped()) {
          step.note(db::write_conflict_record(
              conn, db::DocumentConflict{id, new_path, there->content, moved->content,
                                         base.value_or(""), remote_device_id, hlc}));
          ++part.conflicts_recorded;
        }
      }
      const bool moved_newer = !(new_hlc > old_hlc);
      const db::NoteRow& first = moved_newer ? *moved : *there;
      const db::NoteRow& second = moved_newer ? *there : *moved;
      next = {{std::move(merged.text), first_present(first.cover_image, second.cover_image),
               first_present(first.cover_width, second.cover_width)},
              later_of(later_of(hlc, old_hlc), new_hlc)};
      version_stamp = next.stamp;
    }
    // The target row is written before the old one goes, and the tasks and events follow in
    // between: deleting a page unlinks what points to it.
    step.note(db::upsert_note_row(conn, new_path, next.note));
    step.note(db::repoint_note_items(conn, old_path, new_path));
    step.note(db::delete_note_row(conn, old_path));
    step.note(db::delete_page_fts_row_checked(conn, old_path));
    step.note(db::refresh_page_fts_checked(conn, new_path, next.note.content));
    const std::string h = sha256_hex(next.note.content);
    step.note(db::write_hlc_state_checked(conn, "note", old_path, hlc, std::nullopt, true));
    step.note(db::write_hlc_state_checked(conn, "note", new_path, next.stamp, h, false));
    step.note(db::write_note_shadow_checked(conn, new_path, h, next.note.content, version_stamp));
  }
  if (step.stopped()) return;
  part.renamed_notes.emplace_back(old_path, new_path);
  add_modified(part, new_path);
  add_report(report, part);
}

}  // namespace kestry::sync
