// Which workspaces of this device have a passkey envelope under the device's one seed: the file
// "passkey-users.json" in the application data folder, a JSON array of workspace paths. The seed
// may only go when no other workspace still needs it, since a workspace whose only method is
// the passkey would be lost with it.
//
// Thread-safety: callers serialise changes (the vault-admin lock); reads and writes are whole
// files, written through an atomic replace.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace kestry::auth {

Status add_passkey_user(const std::optional<std::string>& workspace);

// Takes `workspace` off the list; true when no other workspace is left on it, so the seed may
// be removed. A list that cannot be read answers false and is left as it is.
bool release_passkey_user(const std::optional<std::string>& workspace);

}  // namespace kestry::auth
