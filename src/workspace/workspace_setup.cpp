/*
 * Creates workspaces on disk and reports what a chosen folder already holds. Creation by parent
 * and name cleans the name, judges the target and then hands over to the layout step, which can
 * also be called directly for a given path. The layout step builds from the outside in: folder,
 * data folder, manifest, configuration entry, database, Welcome file, index, and activation last.
 * Nothing is rolled back on failure, but the folder, manifest and Welcome steps leave what exists
 * alone, so a repeated call can carry on.
 */
#include "workspace/workspace_setup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/path_presence.h"

#include "common/atomic_file.h"
#include "common/time.h"
#include "common/unicode.h"
#include "config/config_store.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "workspace/activation.h"
#include "workspace/manifest.h"
#include "workspace/markdown_indexing.h"
#include "workspace/mirroring_mode.h"
#include "workspace/welcome_page.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEmptyNameMessage =
    "Workspace name cannot be empty or contain only invalid characters.";

bool is_forbidden_in_names(char32_t c) {
  switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      // The two ranges are the C0 controls, then DEL with the C1 controls. C1 characters take two
      // bytes in UTF-8, which is why names are tested by code point and not by byte.
      return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
  }
}

// Decodes one UTF-8 sequence at `i` (valid input: the name went through sanitize_utf8).
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // The mask keeps the payload bits of the lead byte. For "é" (C3 A9) the length is 2 and the mask
  // 0x1F, which leaves 3; the next byte adds 0x29, giving 0xE9. The following bytes are read
  // without a bounds check, hence the need for valid input.
  char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
  for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += length;
  return c;
}

// A name that, joined to the parent, names the parent itself or its data folder.
bool names_parent(std::string_view name) {
  if (name == ".kestry") return true;
  // "." and "..." match, and so does an empty name. ".." is let through on purpose, so that
  // validate_workspace_dir answers with its own traversal message.
  return name != ".." && name.find_first_not_of('.') == std::string_view::npos;
}

Status write_new_manifest(const std::string& root) {
  Json created = Json::object();
  // A clock set before 1970 is recorded as 0 rather than as a negative time.
  created["created_at"] = std::max<int64_t>(unix_seconds_now(), 0);
  put_markdown_mirroring_mode(created, "none");
  created["version"] = 1;
  return create_manifest_if_missing(root, created);
}

}  // namespace

Json to_json(const FolderStatus& status) {
  Json out = Json::object();
  out["exists"] = status.exists;
  out["isEmpty"] = status.is_empty;
  out["hasKestry"] = status.has_kestry;
  return out;
}

FolderStatus check_workspace_folder_status(const std::string& path) {
  // A path that ends in the data folder is probed as its parent, the same root that creation would
  // use.
  const fs::path root = db::resolve_workspace_root(path);
  FolderStatus status;
  if (!entry_exists(root)) return status;
  status.exists = true;
  std::error_code ec;
  // Only a directory counts; a plain file with that name leaves this false.
  status.has_kestry = fs::is_directory(root / db::kKestryDirName, ec);
  fs::directory_iterator it(root, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A folder holding only a fresh Git repository still counts as empty.
    if (name == ".git" || name == db::kKestryDirName) continue;
    status.is_empty = false;
    break;
  }
  return status;
}

// Sanitising comes first because the decoder relies on valid UTF-8. Trimming and the parent test
// come after the removal, since removal can expose new cases: "/ Plans" becomes "Plans", and
// ":.kestry" becomes ".kestry" and is therefore rejected.
std::string clean_workspace_name(std::string_view name) {
  const std::string text = sanitize_utf8(name);
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (!is_forbidden_in_names(next_code_point(text, i))) kept.append(text, start, i - start);
  }
  std::string cleaned = trim_unicode(kept);
  return names_parent(cleaned) ? std::string() : cleaned;
}

Status create_workspace_layout(platform::Shell& shell,
                               const std::optional<std::string>& workspace_path,
                               const std::optional<std::string>& vault_path) {
  const auto& chosen = workspace_path ? workspace_path : vault_path;
  if (!chosen) return fail("Workspace path must be provided");
  auto validated = validate_workspace_dir(without_trailing_separators(*chosen));
  if (!validated) return validated.error();
  const std::string root = *validated;
  if (auto usable = check_new_workspace_path(root); !usable) return usable.error();

  std::error_code ec;
  // The comma expression creates the folder only when nothing is there and then tests the error
  // code, so an existing entry skips both.
  if (!entry_exists(root) && (fs::create_directories(root, ec), ec))
    return fail("Failed to create workspace directory: " + describe_os_error(ec));
  const fs::path data = fs::path(root) / db::kKestryDirName;
  if (!entry_exists(data) && (fs::create_directories(data, ec), ec))
    return fail("Failed to create .kestry directory: " + describe_os_error(ec));
  if (auto written = write_new_manifest(root); !written)
    return fail("Failed to create workspace manifest: " + written.message());

  (void)config::update_app_config([&](config::AppConfig& config) {
    // This setting is not keyed by folder, unlike the modes below.
    config.markdown_generation_frequency = "none";
    // The map is created only when absent, which preserves the modes of other workspaces.
    if (!config.workspace_markdown_mirroring) config.workspace_markdown_mirroring.emplace();
    auto& modes = *config.workspace_markdown_mirroring;
    modes[root] = "none";
    // Stored under both spellings, for example "/home/ann/Notes" and "/home/ann/notes", so a
    // lookup by either finds the mode.
    modes[normalized_path_key(root)] = "none";
  });

  // The connection lives only for this statement. Opening it here makes a database failure surface
  // before anything is activated.
  if (auto conn = db::open_workspace_db(root); !conn) return fail(conn.message());

  const fs::path welcome = fs::path(root) / (std::string(kWelcomeTitle) + ".md");
  // An existing Welcome.md is kept. A failed write is ignored, since a workspace can do without
  // the page.
  if (!entry_exists(welcome)) (void)atomic_replace_file(welcome, welcome_page_markdown());
  // The first tree the front end asks for must already hold Welcome and whatever Markdown the
  // chosen folder had, not wait for the next start's indexing pass.
  (void)index_workspace_files(root);

  // Comes last, so that the workspace becomes active only with its database opened and its files
  // offered to the index.
  return activate_workspace(shell, root, std::nullopt);
}

Result<std::string> create_workspace_at_path(platform::Shell& shell, const std::string& parent,
                                             const std::string& name) {
  const std::string cleaned = clean_workspace_name(name);
  if (cleaned.empty()) return fail(kEmptyNameMessage);

  // The target is judged before anything is created for it, so a refused location (a folder
  // below /etc, say) never gets its parent folders made.
  auto validated = validate_workspace_dir((fs::path(parent) / cleaned).string());
  if (!validated) return validated.error();
  const std::string root = *validated;
  if (auto usable = check_new_workspace_path(root); !usable) return usable.error();

  std::error_code ec;
  if (!entry_exists(parent) && (fs::create_directories(parent, ec), ec))
    return fail("Failed to create parent directory: " + describe_os_error(ec));
  // This has to be tested here, because the layout step accepts an existing workspace and would
  // simply activate it. A folder without a data folder is no collision and becomes a workspace
  // with its files in place.
  if (fs::is_directory(fs::path(root) / db::kKestryDirName, ec))
    return fail("COLLISION_KESTRY:" + root);

  if (auto created = create_workspace_layout(shell, root, std::nullopt); !created)
    return created.error();
  return root;
}

}  // namespace kestry::workspace
