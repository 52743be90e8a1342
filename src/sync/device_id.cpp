/*
 * Settles one device id and caches it for later calls. One mutex guards the cached value; a second
 * is held while the id is read or made, and is taken first where both are held, so reading an id
 * already cached does not wait for configuration work.
 */
#include "sync/device_id.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "common/random.h"
#include "common/unicode.h"
#include "config/config_store.h"

namespace kestry::sync {
namespace {

std::mutex& cache_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::optional<std::string>& cache() {
  static std::optional<std::string> id;
  return id;
}
// Serialises the making of a new id, so that two first calls cannot save two ids.
std::mutex& creation_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string> cached() {
  std::lock_guard lock(cache_mutex());
  return cache();
}

std::optional<std::string> configured_id(const config::AppConfig& config) {
  if (!config.device_id) return std::nullopt;
  std::string id(trim_unicode(*config.device_id));
  if (id.empty()) return std::nullopt;
  return id;
}

std::string new_device_id() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id = "dev_";
  for (int i = 0; i < 6; ++i) {
    // Each byte gives two digits, high half first: 0xA7 becomes "a7".
    const auto byte = static_cast<std::uint8_t>(random_u32() & 0xFF);
    id += kHex[byte >> 4];
    id += kHex[byte & 0x0F];
  }
  return id;
}

}  // namespace

std::string get_or_create_device_id() {
  if (auto id = cached()) return *id;
  std::string id;
  {
    std::lock_guard creating(creation_mutex());
    // Looked up again because another thread may have settled the id while this one waited for the
    // lock.
    if (auto again = cached()) return *again;
    if (auto configured = configured_id(*config::app_config_snapshot())) {
      id = std::move(*configured);
    } else {
      id = new_device_id();
      (void)config::update_app_config([&](config::AppConfig& c) { c.device_id = id; });
    }
    std::lock_guard lock(cache_mutex());
    // Filled before the creation lock is released, so a waiting thread's second look finds it.
    cache() = id;
  }
  return id;
}

void forget_device_id_for_tests() {
  std::lock_guard lock(cache_mutex());
  cache().reset();
}

}  // namespace kestry::sync
