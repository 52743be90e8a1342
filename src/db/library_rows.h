// Row readers of the image library and of the custom spell-check dictionaries.
//
// Both lists skip a row that cannot be read: a broken image or dictionary simply does not
// appear. An image's `data` comes as stored, which may be a blob reference; the image library
// (workspace/image_library.h) turns it back into the image's content.
//
// Thread-safety: run on the caller's connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "db/connection.h"
#include "db/row.h"

namespace kestry::db {

// JSON keys: id, vaultPath, filename, mimeType, data, width, height, sizeBytes, createdAt.
struct ImageRecord {
  std::string id;
  std::optional<std::string> vault_path;
  std::string filename;
  std::string mime_type;
  std::string data;
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  uint64_t size_bytes = 0;
  std::string created_at;

  bool operator==(const ImageRecord&) const = default;
};

Json to_json(const ImageRecord& image);

inline constexpr const char* kImageLibraryQuery =
    "SELECT id, vault_path, filename, mime_type, data, width, height, size_bytes, created_at "
    "FROM images ORDER BY created_at DESC";

// A NULL size counts as 0.
ImageRecord read_image_row(Row& row);

std::vector<ImageRecord> read_image_library(const Connection& conn);

// JSON keys: id, vaultPath, name, language, wordCount, createdAt, updatedAt.
struct CustomDictionary {
  std::string id;
  std::optional<std::string> vault_path;
  std::string name;
  std::optional<std::string> language;
  int64_t word_count = 0;
  std::string created_at;
  std::string updated_at;

  bool operator==(const CustomDictionary&) const = default;
};

Json to_json(const CustomDictionary& dictionary);

inline constexpr const char* kCustomDictionariesQuery =
    "SELECT id, vault_path, name, language, word_count, created_at, updated_at "
    "FROM custom_dictionaries ORDER BY created_at DESC";

// A NULL word count counts as 0.
CustomDictionary read_custom_dictionary_row(Row& row);

std::vector<CustomDictionary> read_custom_dictionaries(const Connection& conn);

}  // namespace kestry::db
