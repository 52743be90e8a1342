// Joplin ends every exported item with a block of "key: value" lines after a blank line, the
// last of them "type_: N"; notes (1), notebooks (2) and resources (4) are cut there, and four of
// the block's keys are kept. Tags, note-tag links and other items stay whole.
//
// Thread-safety: pure functions.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "common/json.h"

namespace kestry::importer {

struct JoplinItem {
  std::map<std::string, Json> metadata;  // "author", "source_url", "created_time", "updated_time"
  std::string body;
};

// Without a block: no metadata and the text unchanged.
JoplinItem split_joplin_metadata(std::string_view text);

}  // namespace kestry::importer
