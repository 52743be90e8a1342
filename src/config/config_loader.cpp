#include "config/config_loader.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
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

namespace {

// The defaults are saved over the file at the next change of a setting; a file that could not
// be used is kept beside it under a name of its own first, for the user to mend.
void move_unusable_file_aside(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  std::filesystem::path aside = file;
  aside += ".unreadable-" + std::to_string(now);
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    std::cerr << "[config] " << file.string() << " could not be read and could not be moved aside: "
              << ec.message() << std::endl;
    return;
  }
  std::cerr << "[config] " << file.string() << " could not be read; it was moved to "
            << aside.string() << " and the defaults apply" << std::endl;
}

}  // namespace

AppConfig load_app_config(const std::filesystem::path& file) {
  for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
    if (std::optional<AppConfig> config = try_load(file)) {
      normalize_loaded_app_config(*config);
      return std::move(*config);
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  move_unusable_file_aside(file);
  return default_app_config();
}

}  // namespace kestry::config
