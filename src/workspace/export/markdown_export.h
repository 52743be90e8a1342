// Every page of the workspace as a Markdown file: OUT/<page id>.md (an id already ending in
// ".md" keeps it), the content converted from its stored form and the cover, when the page has
// one, as front matter. Blob references stay as they are.
//
// OUT is the folder given; without one the workspace folder itself (the files take the places
// of the Markdown mirror), except while a vault is set up: plain text must not land in the
// synced folder then, so it goes to "exports" in the application data folder, as it does when no
// workspace is configured. Page ids that are absolute or climb with ".." are skipped, so every
// file stays inside OUT; a page that cannot be written is skipped too.
//
// Thread-safety: callable from any thread; reads through its own connection, takes no lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/result.h"

namespace kestry::workspace {

// The folder a Markdown export without a target writes to.
std::filesystem::path default_markdown_export_dir(const std::optional<std::string>& workspace);

// The number of files written.
Result<uint64_t> export_workspace_to_markdown(const std::optional<std::string>& target_dir);

}  // namespace kestry::workspace
