/*
 * Reports a package on standard output instead of applying it, hashing the whole buffer in memory
 * and flushing the line at once.
 */
#include "shell/logging_installer.h"

#include <iostream>
#include <string>
#include <string_view>

#include "common/sha256.h"

namespace kestry::shell {

Status LoggingInstaller::install(const Json& descriptor, const std::vector<uint8_t>& package) {
  std::string version;
  // A missing or non-string version prints as nothing, leaving two spaces before the size.
  if (descriptor.is_object() && descriptor.contains("version") && descriptor["version"].is_string())
    version = descriptor["version"].get<std::string>();
  const std::string_view bytes(reinterpret_cast<const char*>(package.data()), package.size());
  std::cout << "[Kestry Installer] install " << version << ' ' << package.size() << " bytes sha256 "
            << sha256_hex(bytes) << std::endl;
  return {};
}

}  // namespace kestry::shell
