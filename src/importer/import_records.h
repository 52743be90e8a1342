// The records an import passes between its readers, its writer and the front end.
//
// A reader turns a source into documents, each with its front matter as metadata; every
// attachment of the source rides on the first document. The JSON forms keep their snake_case
// keys in field order, as the front end reads them.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/json.h"

namespace kestry::importer {

struct ImportedAttachment {
  std::string name;  // the file name, or its path inside the source with "/" separators
  std::string data;  // the file's bytes
};

struct ImportedDocument {
  std::string title;
  std::string relative_path;  // either separator; may still end in ".md"
  std::string content;        // Markdown, front matter removed
  std::vector<ImportedAttachment> attachments;
  std::map<std::string, Json> metadata;
};

struct ImportScanSummary {
  uint64_t total_documents = 0;
  uint64_t total_attachments = 0;
  std::vector<std::string> detected_folders;  // "/" separators, sorted by bytes, no repeats
};

struct ImportProgress {
  uint64_t current_index = 0;
  uint64_t total_items = 0;
  std::string current_file;
  float percentage = 0;
};

// What a parse gives: the documents in the reader's order, and the notices of what it passed
// over for the user's sake (entries over a size cap, unsafe archive names), which the writer
// puts first among the warnings.
struct ParsedSource {
  std::vector<ImportedDocument> documents;
  std::vector<std::string> notices;
};

struct ImportResult {
  uint64_t total_documents = 0;
  uint64_t total_attachments = 0;
  std::vector<std::string> warnings;
  bool success = true;
};

// index / total x 100, or 100 when the total is 0.
ImportProgress progress_at(uint64_t index, uint64_t total, std::string current_file);

Json to_json(const ImportScanSummary& summary);
Json to_json(const ImportProgress& progress);
Json to_json(const ImportResult& result);

}  // namespace kestry::importer
