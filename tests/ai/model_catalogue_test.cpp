/*
 * Checks how persona names, the built-in catalogue text and manifest text are read, and how the
 * sources file changes a catalogue entry. The early tests work on text in memory, with exact error
 * wording as part of what they compare. The last one goes through the disk: it writes the file at
 * model_sources_path() and asks model_spec_for() for the merged entry, so it needs that file to be
 * absent when it starts.
 */
#include "ai/model_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ai/model_sources.h"
#include "ai/persona.h"
#include "config/app_data_dir.h"

namespace kestry::ai {
namespace {

TEST(Persona, ParsedTrimmedAndCaseFree) {
  // White space is dropped at the ends only, so "osk el" fails. An alias has to match as a whole:
  // "gemma-4-12b" is oskel, but the longer "gemma-4-12b-it" is nothing.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"oskel", "oskel"},
      {" GEMMA-4-12B ", "oskel"},
      {"Gemma4", "oskel"},
      {"toval", "toval"},
      {"gemma3", "toval"},
      {"\tGemma-3-4B\n", "toval"},
      {"gemma-4-12b-it", std::nullopt},
      {"auto", std::nullopt},
      {"", std::nullopt},
      {"osk el", std::nullopt},
  };
  for (const auto& [text, persona] : cases) EXPECT_EQ(parse_persona(text), persona) << text;
}

TEST(ModelCatalogue, BuiltInText) {
  const auto& manifest = builtin_model_manifest();
  EXPECT_EQ(manifest.version, 1u);
  ASSERT_EQ(manifest.models.size(), 2u);
  const auto& oskel = manifest.models.at("oskel");
  EXPECT_EQ(oskel.filename, "gemma-4-12B-it-Q5_K_M.gguf");
  EXPECT_EQ(oskel.size_bytes, 8774965728u);
  EXPECT_EQ(oskel.min_ram_gb, 16u);
  EXPECT_EQ(oskel.sha256, "");
  const auto& toval = manifest.models.at("toval");
  EXPECT_EQ(toval.name, "Toval");
  EXPECT_EQ(toval.tagline, "Fast Execution & Real-Time Assistant");
  EXPECT_EQ(toval.size_bytes, 2829562272u);
  // The search text ends in \r\n, so this fails if the embedded catalogue is ever converted to
  // plain \n line ends.
  EXPECT_NE(builtin_catalogue_text().find("\"updatedAt\": \"2026-09-21T12:35:00Z\",\r\n"),
            std::string_view::npos);
  EXPECT_EQ(builtin_model_spec("GEMMA3")->id, "toval");
  EXPECT_EQ(builtin_model_spec("whisper"), std::nullopt);
}

// The caller's fields come last in the entry, so they must not end in a comma. The three braces
// close the entry, the models object and the root.
std::string catalogue_with(const std::string& oskel_fields) {
  return R"({"version": 1, "updatedAt": "x", "models": {"oskel": {"id": "oskel", "name": "Oskel",
    "tagline": "t", "architecture": "a", "filename": "f.gguf", "sha256": "", "downloadUrl": "",
    )" + oskel_fields +
         "}}}";
}

TEST(ModelCatalogue, StrictReading) {
  struct Case {
    std::string fields;
    std::string error;  // empty: reads
  };
  // An unknown field is skipped, but a whole number written as 8774965728.0 is still refused, and
  // so is a field repeated within one entry.
  const std::vector<Case> cases = {
      {R"("sizeBytes": 8774965728, "minRamGb": 16)", ""},
      {R"("sizeBytes": 8774965728, "minRamGb": 16, "notes": {"any": [1]})", ""},
      {R"("sizeBytes": 8774965728)", "missing field `minRamGb`"},
      {R"("sizeBytes": 8774965728.0, "minRamGb": 16)",
       "invalid type: floating point `8774965728.0`, expected u64"},
      {R"("sizeBytes": "8774965728", "minRamGb": 16)",
       "invalid type: string \"8774965728\", expected u64"},
      {R"("sizeBytes": -1, "minRamGb": 16)", "invalid value: integer `-1`, expected u64"},
      {R"("sizeBytes": 1, "minRamGb": 16, "minRamGb": 8)", "duplicate field `minRamGb`"},
  };
  for (const auto& c : cases) {
    const auto read = parse_model_manifest(catalogue_with(c.fields));
    EXPECT_EQ(read ? "" : read.message(), c.error) << c.fields;
  }
  // 4294967296 is 2^32, one more than a u32 holds, and must give an error instead of wrapping to
  // 0.
  EXPECT_EQ(parse_model_manifest(R"({"version": 4294967296, "models": {}})").message(),
            "invalid value: integer `4294967296`, expected u32");
  // A later entry under the same name replaces the earlier one.
  const auto twice = parse_model_manifest(
      R"({"version": 1, "models": {"a": {"id": "1", "name": "", "tagline": "", "architecture": "",
      "filename": "", "sizeBytes": 1, "sha256": "", "downloadUrl": "", "minRamGb": 1},
      "a": {"id": "2", "name": "", "tagline": "", "architecture": "", "filename": "",
      "sizeBytes": 1, "sha256": "", "downloadUrl": "", "minRamGb": 1}}})");
  ASSERT_TRUE(twice) << twice.message();
  EXPECT_EQ(twice->models.at("a").id, "2");
}

TEST(ModelSources, ConfigureDigestAddressAndSize) {
  EXPECT_TRUE(load_model_sources());  // absent: nothing configured
  EXPECT_EQ(model_spec_for("toval")->download_url, "");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next line reads it.
  std::ofstream(model_sources_path()) << R"({"modelHubDomain": "hub.localhost",
    "models": {"toval": {"sha256": "ab", "downloadUrl": "https://a.hub.localhost/f", "sizeBytes": 2048},
               "whisper": {"sha256": "cd"}}})";
  const auto toval = model_spec_for("toval");
  EXPECT_EQ(toval->sha256, "ab");
  EXPECT_EQ(toval->download_url, "https://a.hub.localhost/f");
  EXPECT_EQ(toval->size_bytes, 2048u);
  // An override for toval leaves oskel on its catalogue values.
  EXPECT_EQ(model_spec_for("oskel")->size_bytes, 8774965728u);
  std::ofstream(model_sources_path()) << R"({"models": {"toval": {"sizeBytes": 1.5}}})";
  EXPECT_EQ(load_model_sources().message(), "invalid type: floating point `1.5`, expected u64");
  EXPECT_EQ(model_spec_for("toval")->size_bytes, 2829562272u);  // unreadable: the built-in entry
}

}  // namespace
}  // namespace kestry::ai
