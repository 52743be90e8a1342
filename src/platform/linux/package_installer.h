// The real update installer: the package written into a fresh 0700 folder of our cache
// folder (never a shared temporary folder), then our own binary started detached as the
// `--apply-update` helper, with every descriptor above 2 closed, to replace the install folder
// once this process has ended and start the new program.
//
// Thread-safety: one `install` at a time.
#pragma once

#include <filesystem>
#include <string>

#include "platform/update_installer.h"

namespace kestry::platform::linux {

class PackageInstaller final : public UpdateInstaller {
 public:
  // `executable`: the running program, inside the install folder it replaces.
  PackageInstaller(std::filesystem::path executable, std::filesystem::path cache_dir);

  Status install(const Json& descriptor, const std::vector<uint8_t>& package) override;

 private:
  std::filesystem::path executable_;
  std::filesystem::path cache_dir_;
};

}  // namespace kestry::platform::linux
