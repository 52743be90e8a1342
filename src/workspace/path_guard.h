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
// No path is built from a text holding NUL (the system would cut the name there): "Vault paths
// cannot contain NUL characters".
//
// The answer is the joined path, not its canonical form. Thread-safety: touches the file
// system only to read it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace kestry::workspace {

// What the guard reads of the file system. The functions below without one ask afresh each
// time (`FreshTreeReads`); a run of many checks in one workspace can answer from what it read
// before (remembered_tree_reads.h).
class TreeReads {
 public:
  enum class Presence { kPresent, kAbsent, kUnreadable };
  virtual ~TreeReads() = default;
  // Whether the entry itself exists, without following a final link; kUnreadable for a loop
  // on the way, no permission and the like.
  virtual Presence presence(const std::filesystem::path& path) = 0;
  // The canonical form; nothing for a missing entry, a dangling link or a loop.
  virtual std::optional<std::filesystem::path> canonical(const std::filesystem::path& path) = 0;
};

class FreshTreeReads final : public TreeReads {
 public:
  Presence presence(const std::filesystem::path& path) override;
  std::optional<std::filesystem::path> canonical(const std::filesystem::path& path) override;
};

Result<std::filesystem::path> resolve_vault_path(const std::string& root,
                                                 const std::string& relative);
Result<std::filesystem::path> resolve_vault_path(const std::string& root,
                                                 const std::string& relative, TreeReads& reads);

// The one check of the page id a page command is given, before it touches a row or a file:
// "\" and "/" both separate (the guard's own reading), and the id is its components that are
// neither empty nor "." joined by "/", with every trailing ".md" removed, so that one page has
// one id whatever the spelling. Refused: an id in the data folder, one that names the workspace
// folder itself ("A page or folder path is required"), a drive or ".." component, and one
// whose file or folder the guard refuses (through a link out of the workspace). An id holding
// NUL (a row made before such ids were refused) passes the lexical checks only: its rows can
// still be read, renamed and deleted, while no path is built from it.
Result<std::string> checked_page_id(const std::string& root, std::string_view relative);
Result<std::string> checked_page_id(const std::string& root, std::string_view relative,
                                    TreeReads& reads);

// What a new name (a page or folder made, a page's first save, a rename's target) must also
// be: free of NUL and the other C0 control characters ("Page names cannot contain control
// characters"), and short enough for its file: a component, or the last one with ".md", over
// 255 bytes is "File name too long".
Status check_new_page_name(std::string_view id);

// Whether no file path can be built for the id: it holds NUL, or a component is too long for
// a file name. Such ids name rows only.
bool has_no_file_path(std::string_view id);

}  // namespace kestry::workspace
