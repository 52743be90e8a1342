// Where the personas' model files are found and when a file on disk counts as one.
//
// Files are looked for widely (the working directory, the data directory, "models" folders
// near both), but only the application's own models folder is ever written: a small file
// found anywhere else is refused and left alone.
//
// Thread-safety: file-system reads (and the deletion of placeholders); any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace kestry::ai {

// `app_data_dir()` joined with "models".
std::filesystem::path models_dir();

// True when `path` names an entry directly inside `models_dir()`.
bool is_in_models_dir(const std::filesystem::path& path);

// A regular file (not a folder, not a link) of more than 1024 bytes, of exactly
// `expected_size` when given, whose first four bytes are "GGUF". A file of at most 1024 bytes is
// never accepted; inside the models folder it is deleted when it is 44 bytes long (the
// placeholder) or starts with "GGUF".
bool is_gguf_file(const std::filesystem::path& path, std::optional<uint64_t> expected_size);

// The first accepted file among the persona's candidate names (or `model_id` itself for an id
// that names no persona), each tried under the working directory, its "models", the data
// directory, its "models", "models" and "../models", then alone.
std::optional<std::filesystem::path> resolve_model_path(std::string_view model_id);

}  // namespace kestry::ai
