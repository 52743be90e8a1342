// The writes of the image library and of the custom spell-check dictionaries, and the reads
// that follow them (the stored times, the word lists).
//
// A dictionary's import and its delete are each one immediate transaction: a failure leaves
// nothing of the command behind.
//
// Thread-safety: run on the caller's connection, under `workspace_write_lock` for the writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

struct NewImageRow {
  std::string id;
  std::optional<std::string> vault_path;
  std::string filename;
  std::string mime_type;
  std::string data;  // a blob reference, or the content where the blob store left it
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  uint64_t size_bytes = 0;
};

// `created_at` is the database's current time.
DbStatus insert_image_row(const Connection& conn, const NewImageRow& image);

// The stored `created_at` of the image.
DbResult<std::string> read_image_created_at(const Connection& conn, const std::string& id);

// Whether a row was deleted.
DbResult<bool> delete_image_row(const Connection& conn, const std::string& id);

struct NewDictionary {
  std::string id;
  std::optional<std::string> vault_path;
  std::string name;
  std::optional<std::string> language;
  std::vector<std::string> words;  // distinct
};

// The dictionary row with `word_count` = the number of words, and one row per word.
DbStatus insert_dictionary(const Connection& conn, const NewDictionary& dictionary);

// `created_at` and `updated_at` of the dictionary.
DbResult<std::pair<std::string, std::string>> read_dictionary_times(const Connection& conn,
                                                                    const std::string& id);

// The words and then the dictionary row; whether the dictionary row existed.
DbResult<bool> delete_dictionary(const Connection& conn, const std::string& id);

// The words of one dictionary, or of every dictionary (each once), in byte order.
std::vector<std::string> read_dictionary_words(const Connection& conn,
                                               const std::optional<std::string>& dictionary_id);

}  // namespace kestry::db
