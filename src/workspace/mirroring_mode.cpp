#include "workspace/mirroring_mode.h"

#include <algorithm>

#include "app/config_store.h"
#include "workspace/manifest.h"

namespace kestry::workspace {
namespace {

std::string forward_slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::string get_markdown_mirroring_mode(const std::string& workspace) {
  if (auto manifest = read_manifest(workspace); manifest && *manifest) {
    const Json& m = **manifest;
    if (m.is_object()) {
      auto it = m.find("markdownMirroring");
      if (it != m.end() && it->is_string()) return it->get<std::string>();
    }
  }
  const auto config = app::app_config_snapshot();
  if (!config->workspace_markdown_mirroring) return "none";
  const auto& modes = *config->workspace_markdown_mirroring;
  if (auto it = modes.find(workspace); it != modes.end()) return it->second;
  const std::string wanted = forward_slashes(workspace);
  for (const auto& [key, mode] : modes) {
    if (forward_slashes(key) == wanted) return mode;
  }
  return "none";
}

}  // namespace kestry::workspace
