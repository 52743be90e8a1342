#include "config/config_loader.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "common/unicode.h"

namespace kestry::config {
namespace {

constexpr int kLoadAttempts = 5;
constexpr auto kRetryPause = std::chrono::milliseconds(30);

// The file's bytes, or nullopt when it cannot be opened or read whole (a folder included).
std::optional<std::string> read_whole_file(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

std::optional<AppConfig> try_load(const std::filesystem::path& file) {
  std::optional<std::string> text = read_whole_file(file);
  // Text that is not UTF-8 is refused by the parser, as is a byte-order mark.
  if (!text || is_blank(*text)) return std::nullopt;
  auto config = parse_app_config(*text);
  if (!config) return std::nullopt;
  return std::move(*config);
}

}  // namespace

void normalize_loaded_app_config(AppConfig& config) {
  if (config.enabled_models) {
    config.enabled_models->try_emplace("oskel", true);
    config.enabled_models->try_emplace("toval", true);
  }
  if (!config.workspace_favorites) {
    config.workspace_favorites.emplace();
    if (config.workspace_path && config.favorites) {
      config.workspace_favorites->emplace(*config.workspace_path, *config.favorites);
    }
  }
  if (!config.model_devices) config.model_devices.emplace();
  config.model_devices->try_emplace("oskel", "auto");
  config.model_devices->try_emplace("toval", "auto");
}

AppConfig load_app_config(const std::filesystem::path& file) {
  for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
    if (std::optional<AppConfig> config = try_load(file)) {
      normalize_loaded_app_config(*config);
      return std::move(*config);
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  return default_app_config();
}

}  // namespace kestry::config
