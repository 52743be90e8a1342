// The vault's active master key, as the workspace's files see it.
//
// The vault owns the key; the blob store (and whatever else seals workspace files) only asks for
// a copy when it seals or opens something. Until the vault installs its provider the answer is
// "no key": no vault is set up, or it is locked, and files are written and read in plain form.
//
// Each caller gets its own copy in a self-wiping buffer and drops it when its operation ends.
//
// Thread-safety: any thread may ask; installing a provider waits until running questions are
// answered. The provider itself must be safe to call from any thread.
#pragma once

#include <functional>
#include <optional>

#include "common/secret.h"

namespace kestry::workspace {

// Answers a copy of the 32-byte master key while a vault is set up and unlocked, else nothing.
using MasterKeyProvider = std::function<std::optional<SecretBytes>()>;

// A copy of the active master key, or nothing.
std::optional<SecretBytes> get_active_master_key();

// Installs the provider that answers `get_active_master_key`; an empty function restores the
// default answer (no key).
void set_master_key_provider(MasterKeyProvider provider);

}  // namespace kestry::workspace
