// The folder walk and folder parse that the folder readers share (plain Markdown, Obsidian
// vaults, Logseq graphs); each brings its own name filter and its own file classes.
//
// The walk does not follow links and takes regular files only (a FIFO named "x.md" is never
// opened); an entry it cannot read is passed over. The filter sees every name below the chosen
// folder but never the chosen folder's own name, so a vault kept under a dot-named folder, or a
// graph folder named like one the filter skips inside it, still imports. Entries come in the
// order the directory walk yields them (hash order on Linux), nothing sorted.
//
// Thread-safety: pure functions.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "importer/import_source.h"

namespace kestry::importer {

enum class FileClass { document, attachment, other };

struct FolderRules {
  // Whether an entry (file or folder) of this name is passed over; a folder is not entered.
  std::function<bool(std::string_view name)> skip;
  std::function<FileClass(std::string_view name)> classify;
};

struct FolderFile {
  std::filesystem::path path;
  std::filesystem::path relative;  // to the chosen folder
};

struct FolderWalk {
  std::vector<FolderFile> documents;
  std::vector<FolderFile> attachments;
  std::set<std::string> folders;  // relative, "/" separators
};

FolderWalk walk_folder(const std::filesystem::path& root, const FolderRules& rules);

ImportScanSummary summary_of(const FolderWalk& walk);

// One document from a note file's bytes (empty when the file could not be read).
using DocumentMaker = std::function<ImportedDocument(std::string_view bytes, const FolderFile& file)>;

// Attachments first, then documents, one progress report each, under the caps; every
// attachment goes on the first document.
ParsedSource parse_folder(const FolderWalk& walk, const ReadCaps& caps,
                          const ProgressSink& progress, const DocumentMaker& make_document);

// A folder's path (links followed) that can be read and is a directory.
bool is_readable_directory(const std::string& path);

// "a\\b" as "a/b": relative paths and attachment names always use "/".
std::string forward_slashes(std::string text);

}  // namespace kestry::importer
