/*
 * Reads a Notion export: an outer ZIP whose top level may hold further ZIP parts. `ExportScan`
 * counts what is there and `ExportParse` reads it; each has a `visit` that is called for the
 * entries of the outer archive and again, through `visit_part`, for those of a part. Paths are
 * cleaned of ids before they are classified or stored. The parse counts the entries first, so that
 * progress has a total, and one budget spans the outer archive and its parts. `finish` moves the
 * result out, so it is called once, after the walk.
 */
#include "importer/notion_source.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "common/regex.h"
#include "common/unicode.h"
#include "importer/archive_entry_rules.h"
#include "importer/archive_reader.h"
#include "importer/attachment_types.h"
#include "importer/front_matter.h"
#include "importer/note_text.h"
#include "importer/notion_csv.h"
#include "importer/notion_names.h"
#include "importer/path_parts.h"
#include "importer/read_budget.h"
#include "importer/title_rule.h"

namespace kestry::importer {
namespace {

const ArchiveErrorTexts kExportTexts = {"Failed to open Notion .zip archive: ",
                                        "Failed to read Notion .zip archive: "};

enum class NotionClass { page, database, attachment, inner_archive, other };

// `name` is the entry's stored name, `cleaned` its id-free path; only the outer archive's
// top level holds the export's parts.
NotionClass classify(std::string_view name, std::string_view cleaned, bool outer) {
  const std::string extension = to_lower_full(extension_of(cleaned));
  if (extension == "md" || extension == "markdown") return NotionClass::page;
  if (extension == "csv") return NotionClass::database;
  if (is_attachment_extension(extension)) return NotionClass::attachment;
  // A part is opened only at the top level of the outer archive; a ZIP inside a part is never
  // entered, so nesting stops at one level.
  if (extension == "zip" && outer && parent_part(name).empty()) return NotionClass::inner_archive;
  return NotionClass::other;
}

std::string with_md_extension(const std::string& cleaned) {
  const std::string_view extension = extension_of(cleaned);
  if (extension.empty()) return cleaned + ".md";
  // The extension comes without its dot, so the dot stays: "Tasks.csv" is cut to "Tasks." and
  // becomes "Tasks.md".
  return cleaned.substr(0, cleaned.size() - extension.size()) + "md";
}

ImportedDocument page_document(std::string_view bytes, const std::string& cleaned) {
  FrontMatter front = parse_frontmatter(note_text(bytes));
  ImportedDocument doc;
  // Done before the title is chosen, so `note_title` sees the same content that is stored.
  doc.content = rewrite_notion_images(front.body);
  doc.title = note_title(front.metadata, doc.content, last_component(cleaned));
  doc.relative_path = cleaned;
  doc.metadata = std::move(front.metadata);
  return doc;
}

ImportedDocument database_document(std::string_view bytes, const std::string& cleaned) {
  ImportedDocument doc;
  const std::string_view stem = file_stem(last_component(cleaned));
  // A name with no stem, or one that is not valid UTF-8, cannot serve as a title and gets the
  // fixed one.
  doc.title = stem.empty() || !is_valid_utf8(stem) ? "Database Table" : std::string(stem);
  doc.relative_path = with_md_extension(cleaned);
  doc.content = notion_csv_to_markdown(note_text(bytes));
  return doc;
}

Status check_exists(const std::string& path) {
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  if (ec) return fail("Selected Notion archive file does not exist");
  return {};
}

// An inner part's own texts name it, so a damaged part can be told from a damaged download.
ArchiveErrorTexts part_texts(const std::string& name) {
  return {kExportTexts.open, "Failed to read Notion .zip archive " + name + ": "};
}

// Shares its counts and folder set between the outer archive and the parts, so the summary covers
// the export as a whole. The set keeps folders sorted and lists a folder found in several parts
// once.
class ExportScan {
 public:
  explicit ExportScan(const ReadCaps& caps) : caps_(caps) {}

  Status visit(ArchiveEntry& entry, bool outer) {
    const std::string& name = entry.name();
    if (judge_entry(name) != EntryVerdict::take) return {};
    const std::string cleaned = clean_notion_path(name);
    const bool directory = is_directory_entry(entry);
    // Comes before the directory return, so a folder that has its own entry is passed on even when
    // it holds no files.
    add_entry_folders(folders_, cleaned, directory);
    if (directory) return {};
    switch (classify(name, cleaned, outer)) {
      case NotionClass::page:
      case NotionClass::database: ++summary_.total_documents; break;
      case NotionClass::attachment: ++summary_.total_attachments; break;
      // An error inside a part is returned from here and so fails the whole scan.
      case NotionClass::inner_archive: return visit_part(entry, name);
      case NotionClass::other: break;
    }
    return {};
  }

  ImportScanSummary finish() {
    summary_.detected_folders = {folders_.begin(), folders_.end()};
    return std::move(summary_);
  }

 private:
  // A part over the total cap is left out here as the parse leaves it out.
  Status visit_part(ArchiveEntry& entry, const std::string& name) {
    auto data = entry.read(caps_.total_bytes);
    if (!data) return data.error();
    if (data->over_cap) return {};
    // The inner entries are read from `data`, which must stay alive until this walk returns.
    return for_each_archive_entry_in(data->bytes, ArchiveFormat::zip, part_texts(name),
                                     [&](ArchiveEntry& inner) { return visit(inner, false); });
  }

  ReadCaps caps_;
  ImportScanSummary summary_;
  std::set<std::string> folders_;
};

class ExportParse {
 public:
  ExportParse(const ReadCaps& caps, const ProgressSink& progress, uint64_t total)
      : caps_(caps), progress_(progress), total_(total), budget_(caps, parsed_.notices) {}

