/*
 * Works out the percentage of a progress report and spells out each record's JSON keys by hand, so
 * renaming a C++ field does not change what the front end reads.
 */
#include "importer/import_records.h"

#include <utility>

namespace kestry::importer {

// Divides in double and narrows last, since a float cannot hold every count above 16,777,216; 1 of
// 3 gives about 33.33. An index above the total is not clamped and gives more than 100.
ImportProgress progress_at(uint64_t index, uint64_t total, std::string current_file) {
  const float percentage =
      total == 0 ? 100.0f
                 : static_cast<float>(static_cast<double>(index) / static_cast<double>(total) *
                                      100.0);
  return {index, total, std::move(current_file), percentage};
}

Json to_json(const ImportScanSummary& s) {
  Json out = Json::object();
  out["total_documents"] = s.total_documents;
  out["total_attachments"] = s.total_attachments;
  out["detected_folders"] = s.detected_folders;
  return out;
}

Json to_json(const ImportProgress& p) {
  Json out = Json::object();
  out["current_index"] = p.current_index;
  out["total_items"] = p.total_items;
  out["current_file"] = p.current_file;
  out["percentage"] = p.percentage;
  return out;
}

Json to_json(const ImportResult& r) {
  Json out = Json::object();
  out["total_documents"] = r.total_documents;
  out["total_attachments"] = r.total_attachments;
  out["warnings"] = r.warnings;
  out["success"] = r.success;
  return out;
}

}  // namespace kestry::importer
