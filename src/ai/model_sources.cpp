/*
 * Reads the optional settings file for model downloads and lays its per-persona values over a
 * model's spec. Loading and applying are separate steps: the caller loads the settings, then
 * passes them in with the spec to be changed. The record readers are built on first use and shared
 * by later calls, while the file itself is read anew each time.
 */
#include "ai/model_sources.h"

#include "common/atomic_file.h"
#include "config/app_data_dir.h"

namespace kestry::ai {

const json::RecordReader<ModelSource>& ModelSource::json_reader() {
  static const auto reader = json::RecordReader<ModelSource>("ModelSource")
                                 .optional("sha256", &ModelSource::sha256)
                                 .optional("downloadUrl", &ModelSource::download_url)
                                 .optional("sizeBytes", &ModelSource::size_bytes);
  return reader;
}

const json::RecordReader<ModelSources>& ModelSources::json_reader() {
  static const auto reader = json::RecordReader<ModelSources>("ModelSources")
                                 .optional("modelHubDomain", &ModelSources::model_hub_domain)
                                 .optional("modelHubCdnDomain", &ModelSources::model_hub_cdn_domain)
                                 .optional("makerModelHost", &ModelSources::maker_model_host)
                                 .optional("makerModelBaseUrl", &ModelSources::maker_model_base_url)
                                 .optional("caFile", &ModelSources::ca_file)
                                 .optional("models", &ModelSources::models);
  return reader;
}

std::filesystem::path model_sources_path() { return config::app_data_dir() / "model-sources.json"; }

Result<ModelSources> load_model_sources() {
  auto contents = read_file_if_present(model_sources_path());
  if (!contents) return contents.error();
  // Two layers are unwrapped: the outer result holds a read error, the inner value is empty when
  // the file is absent, which is not an error.
  if (!*contents) return ModelSources{};
  return ModelSources::json_reader().parse((*contents)->bytes);
}

void apply_model_source(const ModelSources& sources, ModelSpec& model) {
  if (!sources.models) return;
  const auto entry = sources.models->find(model.id);
  if (entry == sources.models->end()) return;
  const ModelSource& source = entry->second;
  // Each field is replaced on its own: an entry with just "sizeBytes" leaves the spec's digest and
  // address as they were.
  if (source.sha256) model.sha256 = *source.sha256;
  if (source.download_url) model.download_url = *source.download_url;
  if (source.size_bytes) model.size_bytes = *source.size_bytes;
}

}  // namespace kestry::ai
