/*
 * Parses the model list held as JSON text in the program and looks up one persona's entry.
 * builtin_model_manifest parses the text on first use and keeps the result for the life of the
 * process; builtin_model_spec copies an entry out of it, and model_spec_for lays the configured
 * source over that copy.
 */
#include "ai/model_catalogue.h"

#include <cstdio>
#include <cstdlib>

#include "ai/model_sources.h"
#include "ai/persona.h"

namespace kestry::ai {

const json::RecordReader<ModelSpec>& ModelSpec::json_reader() {
  // A function-local static is built once, on the first call, even when several threads arrive
  // together. The quoted keys must match those in the JSON text.
  static const auto reader = json::RecordReader<ModelSpec>("ModelSpec")
                                 .required("id", &ModelSpec::id)
                                 .required("name", &ModelSpec::name)
                                 .required("tagline", &ModelSpec::tagline)
                                 .required("architecture", &ModelSpec::architecture)
                                 .required("filename", &ModelSpec::filename)
                                 .required("sizeBytes", &ModelSpec::size_bytes)
                                 .required("sha256", &ModelSpec::sha256)
                                 .required("downloadUrl", &ModelSpec::download_url)
                                 .required("minRamGb", &ModelSpec::min_ram_gb);
  return reader;
}

const json::RecordReader<ModelManifest>& ModelManifest::json_reader() {
  static const auto reader = json::RecordReader<ModelManifest>("ModelManifest")
                                 .required("version", &ModelManifest::version)
                                 .required("models", &ModelManifest::models);
  return reader;
}

std::string_view builtin_catalogue_text() {
  // The keys under "models" must be the names parse_persona returns, as builtin_model_spec looks
  // entries up by them. "updatedAt" has no field in ModelManifest, so the reader has to let it
  // pass, or the first use would abort.
  static constexpr std::string_view text =
      "{\r\n"
      "  \"version\": 1,\r\n"
      "  \"updatedAt\": \"2026-09-21T12:35:00Z\",\r\n"
      "  \"models\": {\r\n"
      "    \"oskel\": {\r\n"
      "      \"id\": \"oskel\",\r\n"
      "      \"name\": \"Oskel\",\r\n"
      "      \"tagline\": \"Deep Reasoning & Context Synthesis\",\r\n"
      "      \"architecture\": \"Gemma 4 12B IT (Q5_K_M)\",\r\n"
      "      \"filename\": \"gemma-4-12B-it-Q5_K_M.gguf\",\r\n"
      "      \"sizeBytes\": 8774965728,\r\n"
      "      \"sha256\": \"\",\r\n"
      "      \"downloadUrl\": \"\",\r\n"
      "      \"minRamGb\": 16\r\n"
      "    },\r\n"
      "    \"toval\": {\r\n"
      "      \"id\": \"toval\",\r\n"
      "      \"name\": \"Toval\",\r\n"
      "      \"tagline\": \"Fast Execution & Real-Time Assistant\",\r\n"
      "      \"architecture\": \"Gemma 3 4B IT (Q5_K_M)\",\r\n"
      "      \"filename\": \"google_gemma-3-4b-it-Q5_K_M.gguf\",\r\n"
      "      \"sizeBytes\": 2829562272,\r\n"
      "      \"sha256\": \"\",\r\n"
      "      \"downloadUrl\": \"\",\r\n"
      "      \"minRamGb\": 8\r\n"
      "    }\r\n"
      "  }\r\n"
      "}";
  return text;
}

Result<ModelManifest> parse_model_manifest(std::string_view text) {
  return ModelManifest::json_reader().parse(text);
}

const ModelManifest& builtin_model_manifest() {
  static const ModelManifest manifest = [] {
    auto parsed = parse_model_manifest(builtin_catalogue_text());
    if (!parsed) {
      // The input is compiled in, so a failure here would come back on every try and there is
      // nothing a caller could do about it.
      std::fputs("Invalid models.json manifest\n", stderr);
      std::abort();
    }
    return std::move(*parsed);
  }();
  return manifest;
}

std::optional<ModelSpec> builtin_model_spec(std::string_view model_id) {
  const auto persona = parse_persona(model_id);
  if (!persona) return std::nullopt;
  const auto& models = builtin_model_manifest().models;
  const auto entry = models.find(*persona);
  if (entry == models.end()) return std::nullopt;
  // A copy, so model_spec_for can change it without touching the shared manifest.
  return entry->second;
}

std::optional<ModelSpec> model_spec_for(std::string_view model_id) {
  auto model = builtin_model_spec(model_id);
  if (!model) return model;
  // A load error is dropped here; download_model_weights loads the sources itself so that it can
  // report one.
  if (auto sources = load_model_sources()) apply_model_source(*sources, *model);
  return model;
}

}  // namespace kestry::ai
