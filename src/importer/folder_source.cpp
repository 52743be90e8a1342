/*
 * Lists a folder tree into a FolderWalk, which is then either counted for a scan or read for a
 * parse. Listing opens no file; parse_folder reads them later, so a file may have vanished or
 * grown by then. One budget covers attachments and documents together, and it sees the attachments
 * first.
 */
#include "importer/folder_source.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "common/unicode.h"
#include "importer/capped_read.h"
#include "importer/read_budget.h"

namespace kestry::importer {
namespace fs = std::filesystem;

std::string forward_slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

namespace {

void visit(const fs::directory_entry& entry, const fs::path& root, const FolderRules& rules,
           FolderWalk& walk, std::vector<fs::directory_iterator>& open_folders) {
  const std::string name = path_to_utf8(entry.path().filename());
  std::error_code ec;
  // Describes a link itself, not what it points to; the is_symlink test below depends on that.
  const fs::file_status status = entry.symlink_status(ec);
  if (ec || rules.skip(name) || fs::is_symlink(status)) return;
  const fs::path relative = entry.path().lexically_relative(root);
  if (fs::is_directory(status)) {
    std::string folder = forward_slashes(path_to_utf8(relative));
    if (!folder.empty()) walk.folders.insert(std::move(folder));
    fs::directory_iterator inner(entry.path(), fs::directory_options::skip_permission_denied, ec);
    // A folder that cannot be opened stays in the folder set and just adds no entries.
    if (!ec) open_folders.push_back(std::move(inner));
  } else if (fs::is_regular_file(status)) {
    switch (rules.classify(name)) {
      case FileClass::document: walk.documents.push_back({entry.path(), relative}); break;
      case FileClass::attachment: walk.attachments.push_back({entry.path(), relative}); break;
      case FileClass::other: break;
    }
  }
}

}  // namespace

// One listing per open folder rather than a recursive iterator, which gives up the whole walk
// at the first folder it cannot list.
FolderWalk walk_folder(const fs::path& root, const FolderRules& rules) {
  FolderWalk walk;
  std::vector<fs::directory_iterator> open_folders;
  std::error_code ec;
  fs::directory_iterator top(root, fs::directory_options::skip_permission_denied, ec);
  if (ec) return walk;
  open_folders.push_back(std::move(top));
  // The stack makes the walk depth-first: a subfolder pushed by visit is listed to its end before
  // its parent goes on.
  while (!open_folders.empty()) {
    fs::directory_iterator& it = open_folders.back();
    if (it == fs::directory_iterator()) {
      open_folders.pop_back();
      continue;
    }
    // The entry is copied and the iterator advanced before visit is called, because visit may grow
    // open_folders and so leave the reference dangling.
    const fs::directory_entry entry = *it;
    it.increment(ec);
    if (ec) it = fs::directory_iterator();  // a listing that fails part-way ends that folder only
    visit(entry, root, rules, walk, open_folders);
  }
  return walk;
}

ImportScanSummary summary_of(const FolderWalk& walk) {
  ImportScanSummary summary;
  summary.total_documents = walk.documents.size();
  summary.total_attachments = walk.attachments.size();
  summary.detected_folders = {walk.folders.begin(), walk.folders.end()};  // set orders by bytes
  return summary;
}

ParsedSource parse_folder(const FolderWalk& walk, const ReadCaps& caps,
                          const ProgressSink& progress, const DocumentMaker& make_document) {
  ParsedSource parsed;
  ReadBudget budget(caps, parsed.notices);
  const uint64_t total = walk.attachments.size() + walk.documents.size();
  std::vector<ImportedAttachment> attachments;
  uint64_t index = 0;
  for (const FolderFile& file : walk.attachments) {
    std::string name = forward_slashes(path_to_utf8(file.relative));
    // A closed budget skips the read but not the progress report, so the index still reaches the
    // total.
    if (budget.open()) {
      auto data = read_file_capped(file.path.string(), budget.cap_for(ItemKind::attachment));
      if (data && budget.take(ItemKind::attachment, name, *data))
        attachments.push_back({name, std::move(data->bytes)});
    }
    progress(progress_at(++index, total, std::move(name)));
  }
  for (const FolderFile& file : walk.documents) {
    const std::string shown = path_to_utf8(file.relative);
    // Stays true when the read fails, so that the note is kept with no text; it is false when the
    // budget is closed or refuses the file.
    bool keep = budget.open();
    std::string bytes;
    if (keep) {
      auto data = read_file_capped(file.path.string(), budget.cap_for(ItemKind::note));
      // An unreadable note is still a document, with no text.
      if (data) {
        keep = budget.take(ItemKind::note, shown, *data);
        bytes = std::move(data->bytes);
      }
    }
    progress(progress_at(++index, total, shown));
    if (!keep) continue;
    ImportedDocument doc = make_document(bytes, file);
    // Tied to the first document kept, not to the first file listed, as earlier notes may have
    // been refused.
    if (parsed.documents.empty()) doc.attachments = std::move(attachments);
    parsed.documents.push_back(std::move(doc));
  }
  return parsed;
}

bool is_readable_directory(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return !ec && fs::is_directory(status);
}

}  // namespace kestry::importer
