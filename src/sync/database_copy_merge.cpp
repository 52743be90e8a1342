#include "sync/database_copy_merge.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/sha256.h"
#include "db/apply_step.h"
#include "db/conflict_rows.h"
#include "db/copy_merge_rows.h"
#include "db/page_fts.h"
#include "db/page_id.h"
#include "db/sync_bookkeeping.h"
#include "sync/merger.h"

namespace kestry::sync {
namespace {

// Stand-ins for sides no clock stamped; they sort before every stamp of a present-day clock.
constexpr const char* kCopyUnstamped = "0000000000000000-0000-snap";
constexpr const char* kLiveUnstamped = "0000000000000000-0000-loc";
constexpr const char* kCopyDevice = "database copy";

// The live side of one merge: every live read and write goes through the step, so that a
// transient failure stops the merge rather than leading it to a decision on a read it could not
// make, and each write's outcome is remembered.
class LiveWrites {
 public:
  explicit LiveWrites(const db::Connection& live) : step_(live, kCopyDevice) {}

  db::ApplyStep& step() { return step_; }
  bool stopped() const { return step_.stopped(); }
  bool whole() const { return !step_.stopped() && !failed_; }

  void write(const db::DbStatus& done) {
    if (step_.stopped()) return;
    step_.note(done);
    if (!done) failed_ = true;
  }

  // The rename fold keeps its failures to itself; the row it ends with shows whether it went
  // through.
  void check_left(const db::DbStatus& present) {
    if (present) return;
    failed_ = true;
    if (!present.error().is_no_rows()) step_.note(present);
  }

 private:
  db::ApplyStep step_;
  bool failed_ = false;
};

void merge_bases(LiveWrites& live, const db::Connection& copy) {
  for (const db::NoteShadowRow& shadow : db::read_all_note_shadows(copy)) {
    if (live.stopped()) return;
    live.write(db::insert_note_shadow_if_absent(live.step().conn(), shadow));
  }
}

void merge_renames(LiveWrites& live, const db::Connection& copy) {
  for (const db::RenameRow& rename : db::read_all_renames(copy)) {
    if (live.stopped()) return;
    db::record_rename_chain(live.step().conn(), rename.old_path, rename.new_path,
                            rename.updated_hlc);
    if (rename.old_path.empty() || rename.new_path.empty() || rename.old_path == rename.new_path) {
      continue;
    }
    live.check_left(
        db::query_rename_recorded(live.step().conn(), rename.old_path, rename.new_path));
  }
}

void store_new_content(LiveWrites& live, const std::string& path, const std::string& content,
                       const std::string& stamp) {
  const db::Connection& conn = live.step().conn();
  db::refresh_page_fts(conn, path, content);
  live.write(db::insert_note_shadow_if_absent(conn, {path, sha256_hex(content), content, stamp}));
}

// One note of the copy; true when it was inserted or its content replaced.
bool merge_note(LiveWrites& live, const db::Connection& copy, db::CopyPageRow page) {
  const db::Connection& conn = live.step().conn();
  const std::string copy_id = db::strip_md_suffixes(page.id);
  const std::string path = db::follow_recorded_renames(conn, copy_id);
  const std::string copy_stamp = db::query_note_clock_stamp(copy, copy_id).value_or(kCopyUnstamped);

  const auto clock = live.step().read(db::query_row_text_int(conn, path));
  if (live.stopped()) return false;
  // A deletion newer than the copy's version wins.
  if (clock && clock->is_deleted && clock->updated_hlc > copy_stamp) return false;

  const auto live_content = live.step().read(db::query_note_content(conn, path));
  if (live.stopped()) return false;
  if (!live_content) {
    page.id = path;
    live.write(db::insert_merged_page(conn, page));
    if (live.stopped()) return false;
    store_new_content(live, path, page.content, copy_stamp);
    return true;
  }
  if (*live_content == page.content) return false;

  const std::string live_hash = sha256_hex(*live_content);
  const std::string copy_hash = sha256_hex(page.content);
  const bool live_saw_copy = live.step().exists(db::query_shadow_exists(conn, path, copy_hash));
  if (live.stopped()) return false;
  const bool copy_saw_live =
      static_cast<bool>(db::query_shadow_exists_either(copy, path, copy_id, live_hash));
  if (live_saw_copy && !copy_saw_live) return false;

  std::string content;
  if (!live_saw_copy && copy_saw_live) {
    content = page.content;
  } else {
    const auto base =
        live.step().read(db::query_newest_base_other_than(conn, path, live_hash, copy_hash));
    if (live.stopped()) return false;
    const std::string live_stamp = clock ? clock->updated_hlc : kLiveUnstamped;
    MergeOutcome merged =
        merge_three_way(base, *live_content, live_stamp, page.content, copy_stamp);
    if (merged.conflict) {
      // Kept before the live text is replaced, so neither side's words are lost.
      live.write(db::write_conflict_record(
          conn,
          {db::merge_conflict_id(path, live_hash, copy_hash), path, *live_content, page.content,
           base.value_or(""), kCopyDevice, std::max(live_stamp, copy_stamp), false}));
      if (live.stopped()) return false;
    }
    content = std::move(merged.text);
  }
  live.write(db::update_merged_page_content(conn, path, content));
  if (live.stopped()) return false;
  store_new_content(live, path, content, copy_stamp);
  return true;
}

}  // namespace

CopyMergeOutcome merge_database_copy(const db::Connection& live, const db::Connection& copy) {
  LiveWrites writes(live);
  merge_bases(writes, copy);
  merge_renames(writes, copy);
  CopyMergeOutcome outcome;
  for (db::CopyPageRow& page : db::read_all_pages_for_merge(copy)) {
    if (writes.stopped()) break;
    if (merge_note(writes, copy, std::move(page))) ++outcome.changed;
  }
  outcome.whole = writes.whole();
  return outcome;
}

}  // namespace kestry::sync
