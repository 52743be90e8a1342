/*
 * Looks for a newer release and, on request, downloads its package into the pending slot. Both
 * entry points refuse first when the network is prohibited, then test the settings, and only then
 * fetch the manifest and compare versions. A download goes on through signature, size limit,
 * transfer, length and hash, and stores the package once the last of these has passed. Nothing is
 * carried over from a check to a later download, so the download fetches the manifest again.
 */
#include "net/update/update_service.h"

#include <fmt/format.h>

#include <optional>

#include "common/sha256.h"
#include "common/unicode.h"
#include "kestry_release_defaults.h"
#include "kestry_version.h"
#include "net/update/release_manifest.h"
#include "net/update/release_signature.h"

namespace kestry::net {
namespace {

constexpr const char* kCheckRefusal =
    "Network connectivity is disabled. Enable network connectivity in Settings > Network to "
    "check for updates.";
constexpr const char* kDownloadRefusal =
    "Network connectivity is disabled. Enable network connectivity in Settings > Network to "
    "download updates.";

// The updater as the settings make it: it fails before any network use when a value is
// missing or the key is not an Ed25519 key.
Result<void> build_updater(const UpdateSettings& settings) {
  if (settings.manifest_url.empty()) return fail("no release manifest is configured");
  // An empty key would fail the check below too, but with a message about a malformed key instead
  // of a missing one.
  if (settings.public_key.empty()) return fail("no update public key is configured");
  return check_update_public_key(settings.public_key);
}

// The newer release and its package for this platform, or none.
struct OfferedRelease {
  ReleaseManifest manifest;
  ReleasePackage package;
};

// There are three outcomes: an error, an empty optional when the running version is current, and
// the release with its package. Callers must test the Result first and the optional inside it
// second.
Result<std::optional<OfferedRelease>> check(const UpdateSettings& settings) {
  auto text = fetch_update_manifest(settings.manifest_url, settings.limits);
  if (!text) return text.error();
  auto manifest = parse_release_manifest(*text);
  if (!manifest) return manifest.error();
  auto newer = is_newer_version(manifest->version, settings.current_version);
  if (!newer) return newer.error();
  // Decided before the platform lookup, so a manifest that is not newer counts as up to date even
  // when it lists nothing for this platform.
  if (!*newer) return std::optional<OfferedRelease>();
  auto package = manifest->platforms.find(settings.platform);
  if (package == manifest->platforms.end()) {
    return fail(fmt::format("release {} has no package for {}", manifest->version,
                            settings.platform));
  }
  // Manifest and package are copied, because the local manifest ends with this call.
  return std::optional<OfferedRelease>(OfferedRelease{*manifest, package->second});
}

Result<std::string> fetch_verified_package(const UpdateSettings& settings,
                                           const OfferedRelease& release,
                                           const std::function<void(const DownloadProgress&)>&
                                               on_progress) {
  const ReleasePackage& package = release.package;
  // The signature is checked before anything is downloaded, since the size and hash used below can
  // be relied on only once it holds. The address is not in the signed text; what arrives from it
  // is tied to the release by the length and hash tests. The version and platform put into the
  // text are the offered version and our own platform, so a signature made for another platform
  // does not verify.
  auto signed_ok = verify_release_signature(
      settings.public_key,
      signed_release_text(release.manifest.version, settings.platform, package.size,
                          package.sha256),
      package.signature);
  if (!signed_ok) return signed_ok.error();
  // A correctly signed release can still exceed the local limit; refusing here saves the transfer.
  if (package.size > settings.limits.max_package_bytes) {
    return fail(fmt::format("the package is larger than {} bytes",
                            settings.limits.max_package_bytes));
  }
  auto bytes = download_update_package(package.url, package.size, settings.limits, on_progress);
  if (!bytes) return bytes.error();
  // Comes before the hash so that a short or long transfer is reported with both lengths, not as a
  // plain mismatch.
  if (bytes->size() != package.size) {
    return fail(fmt::format("the package has {} bytes, the release {}", bytes->size(),
                            package.size));
  }
  // An exact text comparison, so the manifest's hash must use the same letter case as sha256_hex.
  if (sha256_hex(*bytes) != package.sha256) {
    return fail("the package's SHA-256 does not match the release");
  }
  return bytes;
}

}  // namespace

UpdateSettings configured_update_settings(bool allow_overrides, const config::EnvLookup& env) {
  UpdateSettings settings;
  settings.manifest_url = kBuiltUpdateManifest;
  settings.public_key = kBuiltUpdateKey;
  // When overrides are not allowed, the environment is not consulted and the built-in address and
  // key stand. An override that is not valid UTF-8 is ignored, while an empty one is taken and
  // later makes build_updater fail.
  if (allow_overrides) {
    if (auto url = env("KESTRY_UPDATE_MANIFEST"); url && is_valid_utf8(*url)) {
      settings.manifest_url = *url;
    }
    if (auto key = env("KESTRY_UPDATE_KEY"); key && is_valid_utf8(*key)) settings.public_key = *key;
  }
  settings.current_version = kVersion;
  settings.platform = running_platform();
  return settings;
}

Result<Json> check_for_updates(bool network_prohibited, const UpdateSettings& settings) {
  // Must stay ahead of the other steps, because check opens the first connection.
  if (network_prohibited) return fail(kCheckRefusal);
  if (auto built = build_updater(settings); !built) {
    return fail("Failed to initialize updater: " + built.message());
  }
  auto offered = check(settings);
  if (!offered) return fail("Error checking for updates: " + offered.message());
  Json info = Json::object();
  const std::string& current = settings.current_version;
  // The outer Result is known to be good here, so this tests the optional inside it: empty means
  // nothing newer was found.
  if (!*offered) {
    info["hasUpdate"] = false;
    info["currentVersion"] = current;
    info["latestVersion"] = current;
    info["releaseDate"] = "Current Build";
    info["releaseNotes"] = fmt::format(
        "Kestry v{} is the current stable release. All cryptographic modules, local AI "
        "inference engines, and security subsystems are up to date.",
        current);
  } else {
    const ReleaseManifest& release = (*offered)->manifest;
    std::string date = "Recent release";
    if (release.pub_date) {
      auto formatted = format_release_date(*release.pub_date);
      // A date that is present but unreadable fails the whole check, while a missing one only
      // leaves the general wording.
      if (!formatted) return fail("Error checking for updates: " + formatted.message());
      date = *formatted;
    }
    info["hasUpdate"] = true;
    info["currentVersion"] = current;
    info["latestVersion"] = release.version;
    info["releaseDate"] = date;
    info["releaseNotes"] =
        release.notes ? *release.notes : fmt::format("Kestry v{} is now available.", release.version);
  }
  // Always false at this point, since a prohibited network was answered with an error at the top.
  info["isNetworkProhibited"] = false;
  return info;
}

Result<void> download_pending_update(bool network_prohibited, const UpdateSettings& settings,
                                     PendingUpdate& pending,
                                     const std::function<void(const DownloadProgress&)>& on_progress) {
  if (network_prohibited) return fail(kDownloadRefusal);
  if (auto built = build_updater(settings); !built) {
    return fail("Failed to initialize updater: " + built.message());
  }
  auto offered = check(settings);
  if (!offered) return fail("Failed to check for updates: " + offered.message());
  // Having nothing newer is an error here, whereas check_for_updates reports it as a normal
  // answer.
  if (!*offered) return fail("No update available to download.");
  auto bytes = fetch_verified_package(settings, **offered, on_progress);
  if (!bytes) {
    return fail("Update download and signature verification failed: " + bytes.message());
  }
  const auto& release = **offered;
  Json descriptor = Json::object();
  descriptor["version"] = release.manifest.version;
  descriptor["platform"] = settings.platform;
  descriptor["size"] = release.package.size;
  descriptor["sha256"] = release.package.sha256;
  // Reached only with a verified package. An earlier pending update is replaced now and not
  // before, so a failed download leaves it in place. The bytes are copied from the string into the
  // vector the slot holds, so both exist in memory for a moment.
  pending.put({std::move(descriptor), std::vector<uint8_t>(bytes->begin(), bytes->end())});
  return {};
}

Json to_json(const DownloadProgress& progress) {
  Json payload = Json::object();
  payload["downloadedBytes"] = progress.downloaded_bytes;
  // An unknown total or percentage is sent as null, so the key is always present and a receiver
  // can tell unknown from zero.
  payload["totalBytes"] = progress.total_bytes ? Json(*progress.total_bytes) : Json(nullptr);
  payload["percent"] = progress.percent ? Json(*progress.percent) : Json(nullptr);
  return payload;
}

}  // namespace kestry::net
