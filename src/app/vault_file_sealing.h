// Installs the sealing of a migrated workspace's blobs and op-logs (db/vault_file_sealing.h).
#pragma once

namespace kestry::app {

void install_vault_file_sealing();

}  // namespace kestry::app
