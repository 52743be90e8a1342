// The page rows the Markdown export writes out, in the database's order; a row that cannot be
// read (a NULL content, for instance) is left out.
//
// Thread-safety: runs on the caller's connection.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"

namespace kestry::db {

struct ExportPageRow {
  std::string id;
  std::string content;
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
};

std::vector<ExportPageRow> read_pages_for_export(const Connection& conn);

}  // namespace kestry::db
