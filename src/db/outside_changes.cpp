/*
 * Forwards requests about changes made outside the app to the implementation in a process-wide
 * slot. The slot is built on first use with a default that ingests nothing and reports success, so
 * callers need not check whether a real one is installed.
 */
#include "db/outside_changes.h"

#include "db/seam_slot.h"

namespace kestry::db {
namespace {

class NothingToIngest final : public OutsideChanges {
 public:
  // Only `ingest` is overridden here; the reporting variant and the unread check fall back to what
  // the base class does.
  Status ingest(const std::string&, const Connection&, bool, WriteLockToken) override { return {}; }
};

SeamSlot<OutsideChanges>& slot() {
  static SeamSlot<OutsideChanges> instance(std::make_shared<NothingToIngest>());
  return instance;
}

}  // namespace

Status ingest_external_changes(const std::string& workspace, const Connection& conn, bool resume,
                               WriteLockToken lock) {
  return slot().get()->ingest(workspace, conn, resume, lock);
}

Result<SyncApplyReport> ingest_external_changes_reporting(const std::string& workspace,
                                                          const Connection& conn, bool resume,
                                                          WriteLockToken lock) {
  return slot().get()->ingest_reporting(workspace, conn, resume, lock);
}

bool has_unread_oplogs(const std::string& workspace) {
  return slot().get()->has_unread_oplogs(workspace);
}

void install_outside_changes(std::shared_ptr<OutsideChanges> implementation) {
  slot().install(std::move(implementation));
}

}  // namespace kestry::db
