#include "app/vault_file_sealing.h"

#include <memory>

#include "db/vault_file_sealing.h"
#include "sync/oplog_rewrite.h"
#include "workspace/blob_store.h"

namespace kestry::app {
namespace {

// The blob store and the op-logs both sit above the database, and neither knows the other.
class BlobsAndOplogs final : public db::VaultFileSealing {
 public:
  Status seal_workspace_files(const std::string& folder, const SecretBytes& key) override {
    return both(workspace::encrypt_workspace_blobs(folder, key),
                sync::encrypt_all_oplogs(folder, key.span()));
  }
  Status unseal_workspace_files(const std::string& folder, const SecretBytes& key) override {
    return both(workspace::decrypt_workspace_blobs(folder, key),
                sync::decrypt_all_oplogs(folder, key.span()));
  }

 private:
  // Both conversions run whatever the first one's outcome; the failures are joined.
  static Status both(Status blobs, Status oplogs) {
    if (blobs && oplogs) return {};
    if (!blobs && !oplogs) return fail(blobs.message() + "; " + oplogs.message());
    return blobs ? oplogs : blobs;
  }
};

}  // namespace

void install_vault_file_sealing() {
  db::install_vault_file_sealing(std::make_shared<BlobsAndOplogs>());
}

}  // namespace kestry::app
