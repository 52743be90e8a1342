#include "workspace/mirroring_mode.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "config/config_store.h"
#include "workspace/manifest.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace {
namespace {

constexpr const char* kMirroringKey = "markdownMirroring";

}  // namespace

std::string get_markdown_mirroring_mode(const std::string& workspace) {
  if (auto manifest = read_manifest(workspace); manifest && *manifest) {
    const Json& m = **manifest;
    if (m.is_object()) {
      auto it = m.find(kMirroringKey);
      if (it != m.end() && it->is_string()) return it->get<std::string>();
    }
  }
  const auto config = config::app_config_snapshot();
  if (!config->workspace_markdown_mirroring) return "none";
  const auto& modes = *config->workspace_markdown_mirroring;
  if (auto it = modes.find(workspace); it != modes.end()) return it->second;
  const std::string wanted = normalized_path_key(workspace);
  for (const auto& [key, mode] : modes) {
    if (normalized_path_key(key) == wanted) return mode;
  }
  return "none";
}

Status set_markdown_mirroring_mode(const std::string& workspace, const std::string& mode) {
  namespace fs = std::filesystem;
  auto lock = lock_manifest();
  // Only a workspace that still has its data folder gets a manifest: a folder that has gone is
  // never recreated here, since a manifest without the vault's key envelopes would travel to
  // the other devices.
  std::error_code ec;
  if (!fs::is_directory(kestry_dir(workspace), ec)) return {};
  auto existing = read_manifest(workspace);
  if (!existing) return existing.error();
  Json manifest = *existing ? std::move(**existing) : Json{{"version", 1}};
  if (!manifest.is_object()) return {};
  put_markdown_mirroring_mode(manifest, mode);
  return write_manifest(workspace, manifest);
}

void put_markdown_mirroring_mode(Json& manifest, const std::string& mode) {
  manifest[kMirroringKey] = mode;
}

}  // namespace kestry::workspace
