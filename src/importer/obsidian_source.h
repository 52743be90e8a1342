// The reader of an Obsidian vault: a folder of Markdown notes with their attachments beside
// them.
//
// Documents are ".md" and ".markdown" files (any case; a ".txt" is neither note nor
// attachment), attachments the files `is_attachment_path` accepts. Names beginning with "." (the
// ".obsidian" settings, ".trash", ".git") and "node_modules" in any case are passed over below
// the vault. In every note an embed "![[x]]" becomes an image link under "assets/" when x is an
// attachment, else the wiki link "[[x]]"; its size or display text after "|" is dropped.
//
// Thread-safety: stateless apart from its caps; any thread.
#pragma once

#include <string>
#include <string_view>

#include "importer/import_source.h"

namespace kestry::importer {

class ObsidianImporter final : public ImportSource {
 public:
  explicit ObsidianImporter(ReadCaps caps = {}) : caps_(caps) {}
  Result<ImportScanSummary> scan(const std::string& path) const override;
  Result<ParsedSource> parse(const std::string& path, const ProgressSink& progress) const override;

 private:
  ReadCaps caps_;
};

// What one embed becomes, from its target (the text between "![[" and "|" or "]]").
std::string rewrite_obsidian_embed(std::string_view target);
// Every embed of a note's body rewritten, the rest of the text as it was.
std::string rewrite_obsidian_embeds(std::string_view body);

bool skip_vault_entry(std::string_view name);

}  // namespace kestry::importer
