/*
 * Searches the disk for a persona's model file by crossing its candidate names with a list of base
 * folders and returning the first path that passes the file test. A file that fails the test does
 * not end the search. The test is not purely a read: looking a model up can delete a small
 * left-over in the models folder. Nothing is remembered between calls, so each lookup reads the
 * disk again.
 */
#include "ai/model_files.h"

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "ai/model_catalogue.h"
#include "ai/persona.h"
#include "common/path_presence.h"
#include "config/app_data_dir.h"

namespace kestry::ai {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLargestNonModel = 1024;
constexpr uint64_t kPlaceholderSize = 44;

// A short file yields just the bytes it has and an unopened one an empty string, so comparing with
// "GGUF" fails without separate error handling.
std::string first_bytes(const fs::path& path, std::size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(count))) {
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  return bytes;
}

std::vector<std::string> candidates_of(std::string_view model_id) {
  const auto persona = parse_persona(model_id);
  if (!persona) return {std::string(model_id)};
  const std::string file =
      *persona == "oskel" ? "gemma-4-12B-it-Q5_K_M.gguf" : "google_gemma-3-4b-it-Q5_K_M.gguf";
  return {file, "models/" + file};
}

}  // namespace

fs::path models_dir() { return config::app_data_dir() / "models"; }

bool is_in_models_dir(const fs::path& path) {
  std::error_code ec;
  // Only the parent is resolved, so a link counts by where it lies, not where it points.
  const auto folder = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
  if (ec) return false;
  const auto models = fs::weakly_canonical(models_dir(), ec);
  return !ec && folder == models;
}

bool is_gguf_file(const fs::path& path, std::optional<uint64_t> expected_size) {
  std::error_code ec;
  // `symlink_status` does not follow links; `status` would let a link to a regular file through.
  const auto status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  const auto size = fs::file_size(path, ec);
  if (ec) return false;
  if (size <= kLargestNonModel) {
    // Left-overs of older installations (the 44-byte placeholder, cut-off downloads) are
    // cleared from our own folder; the same names elsewhere belong to someone else.
    const bool ours = size == kPlaceholderSize || first_bytes(path, 4) == "GGUF";
    if (ours && is_in_models_dir(path)) fs::remove(path, ec);
    return false;
  }
  if (expected_size && *expected_size != size) return false;
  return first_bytes(path, 4) == "GGUF";
}

std::optional<fs::path> resolve_model_path(std::string_view model_id) {
  // Stays empty when the id has no spec, and then the length is not compared.
  std::optional<uint64_t> expected;
  if (auto model = model_spec_for(model_id)) expected = model->size_bytes;
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  const fs::path data = config::app_data_dir();
  const std::vector<fs::path> bases = {cwd,      cwd / "models",           data, data / "models",
                                       "models", fs::path("..") / "models"};
  // Names form the outer loop, so the first name is tried in every folder before the second.
  for (const auto& candidate : candidates_of(model_id)) {
    std::vector<fs::path> paths;
    for (const auto& base : bases) paths.push_back(base / candidate);
    paths.emplace_back(candidate);
    for (const auto& path : paths) {
      if (entry_exists(path) && is_gguf_file(path, expected)) return path;
    }
  }
  return std::nullopt;
}

}  // namespace kestry::ai
