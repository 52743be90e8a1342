/*
 * Walks an archive and sorts its entries by the caller's classify rule, with an extra counting
 * pass before a ZIP is parsed. Scan only counts and gathers folder names, while parse reads bytes
 * under one budget that may close part-way. An empty Status from a visitor means success, so the
 * early returns in both visitors pass over one entry and do not end the walk.
 */
#include "importer/flat_archive.h"

#include <set>
#include <utility>
#include <vector>

#include "importer/archive_entry_rules.h"
#include "importer/read_budget.h"

namespace kestry::importer {
namespace {

// A tar walk that read at least one entry before it failed ends quietly.
Status walk(const std::string& path, const FlatArchiveRules& rules, const EntryVisitor& visit) {
  uint64_t seen = 0;
  auto walked = for_each_archive_entry(path, rules.format, rules.texts, [&](ArchiveEntry& entry) {
    ++seen;
    return visit(entry);
  });
  // With no entry seen the error is passed on, so a tar that cannot be opened still fails.
  if (!walked && rules.format == ArchiveFormat::tar && seen > 0) return {};
  return walked;
}

}  // namespace

Result<ImportScanSummary> scan_flat_archive(const std::string& path, const FlatArchiveRules& rules) {
  ImportScanSummary summary;
  std::set<std::string> folders;
  auto walked = walk(path, rules, [&](ArchiveEntry& entry) -> Status {
    const std::string& name = entry.name();
    if (judge_entry(name) != EntryVerdict::take) return {};
    const bool directory = is_directory_entry(entry);
    // Runs for files as well as directories, since an archive need not hold an entry of its own
    // for each folder.
    add_entry_folders(folders, name, directory);
    if (directory) return {};
    switch (rules.classify(name)) {
      case FileClass::document: ++summary.total_documents; break;
      case FileClass::attachment: ++summary.total_attachments; break;
      case FileClass::other: break;
    }
    return {};
  });
  if (!walked) return walked.error();
  summary.detected_folders = {folders.begin(), folders.end()};  // ordered by bytes
  return summary;
}

Result<ParsedSource> parse_flat_archive(const std::string& path, const FlatArchiveRules& rules,
                                        const ReadCaps& caps, const ProgressSink& progress) {
  uint64_t total = 0;
  if (rules.format == ArchiveFormat::zip) {
    auto counted = count_archive_entries(path, rules.format, rules.texts);
    if (!counted) return counted.error();
    total = *counted;
  }
  ParsedSource parsed;
  ReadBudget budget(caps, parsed.notices);
  std::vector<ImportedAttachment> attachments;
  uint64_t index = 0;
  uint64_t reported = 0;
  auto walked = walk(path, rules, [&](ArchiveEntry& entry) -> Status {
    // Counts skipped entries and directories too, to keep in step with the total counted
    // beforehand.
    ++index;
    const std::string& name = entry.name();
    const EntryVerdict verdict = judge_entry(name);
    if (verdict == EntryVerdict::unsafe) parsed.notices.push_back(unsafe_notice(name));
    if (verdict != EntryVerdict::take || is_directory_entry(entry)) return {};
    if (rules.format == ArchiveFormat::zip) {
      progress(progress_at(index, total, name));
    } else {
      ++reported;
      progress({reported, reported + 1, name, 50.0f});
    }
    const FileClass file_class = rules.classify(name);
    // Progress has been reported by now, so it still moves for entries passed over once the budget
    // is closed.
    if (file_class == FileClass::other || !budget.open()) return {};
    const ItemKind kind =
        file_class == FileClass::document ? ItemKind::note : ItemKind::attachment;
    auto data = entry.read(budget.cap_for(kind));
    if (file_class == FileClass::attachment) {
      if (data && budget.take(kind, name, *data))
        attachments.push_back({name, std::move(data->bytes)});
      return {};
    }
    // Stays empty when the read failed, and the note still becomes a document; one that the budget
    // refuses does not.
    std::string bytes;
    if (data) {
      if (!budget.take(kind, name, *data)) return {};
      bytes = std::move(data->bytes);
    }
    parsed.documents.push_back(rules.make_document(bytes, name));
    return {};
  });
  if (!walked) return walked.error();
  // Handed over only after the walk, since attachments may come before or after the first
  // document.
  if (!parsed.documents.empty()) parsed.documents.front().attachments = std::move(attachments);
  return parsed;
}

}  // namespace kestry::importer