  Status visit(ArchiveEntry& entry, bool outer) {
    // Counted before anything is filtered out, so skipped entries and directories move the
    // progress on too.
    ++position_;
    const std::string& name = entry.name();
    const EntryVerdict verdict = judge_entry(name);
    if (verdict == EntryVerdict::unsafe) parsed_.notices.push_back(unsafe_notice(name));
    if (verdict != EntryVerdict::take || is_directory_entry(entry)) return {};
    const std::string cleaned = clean_notion_path(name);
    progress_(progress_at(position_, total_, cleaned));
    const NotionClass kind = classify(name, cleaned, outer);
    // Once the budget is closed, the remaining entries are still walked and reported as progress,
    // but their contents are not read.
    if (kind == NotionClass::other || !budget_.open()) return {};
    if (kind == NotionClass::inner_archive) return visit_part(entry, name);
    const ItemKind item = kind == NotionClass::attachment ? ItemKind::attachment : ItemKind::note;
    auto data = entry.read(budget_.cap_for(item));
    if (kind == NotionClass::attachment) {
      // An attachment that cannot be read, or that the budget refuses, is left out and the import
      // goes on.
      if (data && budget_.take(item, name, *data))
        attachments_.push_back({cleaned, std::move(data->bytes)});
      return {};
    }
    // A page or database that cannot be read still becomes a document, made from empty bytes and
    // titled without the help of its text. One that the budget refuses is left out instead.
    std::string bytes;
    if (data) {
      if (!budget_.take(item, name, *data)) return {};
      bytes = std::move(data->bytes);
    }
    parsed_.documents.push_back(kind == NotionClass::page ? page_document(bytes, cleaned)
                                                          : database_document(bytes, cleaned));
    return {};
  }

  ParsedSource finish() {
    // Attachments belong to the export and not to a single page, so they are all handed over with
    // the first document. Without a document they are not passed on.
    if (!parsed_.documents.empty()) parsed_.documents.front().attachments = std::move(attachments_);
    return std::move(parsed_);
  }

 private:
  // The part's bytes are held only while its entries are read; what they give counts as usual.
  Status visit_part(ArchiveEntry& entry, const std::string& name) {
    // Unlike a page, a part that cannot be read ends the import with an error; one that is merely
    // too large is skipped with a notice.
    auto data = entry.read(budget_.rest());
    if (!data) return data.error();
    if (data->over_cap) {
      parsed_.notices.push_back("Skipping archive larger than what is left of " +
                                size_text(caps_.total_bytes) + " in all: " + name);
      return {};
    }
    const ArchiveErrorTexts texts = part_texts(name);
    auto count = count_archive_entries_in(data->bytes, ArchiveFormat::zip, texts);
    if (!count) return count.error();
    // Raised before the part's entries are visited, so the position does not overrun the total:
    // with 3 outer entries and a part of 10, the total goes from 3 to 13.
    total_ += *count;
    return for_each_archive_entry_in(data->bytes, ArchiveFormat::zip, texts,
                                     [&](ArchiveEntry& inner) { return visit(inner, false); });
  }

  ReadCaps caps_;
  // A reference, so the caller's sink must outlive this object.
  const ProgressSink& progress_;
  uint64_t total_;
  uint64_t position_ = 0;
  // Declared before `budget_`, whose constructor is given `parsed_.notices`; members are built in
  // this order, so swapping the two would pass on a list that does not exist yet.
  ParsedSource parsed_;
  ReadBudget budget_;
  std::vector<ImportedAttachment> attachments_;
};

}  // namespace

std::string rewrite_notion_images(std::string_view body) {
  // Both groups are lazy, so two images on one line match separately and a target ends at its
  // first ")".
  static const Regex kImage(R"(!\[(.*?)\]\((.*?)\))");
  return kImage.replace_all(body, [](const RegexMatch& m) {
    const std::string_view alt = m.group(1);
    const std::string_view target = m.group(2);
    // Web addresses and inline data do not point into the export and are returned unchanged.
    if (target.starts_with("http://") || target.starts_with("https://") ||
        target.starts_with("data:"))
      return std::string(m.text());
    std::string decoded;
    for (std::size_t i = 0; i < target.size(); ++i) {
      // Only "%20" is decoded; other escapes stay as written. "Plan%20", an id and "/pic.png"
      // becomes "assets/Plan/pic.png".
      if (target.substr(i, 3) == "%20") {
        decoded += ' ';
        // With the loop's own step this passes the three characters of "%20".
        i += 2;
      } else {
        decoded += target[i];
      }
    }
    return "![" + std::string(alt) + "](assets/" + clean_notion_path(decoded) + ")";
  });
}

Result<ImportScanSummary> NotionImporter::scan(const std::string& path) const {
  if (auto exists = check_exists(path); !exists) return exists.error();
  ExportScan scan(caps_);
  auto walked = for_each_archive_entry(path, ArchiveFormat::zip, kExportTexts,
                                       [&](ArchiveEntry& entry) { return scan.visit(entry, true); });
  // A failed walk gives its error alone; what was counted up to then is dropped.
  if (!walked) return walked.error();
  return scan.finish();
}

Result<ParsedSource> NotionImporter::parse(const std::string& path,
                                           const ProgressSink& progress) const {
  if (auto exists = check_exists(path); !exists) return exists.error();
  // A separate pass over the archive before the real one, because the first progress report
  // already needs the total.
  auto total = count_archive_entries(path, ArchiveFormat::zip, kExportTexts);
  if (!total) return total.error();
  ExportParse parse(caps_, progress, *total);
  auto walked = for_each_archive_entry(path, ArchiveFormat::zip, kExportTexts,
                                       [&](ArchiveEntry& entry) { return parse.visit(entry, true); });
  if (!walked) return walked.error();
  return parse.finish();
}

}  // namespace kestry::importer
