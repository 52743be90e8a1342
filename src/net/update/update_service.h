// Checking for and downloading a release: the updater built from the settings (manifest
// address and public key), the manifest compared with our version, the package's signature
// verified before a byte of it is fetched, and the bytes checked against the signed size and
// SHA-256 before they become the pending update.
//
// Thread-safety: blocks for the network; the pending update guards itself.
#pragma once

#include <functional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "config/app_data_dir.h"
#include "net/pending_update.h"
#include "net/update/update_transfer.h"

namespace kestry::net {

struct UpdateSettings {
  std::string manifest_url;  // empty: not configured
  std::string public_key;    // Ed25519, 32 bytes in Base64
  std::string current_version;
  std::string platform;  // "linux-x86_64"
  UpdateTransferLimits limits;
};

// The built-in manifest address and key; with `allow_overrides` (the headless host and the
// automation mode only) `KESTRY_UPDATE_MANIFEST` and `KESTRY_UPDATE_KEY` replace them.
UpdateSettings configured_update_settings(bool allow_overrides, const config::EnvLookup& env);

// The `UpdateInfo` record, or the error text.
Result<Json> check_for_updates(bool network_prohibited, const UpdateSettings& settings);

// Fills `pending` with the verified release, replacing what it held; on any failure leaves it
// as it was. `on_progress` sees every chunk.
Result<void> download_pending_update(bool network_prohibited, const UpdateSettings& settings,
                                     PendingUpdate& pending,
                                     const std::function<void(const DownloadProgress&)>& on_progress);

// The payload of "update-download-progress".
Json to_json(const DownloadProgress& progress);

}  // namespace kestry::net
