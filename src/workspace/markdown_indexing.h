// The Markdown indexing pass: once per start, Markdown files in the workspace folder that have
// no page get one, so that files the user put there show in the tree. Rows are only ever added;
// the walk neither reads a file whose id has a row nor changes an existing row.
//
// Every failure is silent: a missing or locked workspace ends the pass, an unreadable folder
// ends the walk (what it inserted stays), an unreadable file gets a row with empty content.
// Folders whose names begin with "." and "node_modules" are never entered, and links to
// folders are not followed, so a link cycle cannot make the walk endless.
//
// Thread-safety: `run_markdown_indexing_pass` runs on a thread of its own; the walk holds the
// workspace write lock from start to end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/result.h"
#include "db/connection.h"
#include "platform/shell.h"

namespace kestry::workspace {

// The page id of a Markdown file below `root`: its relative path with "/" separators, every
// trailing ".md" removed.
std::string indexed_page_id(const std::filesystem::path& root, const std::filesystem::path& file);

// Gives every Markdown file below `dir` without a page a row, adding one to `inserted` per row.
// A folder that cannot be listed ends the walk with the system's text.
Status index_markdown_files(const std::filesystem::path& dir, const std::filesystem::path& root,
                            const db::Connection& conn, uint64_t& inserted);

// Renames top-level "name.md.md" files to "name.md" where nothing has that name.
void repair_doubled_md_extensions(const std::filesystem::path& root);

// The doubled-extension repair and the walk under the write lock, for a workspace whose
// database can be opened; answers how many rows were added (0 on any failure).
uint64_t index_workspace_files(const std::string& root);

// The whole pass; emits "kestry-tree-changed" (payload null) when it added anything.
void run_markdown_indexing_pass(const std::string& root, platform::Shell& shell);

}  // namespace kestry::workspace
