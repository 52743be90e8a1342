/*
 * Passes each request to whichever op-log sits in one process-wide slot, which starts out holding
 * an in-memory journal. The journal ignores the workspace and connection and keeps only the
 * operations, under its own mutex.
 */
#include "db/local_op_log.h"

#include <deque>
#include <mutex>

#include "db/seam_slot.h"

namespace kestry::db {
namespace {

constexpr std::size_t kJournalLength = 256;

class Journal final : public LocalOpLog {
 public:
  Status record(const std::string&, const Connection&, const WorkspaceOp& op) override {
    std::lock_guard lock(mutex_);
    ops_.push_back(op);
    // Trimmed after the append, so the 257th operation pushes out the first.
    if (ops_.size() > kJournalLength) ops_.pop_front();
    return {};
  }
  std::string resolve_renamed_path(const Connection&, const std::string& id) override {
    return id;
  }
  std::vector<WorkspaceOp> ops() const {
    std::lock_guard lock(mutex_);
    // Copied while the lock is held, so the caller's list is unaffected by later records.
    return {ops_.begin(), ops_.end()};
  }
  void clear() {
    std::lock_guard lock(mutex_);
    ops_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<WorkspaceOp> ops_;
};

// Kept apart from the slot, so the journal can still be read and cleared after another log is
// installed.
const std::shared_ptr<Journal>& journal() {
  static const std::shared_ptr<Journal> instance = std::make_shared<Journal>();
  return instance;
}

SeamSlot<LocalOpLog>& slot() {
  static SeamSlot<LocalOpLog> instance(journal());
  return instance;
}

}  // namespace

Status record_local_op(const std::string& workspace, const Connection& conn,
                       const WorkspaceOp& op) {
  return slot().get()->record(workspace, conn, op);
}

Result<LocalOpRecord> record_local_op_held(const std::string& workspace, const Connection& conn,
                                          const WorkspaceOp& op) {
  // The journal does not override `record_held`, so the base class calls `record` and returns an
  // empty record whose `keep` does nothing.
  return slot().get()->record_held(workspace, conn, op);
}

std::string resolve_renamed_path(const Connection& conn, const std::string& id) {
  return slot().get()->resolve_renamed_path(conn, id);
}

void install_local_op_log(std::shared_ptr<LocalOpLog> implementation) {
  slot().install(std::move(implementation));
}

std::vector<WorkspaceOp> journaled_local_ops() { return journal()->ops(); }

void clear_journaled_local_ops() { journal()->clear(); }

}  // namespace kestry::db
