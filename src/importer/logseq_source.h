// The reader of a Logseq graph: a folder of pages and journals (Markdown or Org) with assets.
//
// Documents are ".md", ".markdown" and ".org" files (any case), attachments the files
// `is_attachment_path` accepts. Names beginning with "." and the folders "bak" and "logseq" (any
// case: Logseq's own backups, recycle bin and settings) are passed over below the graph. A page's
// leading "key:: value" lines become metadata beside its front matter, which wins a clash.
//
// Thread-safety: stateless apart from its caps; any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "importer/import_source.h"

namespace kestry::importer {

class LogseqImporter final : public ImportSource {
 public:
  explicit LogseqImporter(ReadCaps caps = {}) : caps_(caps) {}
  Result<ImportScanSummary> scan(const std::string& path) const override;
  Result<ParsedSource> parse(const std::string& path, const ProgressSink& progress) const override;

 private:
  ReadCaps caps_;
};

struct LogseqPage {
  std::map<std::string, Json> properties;
  std::string content;  // the lines after the property block, LF line ends, trimmed
};

// The block runs while lines are blank or hold "::" (a leading "- " allowed); the first other
// line ends it, and every line from there on is kept as it is.
LogseqPage read_logseq_properties(std::string_view body);

// "tags", "alias" and "aliases" a list of names; "true"/"false" in any case a boolean; a signed
// 64-bit decimal an integer; anything else (empty too) a string.
Json logseq_value(std::string_view key, std::string_view value);

// The next item of a list value, consuming it from `rest`: a piece between commas, trimmed,
// leading "[[" and trailing "]]" runs and then leading "#" removed; empty pieces are skipped.
std::optional<std::string> next_logseq_list_item(std::string_view& rest);

bool skip_logseq_entry(std::string_view name);

}  // namespace kestry::importer
