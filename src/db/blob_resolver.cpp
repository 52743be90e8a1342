/*
 * Passes each lookup to the resolver held in one process-wide slot, which starts with one that
 * returns the text unchanged.
 */
#include "db/blob_resolver.h"

#include "db/seam_slot.h"

namespace kestry::db {
namespace {

class PassThrough final : public BlobResolver {
 public:
  Result<std::string> resolve(const std::optional<std::string>&, const std::string& text) override {
    return text;
  }
};

SeamSlot<BlobResolver>& slot() {
  // Built on first use, so an install made during another file's static initialisation still finds
  // the slot ready.
  static SeamSlot<BlobResolver> instance(std::make_shared<PassThrough>());
  return instance;
}

}  // namespace

Result<std::string> resolve_blob_ref(const std::optional<std::string>& workspace,
                                     const std::string& text) {
  return slot().get()->resolve(workspace, text);
}

void install_blob_resolver(std::shared_ptr<BlobResolver> implementation) {
  slot().install(std::move(implementation));
}

}  // namespace kestry::db
