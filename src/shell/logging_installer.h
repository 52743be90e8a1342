// The update installer of an automation run that asks for it: it installs nothing and writes
// what it was given as "[Kestry Installer] install <version> <size> bytes sha256 <digest>",
// the digest being that of the bytes it received, so that a suite can check the package that
// would have been installed. It always succeeds.
#pragma once

#include "platform/update_installer.h"

namespace kestry::shell {

class LoggingInstaller final : public platform::UpdateInstaller {
 public:
  Status install(const Json& descriptor, const std::vector<uint8_t>& package) override;
};

}  // namespace kestry::shell
