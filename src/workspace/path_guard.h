// The page path guard: every file read or written for a page is located through
// `resolve_vault_path`, which refuses relative paths that could reach outside the workspace.
//
// Both "/" and "\" separate components in a relative path (page ids may come from another
// device's operating system). Leading separators are dropped first, so "\\srv\s" is the
// relative path "srv/s". Then:
//   a drive prefix ("C:\x", "C:x")  "Absolute path components are not permitted in vault paths"
//   a ".." component                "Directory traversal (..) is not permitted in vault paths"
// On this system "\" is an ordinary file-name character, so it becomes "/" before the join.
//
// Symbolic links: the deepest part of the joined path that exists is canonicalised and must
// lie inside the canonical root, so a link inside the workspace cannot carry a path out of it,
// not even to a target that does not exist yet. A dangling link or a link loop on the way is
// refused the same way: "Resolved path escapes workspace directory". A root that does not
// exist has nothing inside it to follow, and the joined path is returned.
//
// The answer is the joined path, not its canonical form. Thread-safety: touches the file
// system only to read it.
#pragma once

#include <filesystem>
#include <string>

#include "common/result.h"

namespace kestry::workspace {

Result<std::filesystem::path> resolve_vault_path(const std::string& root,
                                                 const std::string& relative);

}  // namespace kestry::workspace
