// Turning a stored blob reference ("blob_ref:" and a content hash) back into its content.
//
// The blob store belongs to the workspace folder; until it installs its resolver every text
// comes back unchanged. A failed resolution is an error text; readers then keep the stored
// reference.
//
// Thread-safety: callable from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/result.h"

namespace kestry::db {

class BlobResolver {
 public:
  virtual ~BlobResolver() = default;
  virtual Result<std::string> resolve(const std::optional<std::string>& workspace,
                                      const std::string& text) = 0;
};

Result<std::string> resolve_blob_ref(const std::optional<std::string>& workspace,
                                     const std::string& text);

// nullptr puts the pass-through resolver back.
void install_blob_resolver(std::shared_ptr<BlobResolver> implementation);

}  // namespace kestry::db
