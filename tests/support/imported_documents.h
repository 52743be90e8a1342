// Looking up what a reader gave, for tests that must not rely on the order of a folder walk.
#pragma once

#include <string>

#include "importer/import_records.h"

namespace kestry::test {

// The document read from `relative_path`, or null.
inline const importer::ImportedDocument* find_document(const importer::ParsedSource& parsed,
                                                       const std::string& relative_path) {
  for (const auto& doc : parsed.documents)
    if (doc.relative_path == relative_path) return &doc;
  return nullptr;
}

}  // namespace kestry::test
