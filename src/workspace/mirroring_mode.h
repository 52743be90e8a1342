// A workspace's Markdown mirroring mode: "none" (off) or another mode such as "normal", which
// makes page writes keep a Markdown file beside the database row.
//
// Thread-safety: reads the manifest and the configuration snapshot; any thread.
#pragma once

#include <string>

namespace kestry::workspace {

// The manifest's "markdownMirroring" text when it has one, else the configuration's entry for
// the workspace in `workspaceMarkdownMirroring` (the exact key first, then any key with the same
// `normalized_path_key`), else "none". Any mode but "none" is on: "", "None" and "normal" too.
std::string get_markdown_mirroring_mode(const std::string& workspace);

}  // namespace kestry::workspace
