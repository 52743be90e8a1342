#include "importer/markdown_source.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "common/unicode.h"
#include "importer/archive_reader.h"
#include "importer/attachment_types.h"
#include "importer/entry_names.h"
#include "importer/folder_source.h"
#include "importer/front_matter.h"
#include "importer/note_text.h"
#include "importer/path_parts.h"
#include "importer/read_budget.h"
#include "importer/title_rule.h"

namespace kestry::importer {
namespace fs = std::filesystem;
namespace {

constexpr const char* kZipLabel = "zip";

FileClass classify(std::string_view name) {
  const std::string extension = to_lower_full(extension_of(name));
  if (extension == "md" || extension == "markdown" || extension == "txt")
    return FileClass::document;
  return is_attachment_path(name) ? FileClass::attachment : FileClass::other;
}

ImportedDocument document_from(std::string_view bytes, std::string relative_path,
                               std::string_view file_name) {
  FrontMatter front = parse_frontmatter(note_text(bytes));
  ImportedDocument doc;
  doc.title = note_title(front.metadata, front.body, file_name);
  doc.relative_path = std::move(relative_path);
  doc.content = std::move(front.body);
  doc.metadata = std::move(front.metadata);
  return doc;
}

std::vector<std::string> sorted(const std::set<std::string>& folders) {
  return {folders.begin(), folders.end()};  // std::set<std::string> orders by bytes
}

FolderRules markdown_rules() {
  return {[](std::string_view name) { return name.starts_with(".") || name == "node_modules"; },
          classify};
}

// --- archives --------------------------------------------------------------------------------

enum class EntryVerdict { take, pass_over, unsafe };

EntryVerdict judge_entry(const std::string& name) {
  if (!is_enclosed_name(name)) return EntryVerdict::unsafe;
  if (name.starts_with("__MACOSX") || name.find("/.") != std::string::npos)
    return EntryVerdict::pass_over;
  return EntryVerdict::take;
}

bool is_directory_entry(const ArchiveEntry& entry) {
  const std::string& name = entry.name();
  return entry.kind() == EntryKind::directory ||
         (!name.empty() && (name.back() == '/' || name.back() == '\\'));
}

std::string unsafe_notice(const std::string& name) {
  return "Skipping archive entry with an unsafe name: " + name;
}

Result<ImportScanSummary> scan_archive(const std::string& path) {
  ImportScanSummary summary;
  std::set<std::string> folders;
  auto walked = for_each_archive_entry(path, ArchiveFormat::zip, kZipLabel,
                                       [&](ArchiveEntry& entry) -> Status {
    const std::string& name = entry.name();
    if (judge_entry(name) != EntryVerdict::take) return {};
    if (is_directory_entry(entry)) {
      std::string folder = name;
      while (!folder.empty() && folder.back() == '/') folder.pop_back();
      folder = forward_slashes(std::move(folder));
      if (!folder.empty()) folders.insert(std::move(folder));
      return {};
    }
    if (const std::string_view parent = parent_part(name); !parent.empty())
      folders.insert(forward_slashes(std::string(parent)));
    switch (classify(name)) {
      case FileClass::document: ++summary.total_documents; break;
      case FileClass::attachment: ++summary.total_attachments; break;
      case FileClass::other: break;
    }
    return {};
  });
  if (!walked) return walked.error();
  summary.detected_folders = sorted(folders);
  return summary;
}

Result<ParsedSource> parse_archive(const std::string& path, const ReadCaps& caps,
                                   const ProgressSink& progress) {
  auto total = count_archive_entries(path, ArchiveFormat::zip, kZipLabel);
  if (!total) return total.error();
  ParsedSource parsed;
  ReadBudget budget(caps, parsed.notices);
  std::vector<ImportedAttachment> attachments;
  uint64_t index = 0;
  auto walked = for_each_archive_entry(path, ArchiveFormat::zip, kZipLabel,
                                       [&](ArchiveEntry& entry) -> Status {
    ++index;
    const std::string& name = entry.name();
    const EntryVerdict verdict = judge_entry(name);
    if (verdict == EntryVerdict::unsafe) parsed.notices.push_back(unsafe_notice(name));
    if (verdict != EntryVerdict::take || is_directory_entry(entry)) return {};
    progress(progress_at(index, *total, name));
    const FileClass file_class = classify(name);
    if (file_class == FileClass::other || !budget.open()) return {};
    const ItemKind kind =
        file_class == FileClass::document ? ItemKind::note : ItemKind::attachment;
    auto data = entry.read(budget.cap_for(kind));
    if (file_class == FileClass::attachment) {
      if (data && budget.take(kind, name, *data)) attachments.push_back({name, std::move(data->bytes)});
      return {};
    }
    std::string bytes;
    if (data) {
      if (!budget.take(kind, name, *data)) return {};
      bytes = std::move(data->bytes);
    }
    parsed.documents.push_back(document_from(bytes, name, last_component(name)));
    return {};
  });
  if (!walked) return walked.error();
  if (!parsed.documents.empty()) parsed.documents.front().attachments = std::move(attachments);
  return parsed;
}

enum class SourceKind { folder, archive };

Result<SourceKind> classify_source(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return fail("Selected source path does not exist");
  if (is_zip_file(path)) return SourceKind::archive;
  if (fs::is_directory(status)) return SourceKind::folder;
  return fail("Source path must be a directory or .zip archive");
}

}  // namespace

bool is_zip_file(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const std::string_view extension = extension_of(path);
  return extension.size() == 3 && (extension[0] | 0x20) == 'z' && (extension[1] | 0x20) == 'i' &&
         (extension[2] | 0x20) == 'p';
}

Result<ImportScanSummary> MarkdownImporter::scan(const std::string& path) const {
  auto kind = classify_source(path);
  if (!kind) return kind.error();
  if (*kind == SourceKind::archive) return scan_archive(path);
  return summary_of(walk_folder(path, markdown_rules()));
}

Result<ParsedSource> MarkdownImporter::parse(const std::string& path,
                                             const ProgressSink& progress) const {
  auto kind = classify_source(path);
  if (!kind) return kind.error();
  if (*kind == SourceKind::archive) return parse_archive(path, caps_, progress);
  return parse_folder(walk_folder(path, markdown_rules()), caps_, progress,
                      [](std::string_view bytes, const FolderFile& file) {
                        return document_from(bytes, file.relative.string(),
                                             file.relative.filename().string());
                      });
}

}  // namespace kestry::importer
