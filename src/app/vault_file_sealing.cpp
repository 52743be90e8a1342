#include "app/vault_file_sealing.h"

#include <iostream>
#include <memory>

#include "db/vault_file_sealing.h"
#include "sync/oplog_rewrite.h"
#include "workspace/blob_store.h"

namespace kestry::app {
namespace {

// The blob store and the op-logs both sit above the database, and neither knows the other.
class BlobsAndOplogs final : public db::VaultFileSealing {
 public:
  void seal_workspace_files(const std::string& folder, const SecretBytes& key) override {
    workspace::encrypt_workspace_blobs(folder, key);
    if (auto sealed = sync::encrypt_all_oplogs(folder, key.span()); !sealed) {
      std::clog << "[Kestry Security | Vault] Op-logs not sealed: " << sealed.message()
                << std::endl;
    }
  }
};

}  // namespace

void install_vault_file_sealing() {
  db::install_vault_file_sealing(std::make_shared<BlobsAndOplogs>());
}

}  // namespace kestry::app
