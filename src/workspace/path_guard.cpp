/*
 * Checks relative vault paths and page ids before a file path is built from them. The text is
 * judged first (NUL, drive prefix, ".."), then the file system: the guard climbs from the joined
 * path to its deepest existing part and compares that part's canonical form with the root's. Page
 * ids are first brought to one spelling, then their folder and their ".md" file both go through
 * the same guard. File system answers come through a `TreeReads`, so a caller can share one across
 * many checks.
 */
#include "workspace/path_guard.h"

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "db/page_id.h"
#include "workspace/remembered_tree_reads.h"

namespace kestry::workspace {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAbsolute = "Absolute path components are not permitted in vault paths";
constexpr const char* kTraversal = "Directory traversal (..) is not permitted in vault paths";
constexpr const char* kEscape = "Resolved path escapes workspace directory";
constexpr const char* kNul = "Vault paths cannot contain NUL characters";
constexpr const char* kControl = "Page names cannot contain control characters";
constexpr const char* kTooLong = "File name too long";
constexpr const char* kRootPage = "A page or folder path is required";
constexpr size_t kMaxFileNameBytes = 255;

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The loop runs one step past the end so that the last component is closed like the others; empty
// ones are dropped, so "a//b\c" gives a, b, c. The views point into the caller's text and must not
// outlive it.
std::vector<std::string_view> split_components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Compares whole components, not characters: "/ws2/a" does not start with "/ws".
bool starts_with_components(const fs::path& path, const fs::path& prefix) {
  auto p = path.begin();
  for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
    if (q->empty()) continue;  // a trailing separator of the prefix
    if (p == path.end() || *p != *q) return false;
  }
  return true;
}

using Presence = TreeReads::Presence;

// Steps 1 and 2 of the guard: the components alone, no file system.
Status check_components(const std::vector<std::string_view>& parts) {
  if (!parts.empty() && parts.front().size() >= 2 && is_ascii_letter(parts.front()[0]) &&
      parts.front()[1] == ':')
    return fail(kAbsolute);
  for (std::string_view part : parts) {
    // Only the exact component is refused; a name such as "a..b" passes.
    if (part == "..") return fail(kTraversal);
  }
  return {};
}

// Brings "./a//b\c" to "a/b/c". A ".." is kept, so that `check_components` can still refuse it.
std::string joined_real_components(std::string_view id) {
  std::string out;
  for (std::string_view part : split_components(id)) {
    if (part == ".") continue;
    if (!out.empty()) out += '/';
    out.append(part);
  }
  return out;
}

}  // namespace

TreeReads::Presence FreshTreeReads::presence(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // The type is tested before the error code, since a missing entry may set both. A dangling link
  // counts as present here, because the link itself exists; `canonical` then fails on it.
  if (status.type() == fs::file_type::not_found) return Presence::kAbsent;
  if (!ec) return Presence::kPresent;
  if (ec.value() == ENOENT || ec.value() == ENOTDIR) return Presence::kAbsent;
  return Presence::kUnreadable;  // a loop on the way, no permission, ...
}

std::optional<fs::path> FreshTreeReads::canonical(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  return canonical;
}

Result<fs::path> resolve_vault_path(const std::string& root, const std::string& relative) {
  FreshTreeReads reads;
  return resolve_vault_path(root, relative, reads);
}

