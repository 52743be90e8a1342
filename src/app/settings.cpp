/*
 * Merges a partial settings record into the stored configuration and answers the merged record as
 * JSON. A save first writes the mirroring mode to the workspace's manifest, then merges and stores
 * the record, and last rescans the network; an error in either of the first two steps ends it. The
 * workspace path is read once at the start, so the manifest and the per-workspace entries refer to
 * the same folder.
 */
#include "app/settings.h"

#include <algorithm>

#include "app/app_handle.h"
#include "app/network_security.h"
#include "common/unicode.h"
#include "config/config_store.h"
#include "workspace/mirroring_mode.h"

namespace kestry::app {
namespace {

// Puts every entry of `from` into `into` (created when absent), replacing equal keys.
template <class Map>
void merge_map(std::optional<Map>& into, const std::optional<Map>& from) {
  // An absent map leaves `into` as it is; a present but empty one still creates it.
  if (!from) return;
  if (!into) into.emplace();
  for (const auto& [key, value] : *from) (*into)[key] = value;
}

template <class T>
void take(std::optional<T>& into, const std::optional<T>& from) {
  // An absent field means "unchanged", so a request cannot reset a stored value to absent.
  if (from) into = from;
}

}  // namespace

Json get_settings() { return config::to_json(*config::app_config_snapshot()); }

void merge_settings(config::AppConfig& config, const config::AppConfig& request,
                    const std::optional<std::string>& workspace) {
  if (const auto& mode = request.markdown_generation_frequency) {
    config.markdown_generation_frequency = mode;
    if (workspace) {
      auto& modes = config.workspace_markdown_mirroring;
      if (!modes) modes.emplace();
      (*modes)[*workspace] = *mode;
      // A workspace `C:\notes` gets a second entry under `C:/notes`, so a lookup by either
      // spelling finds the mode. Without backslashes both writes hit the same key.
      std::string slashed = *workspace;
      std::replace(slashed.begin(), slashed.end(), '\\', '/');
      (*modes)[slashed] = *mode;
    }
  }
  // The request's own entries win over the two written for the workspace above.
  merge_map(config.workspace_markdown_mirroring, request.workspace_markdown_mirroring);

  take(config.username, request.username);
  take(config.spell_check_enabled, request.spell_check_enabled);
  take(config.spell_check_language, request.spell_check_language);
  take(config.spell_check_languages, request.spell_check_languages);
  take(config.custom_dictionary, request.custom_dictionary);

  if (request.favorites) {
    config.favorites = request.favorites;
    if (workspace) {
      if (!config.workspace_favorites) config.workspace_favorites.emplace();
      (*config.workspace_favorites)[*workspace] = *request.favorites;
    }
  }
  // Merged after the list above, so an entry for this workspace in the request's map replaces the
  // one taken from `favorites`.
  merge_map(config.workspace_favorites, request.workspace_favorites);

  take(config.has_completed_onboarding, request.has_completed_onboarding);
  take(config.auto_updates_enabled, request.auto_updates_enabled);
  merge_map(config.enabled_models, request.enabled_models);
  merge_map(config.model_devices, request.model_devices);
  take(config.network_prohibited, request.network_prohibited);
}

Result<Json> save_settings(AppHandle& app, const config::AppConfig& request) {
  const std::optional<std::string> workspace = config::app_config_snapshot()->workspace_path;
  // A blank path would name a folder relative to wherever the process runs.
  if (request.markdown_generation_frequency && workspace && !is_blank(*workspace)) {
    // Written before the configuration, so a manifest error leaves the stored settings untouched.
    auto written =
        workspace::set_markdown_mirroring_mode(*workspace, *request.markdown_generation_frequency);
    if (!written) return written.error();
  }
  auto saved = config::update_app_config(
      [&](config::AppConfig& config) { merge_settings(config, request, workspace); });
  if (!saved) return saved.error();

  // Tests that the field is present, not its value: sending `false` or the current value also
  // rescans.
  if (request.network_prohibited) {
    // The scan reads the air-gap setting from the snapshot, which now holds the saved value.
    net::rescan_and_announce(app.state.network, network_scanner(app), app.platform.shell);
  }
  return config::to_json(**saved);
}

}  // namespace kestry::app
