/*
 * Each list function runs its query from the header and has a row reader build one record per row;
 * the `to_json` overloads turn such records into objects with camelCase keys. The readers take
 * columns by position, so each query and its reader must change together.
 */
#include "db/library_rows.h"

#include "db/query.h"

namespace kestry::db {

// Absent optional values are written as null rather than left out, so the object has the same nine
// keys for every image.
Json to_json(const ImageRecord& image) {
  Json out = Json::object();
  out["id"] = image.id;
  out["vaultPath"] = json_or_null(image.vault_path);
  out["filename"] = image.filename;
  out["mimeType"] = image.mime_type;
  out["data"] = image.data;
  out["width"] = json_or_null(image.width);
  out["height"] = json_or_null(image.height);
  out["sizeBytes"] = image.size_bytes;
  out["createdAt"] = image.created_at;
  return out;
}

// Positions 0 to 8 follow the select list of `kImageLibraryQuery`; a column inserted before
// `size_bytes` would shift it from 7 to 8 and every later one too.
ImageRecord read_image_row(Row& row) {
  ImageRecord image;
  image.id = row.text(0);
  image.vault_path = row.optional_text(1);
  image.filename = row.text(2);
  image.mime_type = row.text(3);
  image.data = row.text(4);
  image.width = row.optional_small_count(5);
  image.height = row.optional_small_count(6);
  image.size_bytes = static_cast<uint64_t>(row.integer_or_zero(7));
  image.created_at = row.text(8);
  return image;
}

std::vector<ImageRecord> read_image_library(const Connection& conn) {
  return query_list_skipping(conn, kImageLibraryQuery, {}, read_image_row);
}

Json to_json(const CustomDictionary& dictionary) {
  Json out = Json::object();
  out["id"] = dictionary.id;
  out["vaultPath"] = json_or_null(dictionary.vault_path);
  out["name"] = dictionary.name;
  out["language"] = json_or_null(dictionary.language);
  out["wordCount"] = dictionary.word_count;
  out["createdAt"] = dictionary.created_at;
  out["updatedAt"] = dictionary.updated_at;
  return out;
}

// Expects the seven columns of `kCustomDictionariesQuery` in their order; `vault_path` and
// `language` may be NULL and then stay empty.
CustomDictionary read_custom_dictionary_row(Row& row) {
  CustomDictionary d;
  d.id = row.text(0);
  d.vault_path = row.optional_text(1);
  d.name = row.text(2);
  d.language = row.optional_text(3);
  d.word_count = row.integer_or_zero(4);
  d.created_at = row.text(5);
  d.updated_at = row.text(6);
  return d;
}

// The order, latest `created_at` first, comes from the query alone; nothing is sorted here.
std::vector<CustomDictionary> read_custom_dictionaries(const Connection& conn) {
  return query_list_skipping(conn, kCustomDictionariesQuery, {}, read_custom_dictionary_row);
}

}  // namespace kestry::db