Result<fs::path> resolve_vault_path(const std::string& root, const std::string& relative,
                                    TreeReads& reads) {
  if (relative.find('\0') != std::string::npos) return fail(kNul);
  std::string_view rel(relative);
  while (!rel.empty() && is_separator(rel.front())) rel.remove_prefix(1);

  // Runs after the leading separators are gone, so "/C:/x" is seen as "C:/x" and refused.
  if (auto lexical = check_components(split_components(rel)); !lexical) return lexical.error();

  std::string joined_rel(rel);
  for (char& c : joined_rel) {
    if (c == '\\') c = '/';
  }
  // Joining an empty text would add a trailing separator, so the root is used as it is.
  // `joined_rel` cannot start with "/", which would make the join discard the root.
  const fs::path joined = joined_rel.empty() ? fs::path(root) : fs::path(root) / joined_rel;

  const std::optional<fs::path> canonical_root = reads.canonical(root);
  if (!canonical_root) return joined;

  // The deepest existing part of the joined path decides; nothing below the root's own
  // components is left out of the check.
  fs::path probe = joined.lexically_normal();
  const fs::path normal_root = fs::path(root).lexically_normal();
  // With root "/ws" and only "/ws/a" existing, "a/b/c.md" climbs from "/ws/a/b/c.md" over
  // "/ws/a/b" to "/ws/a", whose canonical form decides.
  for (;;) {
    const Presence found = reads.presence(probe);
    // Climbing on would judge the parent and say nothing about where this entry leads.
    if (found == Presence::kUnreadable) return fail(kEscape);
    if (found == Presence::kPresent) break;
    if (probe == normal_root || !probe.has_relative_path() || probe.parent_path() == probe)
      return joined;
    probe = probe.parent_path();
  }
  const std::optional<fs::path> canonical = reads.canonical(probe);
  if (!canonical) return fail(kEscape);  // a dangling link or a loop
  // Both sides are canonical, so a root that is itself reached through a link still matches its
  // own contents.
  if (!starts_with_components(*canonical, *canonical_root)) return fail(kEscape);
  return joined;
}

namespace {

bool too_long_for_a_file(std::string_view id) {
  const std::vector<std::string_view> parts = split_components(id);
  for (std::string_view part : parts) {
    if (part.size() > kMaxFileNameBytes) return true;
  }
  // The last component needs room for ".md": 252 bytes make 255 and pass, 253 make 256 and do not.
  // Folder names above it may use the full 255.
  return !parts.empty() && parts.back().size() + 3 > kMaxFileNameBytes;
}

}  // namespace

bool has_no_file_path(std::string_view id) {
  return id.find('\0') != std::string_view::npos || too_long_for_a_file(id);
}

Result<std::string> checked_page_id(const std::string& root, std::string_view relative) {
  // The page's folder and its file share every folder above them: one read of each serves both.
  RememberedTreeReads reads;
  return checked_page_id(root, relative, reads);
}

Result<std::string> checked_page_id(const std::string& root, std::string_view relative,
                                    TreeReads& reads) {
  // Until nothing changes: removing ".md" can leave a last component that is empty or "."
  // ("a/.md"), or one that is ".md" itself ("a/.md/.md"), and one page must have one id.
  std::string id = joined_real_components(relative);
  // Joining again drops what the removal left empty: "a/.md" becomes "a/", then "a". The loop ends
  // when a round returns the id unchanged.
  for (std::string shorter; (shorter = joined_real_components(db::strip_md_suffixes(id))) != id;) {
    id = std::move(shorter);
  }
  if (db::is_data_folder_page_id(id)) return fail(db::kDataFolderPageMessage);
  if (id.empty()) return fail(kRootPage);
  if (auto lexical = check_components(split_components(id)); !lexical) return lexical.error();
  // Comes after the lexical checks, so an overlong id with ".." is still refused, and before the
  // guard, which would fail an id holding NUL.
  if (has_no_file_path(id)) return id;
  // The folder and the file are separate entries, and either may be a link of its own.
  for (const std::string& entry : {id, id + ".md"}) {
    if (auto guarded = resolve_vault_path(root, entry, reads); !guarded)
      return guarded.error();
  }
  return id;
}

Status check_new_page_name(std::string_view id) {
  // Read as unsigned: where char is signed, the bytes of a non-ASCII UTF-8 name would be negative
  // and count as control characters.
  for (unsigned char c : id) {
    if (c < 0x20) return fail(kControl);
  }
  if (too_long_for_a_file(id)) return fail(kTooLong);
  return {};
}

}  // namespace kestry::workspace
