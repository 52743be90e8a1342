/*
 * Clears what a persona's download leaves behind, files first and then the marks in the
 * configuration. A step that finds nothing to remove does not stop the next ones.
 */
#include "ai/model_delete.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "ai/download_flags.h"
#include "ai/model_catalogue.h"
#include "ai/model_files.h"
#include "ai/persona.h"
#include "common/path_presence.h"
#include "config/config_store.h"

namespace kestry::ai {
namespace {

void remove_if_present(const std::filesystem::path& path) {
  // With an error_code, remove reports a failure there and does not throw it.
  std::error_code ec;
  if (entry_exists(path)) std::filesystem::remove(path, ec);
}

}  // namespace

Status delete_model_file(std::string_view model_id) {
  const auto persona = parse_persona(model_id);
  if (!persona) return fail("Invalid model identifier");
  request_model_download_cancel(*persona);
  // Only our own folder is ours to clear: a model the user keeps elsewhere stays.
  if (auto found = resolve_model_path(*persona); found && is_in_models_dir(*found)) {
    remove_if_present(*found);
  }
  if (auto model = model_spec_for(*persona)) {
    // The path resolved above may be missing or lie elsewhere, so the catalogue's own names in the
    // models folder are tried as well.
    remove_if_present(models_dir() / model->filename);
    remove_if_present(models_dir() / (model->filename + ".part"));
  }
  (void)config::update_app_config([&](config::AppConfig& config) {
    if (config.model_checksums) config.model_checksums->erase(*persona);
    if (config.initialized_models) config.initialized_models->erase(*persona);
  });
  return {};
}

}  // namespace kestry::ai
