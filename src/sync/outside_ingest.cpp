/*
 * Takes in what other devices and file-syncing services left in the workspace, on behalf of the
 * database layer. A pass settles the key, reads the op-logs, looks for a replaced or copied
 * database, and only then takes the write lock to apply and merge. One report is carried through
 * these steps and collects what each of them changed.
 */
#include "sync/outside_ingest.h"

#include <memory>
#include <optional>
#include <utility>

#include "common/secret.h"
#include "db/db_file_snapshots.h"
#include "db/external_change_detection.h"
#include "db/master_key_cell.h"
#include "db/outside_changes.h"
#include "db/vault_setup.h"
#include "sync/database_copies.h"
#include "sync/oplog_replay.h"
#include "sync/remote_note_mirror.h"

namespace kestry::sync {
namespace {

// Adds a merge to the report: 3 applied entries and 2 merged give 5. A merge of 0 leaves the flags
// alone, so nothing is marked as changed for it.
void count_merge(db::SyncApplyReport& report, std::uint64_t merged) {
  if (merged == 0) return;
  report.ops_applied += merged;
  report.tree_changed = true;
  report.tasks_or_events_changed = true;
}

class OutsideIngest final : public db::OutsideChanges {
 public:
  Status ingest(const std::string& workspace, const db::Connection& conn, bool resume,
                db::WriteLockToken lock) override {
    auto done = ingest_reporting(workspace, conn, resume, lock);
    if (!done) return done.error();
    return {};
  }

  Result<db::SyncApplyReport> ingest_reporting(const std::string& workspace,
                                               const db::Connection& conn, bool resume,
                                               db::WriteLockToken lock) override {
    // Declared out here because `frame_key` only views these bytes, and the reading may hold that
    // view until its entries are applied.
    std::optional<SecretBytes> key;
    if (db::is_vault_set_up(workspace)) {
      key = db::get_active_master_key();
      // Nothing sealed can be read while the vault is locked.
      if (!key) return db::SyncApplyReport{};
    }
    const FrameKey frame_key =
        key ? FrameKey(std::span<const std::uint8_t>(key->span())) : std::nullopt;
    OplogReading reading = read_remote_oplogs(workspace, conn, frame_key, resume);
    const bool copies =
        db::db_file_changed_externally(workspace) || db::has_database_copies(workspace);
    // With nothing to apply, record or merge, the pass ends without taking the write lock, so it
    // does not hold up a save.
    if (!reading.needs_apply() && !copies) {
      return apply_oplog_reading(workspace, conn, std::move(reading));
    }
    // Held until the function returns, so the mirroring and both merges run under it as well.
    db::WriteLockUnlessHeld apply_phase(lock);
    db::SyncApplyReport report = apply_oplog_reading(workspace, conn, std::move(reading));
    mirror_remote_note_changes(workspace, conn, report);  // the rows are committed now
    count_merge(report, merge_replaced_db_file(workspace, conn, frame_key));
    count_merge(report, merge_db_conflict_copies(workspace, conn, frame_key));
    return report;
  }

  bool has_unread_oplogs(const std::string& workspace) override {
    return sync::has_unread_oplogs(workspace);
  }
};

}  // namespace

void install_outside_ingest() { db::install_outside_changes(std::make_shared<OutsideIngest>()); }

}  // namespace kestry::sync
