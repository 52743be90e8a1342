#include "workspace/mirroring_mode.h"

#include "config/config_store.h"
#include "workspace/manifest.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace {

std::string get_markdown_mirroring_mode(const std::string& workspace) {
  if (auto manifest = read_manifest(workspace); manifest && *manifest) {
    const Json& m = **manifest;
    if (m.is_object()) {
      auto it = m.find("markdownMirroring");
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

}  // namespace kestry::workspace
