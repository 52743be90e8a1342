// Installing a downloaded, verified release: the package is handed to something outside this
// process that replaces the program once it has ended.
//
// Thread-safety: `install` may be called from any thread, one call at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace kestry::platform {

class UpdateInstaller {
 public:
  virtual ~UpdateInstaller() = default;
  // Returns once the installer has started and waits for this process to end; fails with why
  // it could not start.
  virtual Status install(const Json& descriptor, const std::vector<uint8_t>& package) = 0;
};

}  // namespace kestry::platform
