/*
 * Turns a graph folder into documents and attachments. Scan and parse walk the folder under the
 * same rules, so both see the same choice of files; parse then hands each document's bytes to
 * `graph_document`. There the front matter comes off first, the property block is read from what
 * remains, and the title is chosen last from the merged metadata and the final content.
 */
#include "importer/logseq_source.h"

#include <utility>
#include <vector>

#include "common/unicode.h"
#include "importer/attachment_types.h"
#include "importer/folder_source.h"
#include "importer/front_matter.h"
#include "importer/note_text.h"
#include "importer/title_rule.h"

namespace kestry::importer {
namespace {

constexpr const char* kNotAGraph = "Selected Logseq directory does not exist or is not a folder";

FileClass classify_graph_file(std::string_view name) {
  const std::string extension = to_lower_full(extension_of(name));
  if (extension == "md" || extension == "markdown" || extension == "org") return FileClass::document;
  return is_attachment_path(name) ? FileClass::attachment : FileClass::other;
}

FolderRules graph_rules() { return {skip_logseq_entry, classify_graph_file}; }

// A line feed at the very end adds no empty last line, and an empty body gives no lines. A
// carriage return is dropped only when a line feed follows it.
std::vector<std::string_view> body_lines(std::string_view body) {
  std::vector<std::string_view> lines;
  while (!body.empty()) {
    const std::size_t lf = body.find('\n');
    std::string_view line = body.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    body.remove_prefix(lf + 1);
  }
  return lines;
}

ImportedDocument graph_document(std::string_view bytes, const FolderFile& file) {
  FrontMatter front = parse_frontmatter(note_text(bytes));
  LogseqPage page = read_logseq_properties(front.body);
  ImportedDocument doc;
  doc.metadata = std::move(front.metadata);
  // `try_emplace` leaves a key that is already there alone, which is what lets the front matter
  // win a clash.
  for (auto& [key, value] : page.properties) doc.metadata.try_emplace(key, std::move(value));
  doc.content = std::move(page.content);
  // Needs the merged metadata and the moved-in content, so it must stay after both.
  doc.title = note_title(doc.metadata, doc.content, file.relative.filename().string());
  doc.relative_path = file.relative.string();
  return doc;
}

}  // namespace

bool skip_logseq_entry(std::string_view name) {
  if (name.starts_with(".")) return true;
  const std::string lower = to_lower_full(name);
  return lower == "bak" || lower == "logseq";
}

std::optional<std::string> next_logseq_list_item(std::string_view& rest) {
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view piece = trim_unicode_view(rest.substr(0, comma));
    // `rest` moves on before the piece is judged, so an empty piece cannot stall the loop. "[[A]],
    // #b,," gives "A", then "b", then nothing.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    while (piece.starts_with("[[")) piece.remove_prefix(2);
    while (piece.ends_with("]]")) piece.remove_suffix(2);
    while (piece.starts_with("#")) piece.remove_prefix(1);
    if (!piece.empty()) return std::string(piece);
  }
  return std::nullopt;
}

Json logseq_value(std::string_view key, std::string_view value) {
  // List keys are tested before the scalar forms, so "tags:: true" becomes the list ["true"] and
  // not a boolean. `value` is this function's own copy of the view, so consuming it leaves the
  // caller's untouched.
  if (key == "tags" || key == "alias" || key == "aliases") {
    Json items = Json::array();
    while (auto item = next_logseq_list_item(value)) items.push_back(std::move(*item));
    return items;
  }
  if (equals_ascii_nocase(value, "true")) return true;
  if (equals_ascii_nocase(value, "false")) return false;
  if (auto integer = integer_of(value)) return *integer;
  return std::string(value);
}

LogseqPage read_logseq_properties(std::string_view body) {
  LogseqPage page;
  std::string kept;
  bool in_block = true;
  bool first = true;
  for (std::string_view line : body_lines(body)) {
    if (in_block) {
      const std::string_view t = trim_unicode_view(line);
      if (t.empty()) continue;
      const std::string_view s = t.starts_with("- ") ? t.substr(2) : t;
      if (const std::size_t mark = s.find("::"); mark != std::string_view::npos) {
        // "- Tags:: a, b" gives the key "tags" and the list ["a", "b"]. Keys are lowercased before
        // `logseq_value` compares them, and a repeated key keeps its last value.
        const std::string key = to_lower_full(trim_unicode_view(s.substr(0, mark)));
        page.properties.insert_or_assign(key, logseq_value(key, trim_unicode_view(s.substr(mark + 2))));
        continue;
      }
      // Never set back, so a later "key:: value" line stays in the content.
      in_block = false;
    }
    if (!first) kept += '\n';
    kept.append(line);
    first = false;
  }
  page.content = trim_unicode(kept);
  return page;
}

Result<ImportScanSummary> LogseqImporter::scan(const std::string& path) const {
  // Checked before the walk, so a bad path is reported as an error and not as an empty graph.
  if (!is_readable_directory(path)) return fail(kNotAGraph);
  return summary_of(walk_folder(path, graph_rules()));
}

Result<ParsedSource> LogseqImporter::parse(const std::string& path,
                                           const ProgressSink& progress) const {
  if (!is_readable_directory(path)) return fail(kNotAGraph);
  return parse_folder(walk_folder(path, graph_rules()), caps_, progress, graph_document);
}

}  // namespace kestry::importer
