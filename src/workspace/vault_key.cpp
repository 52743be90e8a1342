/*
 * Holds one process-wide key provider behind a reader-writer lock, so that many threads can ask at
 * once.
 */
#include "workspace/vault_key.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace kestry::workspace {
namespace {

std::shared_mutex g_provider_mutex;
MasterKeyProvider g_provider;

}  // namespace

std::optional<SecretBytes> get_active_master_key() {
  std::shared_lock lock(g_provider_mutex);
  if (!g_provider) return std::nullopt;
  // Runs under the shared lock, so a provider must not install another one.
  return g_provider();
}

void set_master_key_provider(MasterKeyProvider provider) {
  std::unique_lock lock(g_provider_mutex);
  g_provider = std::move(provider);
}

}  // namespace kestry::workspace
