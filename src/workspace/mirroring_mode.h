// A workspace's Markdown mirroring mode: "none" (off) or another mode such as "normal", which
// makes page writes keep a Markdown file beside the database row.
//
// Thread-safety: reads the manifest and the configuration snapshot; any thread.
#pragma once

#include <string>

namespace kestry::workspace {

// The manifest's "markdownMirroring" text when it has one, else the configuration's entry for
// the workspace in `workspaceMarkdownMirroring` (the exact key first, then any key equal to it
// once backslashes are turned into "/" on both sides), else "none".
std::string get_markdown_mirroring_mode(const std::string& workspace);

}  // namespace kestry::workspace
