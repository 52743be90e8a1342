// The detached helper that puts a release in place: our own binary started as
// `kestry --apply-update <package> <install folder> <pid> <program>`. It waits until the
// process `pid` has ended, unpacks the package (a tar of the program folder) into
// "<install folder>.new", swaps the two folders by rename and starts "<install folder>/<program>".
//
// The unpacking takes only folders and regular files under relative names: an absolute
// name, a ".." component, a link or a device refuses the whole package, before the install
// folder is touched.
//
// Thread-safety: runs in its own process.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

#include "common/result.h"

namespace kestry::platform::linux {

inline constexpr const char* kApplyUpdateSwitch = "--apply-update";

struct ApplyUpdateRequest {
  std::filesystem::path package;
  std::filesystem::path install_dir;
  pid_t wait_for = 0;  // 0: nothing to wait for
  std::string program;  // relative to the install folder
  std::chrono::seconds wait_limit{120};
};

// Unpacks `package` into `target` (which must not exist yet).
Status unpack_update_package(const std::filesystem::path& package,
                             const std::filesystem::path& target);

// The helper's work; the package file and its folder are removed afterwards either way.
Status apply_update(const ApplyUpdateRequest& request);

// The entry for `argv` = {program, "--apply-update", package, install, pid, program}; the
// process's exit status.
int apply_update_main(int argc, char** argv);

}  // namespace kestry::platform::linux
