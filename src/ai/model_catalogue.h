// The model catalogue: one GGUF weight file per persona, built into the program. The built-in
// text carries no digest and no address: those, and optionally a size, come from the settings
// file "model-sources.json" (model_sources.h), so that no download endpoint is compiled in.
//
// Thread-safety: the built-in catalogue is parsed once, on first use; every function may be
// called from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_record.h"
#include "common/result.h"

namespace kestry::ai {

struct ModelSpec {
  std::string id;
  std::string name;
  std::string tagline;
  std::string architecture;
  std::string filename;
  uint64_t size_bytes = 0;
  std::string sha256;
  std::string download_url;
  uint64_t min_ram_gb = 0;

  static const json::RecordReader<ModelSpec>& json_reader();
};

struct ModelManifest {
  uint32_t version = 0;
  std::map<std::string, ModelSpec> models;

  static const json::RecordReader<ModelManifest>& json_reader();
};

// The built-in catalogue's text: two-space indentation, CR LF line ends.
std::string_view builtin_catalogue_text();

// Strict: every key of both records is required, integers whole and not negative.
Result<ModelManifest> parse_model_manifest(std::string_view text);

// The built-in catalogue, parsed on first use; the process stops with "Invalid models.json
// manifest" should it ever fail to parse.
const ModelManifest& builtin_model_manifest();

// The built-in entry of the persona `parse_persona` gives for `model_id`, or nothing.
std::optional<ModelSpec> builtin_model_spec(std::string_view model_id);

// The built-in entry with what "model-sources.json" configures for it (digest, address, size);
// the built-in entry alone when the settings file cannot be read.
std::optional<ModelSpec> model_spec_for(std::string_view model_id);

}  // namespace kestry::ai
