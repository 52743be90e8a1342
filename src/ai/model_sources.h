// Where model files come from: the settings file "model-sources.json" in the application data
// directory. Nothing is configured when it is absent; then no download connects anywhere.
//
//   {
//     "modelHubDomain": "hub.example",          the public model hub (and its subdomains)
//     "modelHubCdnDomain": "cdn.example",       its content-delivery domain (subdomains only)
//     "makerModelHost": "models.maker.example", the maker's own model server
//     "makerModelBaseUrl": "https://models.maker.example/gguf/",  second address: + file name
//     "caFile": "/etc/kestry/model-ca.pem",     trust these certificates instead of the system's
//     "models": {"toval": {"sha256": "<64 hex>", "downloadUrl": "https://...", "sizeBytes": 1}}
//   }
//
// Every key is optional; the file is read with the strict record rules (a key given twice, a
// wrong type or a fraction refuses the whole file).
//
// Thread-safety: reads the file on every call; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "ai/model_catalogue.h"
#include "common/json_record.h"
#include "common/result.h"

namespace kestry::ai {

struct ModelSource {
  std::optional<std::string> sha256;
  std::optional<std::string> download_url;
  std::optional<uint64_t> size_bytes;

  static const json::RecordReader<ModelSource>& json_reader();
};

struct ModelSources {
  std::optional<std::string> model_hub_domain;
  std::optional<std::string> model_hub_cdn_domain;
  std::optional<std::string> maker_model_host;
  std::optional<std::string> maker_model_base_url;
  std::optional<std::string> ca_file;
  std::optional<std::map<std::string, ModelSource>> models;

  static const json::RecordReader<ModelSources>& json_reader();
};

// `app_data_dir()` joined with "model-sources.json".
std::filesystem::path model_sources_path();

// The settings; empty settings when the file does not exist; the reader's or the operating
// system's message when it cannot be read.
Result<ModelSources> load_model_sources();

// Fills the model's digest, address and size from the persona's entry, where given.
void apply_model_source(const ModelSources& sources, ModelSpec& model);

}  // namespace kestry::ai
