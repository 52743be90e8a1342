// The vault's answers to the database layer's two questions: which master key is active
// (db/master_key_cell.h) and whether a workspace is under a vault (db/vault_setup.h). Installed
// once at start-up, in place of the "no vault" answers.
#pragma once

namespace kestry::auth {

void install_vault_seams();

}  // namespace kestry::auth
