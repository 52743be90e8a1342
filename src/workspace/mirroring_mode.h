// A workspace's Markdown mirroring mode: "none" (off) or another mode such as "normal", which
// makes page writes keep a Markdown file beside the database row. The manifest's
// "markdownMirroring" key holds it; this file is the only one that reads or writes that key.
//
// Thread-safety: reads the manifest and the configuration snapshot, writes under the manifest
// lock; any thread.
#pragma once

#include <string>

#include "common/json.h"
#include "common/result.h"

namespace kestry::workspace {

// The manifest's "markdownMirroring" text when it has one, else the configuration's entry for
// the workspace in `workspaceMarkdownMirroring` (the exact key first, then any key with the same
// `normalized_path_key`), else "none". Any mode but "none" is on: "", "None" and "normal" too.
std::string get_markdown_mirroring_mode(const std::string& workspace);

// Sets "markdownMirroring" in the manifest of `workspace`, under the manifest lock. Writes
// nothing when `.kestry` is not a folder there or the manifest holds JSON that is not an
// object; starts a new object only when the file is absent; fails, changing nothing, when the
// file exists but cannot be read or parsed, or cannot be replaced.
Status set_markdown_mirroring_mode(const std::string& workspace, const std::string& mode);

// Sets the mode in a manifest that is being made (a new workspace's), before it is written.
void put_markdown_mirroring_mode(Json& manifest, const std::string& mode);

}  // namespace kestry::workspace
