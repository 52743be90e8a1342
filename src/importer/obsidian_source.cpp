/*
 * Turns a vault folder into an import summary or parsed documents. Both entry points first check
 * that the path is a readable directory, then walk it under the same rules, so a scan and a parse
 * select files alike. For a parse, `parse_folder` is handed `vault_document`, which splits off the
 * front matter, rewrites embeds and only then picks a title.
 */
#include "importer/obsidian_source.h"

#include <utility>

#include "common/regex.h"
#include "common/unicode.h"
#include "importer/attachment_types.h"
#include "importer/folder_source.h"
#include "importer/front_matter.h"
#include "importer/note_text.h"
#include "importer/title_rule.h"

namespace kestry::importer {
namespace {

constexpr const char* kNotAVault = "Selected Obsidian vault path does not exist or is not a directory";

// Notes are tested before attachments, and the extension is lowercased first, so "Plan.MD" is a
// document.
FileClass classify_vault_file(std::string_view name) {
  const std::string extension = to_lower_full(extension_of(name));
  if (extension == "md" || extension == "markdown") return FileClass::document;
  return is_attachment_path(name) ? FileClass::attachment : FileClass::other;
}

FolderRules vault_rules() { return {skip_vault_entry, classify_vault_file}; }

ImportedDocument vault_document(std::string_view bytes, const FolderFile& file) {
  FrontMatter front = parse_frontmatter(note_text(bytes));
  ImportedDocument doc;
  doc.content = rewrite_obsidian_embeds(front.body);
  // The title is taken from the rewritten body, so a first line "# ![[Plan]]" gives "[[Plan]]".
  // This must also run before the metadata is moved out of `front`.
  doc.title = note_title(front.metadata, doc.content, file.relative.filename().string());
  doc.relative_path = file.relative.string();
  doc.metadata = std::move(front.metadata);
  return doc;
}

}  // namespace

bool skip_vault_entry(std::string_view name) {
  return name.starts_with(".") || to_lower_full(name) == "node_modules";
}

std::string rewrite_obsidian_embed(std::string_view target) {
  const std::string t = trim_unicode(target);
  if (is_attachment_path(t)) return "![" + t + "](assets/" + t + ")";
  return "[[" + t + "]]";
}

std::string rewrite_obsidian_embeds(std::string_view body) {
  // Group 1 stops at "|" or "]", so "![[photo.png|300]]" passes on "photo.png" and becomes
  // "![photo.png](assets/photo.png)". An embed with nothing before or after its "|" does not match
  // and stays as written.
  static const Regex kEmbed(R"(!\[\[([^|\]]+)(?:\|[^\]]+)?\]\])");
  return kEmbed.replace_all(body, [](const RegexMatch& m) { return rewrite_obsidian_embed(m.group(1)); });
}

Result<ImportScanSummary> ObsidianImporter::scan(const std::string& path) const {
  if (!is_readable_directory(path)) return fail(kNotAVault);
  return summary_of(walk_folder(path, vault_rules()));
}

Result<ParsedSource> ObsidianImporter::parse(const std::string& path,
                                             const ProgressSink& progress) const {
  if (!is_readable_directory(path)) return fail(kNotAVault);
  return parse_folder(walk_folder(path, vault_rules()), caps_, progress, vault_document);
}

}  // namespace kestry::importer
