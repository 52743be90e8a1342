/*
 * Decides which folders may become a workspace, finds the default place for new ones, and
 * announces a workspace that has gone. A candidate path is judged first on its text and then, when
 * it exists, on the same folder with links resolved, and either view can refuse it. The
 * system-folder comparisons use lower-case text with "/" separators, while the answer keeps the
 * spelling of the resolved root. Environment values arrive through a lookup function that the
 * caller can replace, and nothing is remembered between calls.
 */
#include "workspace/workspace_folder.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/json.h"
#include "common/path_presence.h"
#include "common/unicode.h"
#include "db/vault_persist.h"
#include "db/workspace_location.h"
#include "platform/shell.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Compares whole components, so "a/../b" is caught while "a..b" passes. The loop runs one step
// past the last character so that a final component with no separator after it, as in "a/..", is
// tested too.
bool has_parent_component(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    if (path.substr(start, i - start) == "..") return true;
    start = i + 1;
  }
  return false;
}

std::optional<std::string> usable_env(const config::EnvLookup& env, std::string_view name) {
  auto value = env(name);
  // A value that is not valid UTF-8 counts as unset, so callers go on to their next source.
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

std::string lower_slashed(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return to_lower_full(out);
}

bool equals_or_below(std::string_view n, std::string_view folder) {
  // The "/" after the prefix is what keeps siblings apart: "/usr" covers "/usr/local" but not
  // "/usrdata". The size test comes first because it keeps the index inside `n`.
  return n == folder || (n.size() > folder.size() && n.starts_with(folder) &&
                         n[folder.size()] == '/');
}

constexpr std::array<const char*, 6> kWindowsFolderVariables = {
    "WINDIR", "SYSTEMROOT", "PROGRAMFILES", "PROGRAMFILES(X86)", "PROGRAMW6432", "PROGRAMDATA"};

// Refused together with everything below them.
constexpr std::array<const char*, 13> kSystemFolders = {
    "/etc", "/bin",    "/sbin",    "/usr",     "/var",    "/lib",         "/dev",
    "/proc", "/sys",   "/boot",    "/system",  "/library", "/applications"};

// Refused only as themselves: their sub-folders are where users keep their own folders.
constexpr std::array<const char*, 8> kSharedParentFolders = {"/home", "/tmp", "/mnt", "/media",
                                                             "/opt",  "/srv", "/run", "/root"};

constexpr std::array<const char*, 5> kDriveFolders = {":/users", ":/windows", ":/programdata",
                                                      ":/program files", ":/program files (x86)"};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The text rules on a normalised path N (lower case, "/" separators, no trailing "/").
bool is_system_folder_text(std::string_view n, const config::EnvLookup& env) {
  for (const char* name : kWindowsFolderVariables) {
    auto value = usable_env(env, name);
    if (!value) continue;
    const std::string v = lower_slashed(without_trailing_separators(*value));
    // A variable set to "/" is trimmed to an empty text, and an empty folder would match every
    // path that starts with "/". Skipping it keeps such a value from refusing all absolute paths.
    if (!v.empty() && equals_or_below(n, v)) return true;
  }
  for (const char* folder : kSystemFolders) {
    if (equals_or_below(n, folder)) return true;
  }
  for (const char* folder : kSharedParentFolders) {
    if (n == folder) return true;
  }
  // Any drive letter counts: "d:/users" leaves ":/users" and is refused. Only the exact folder
  // matches, so "d:/users/ann" passes this step.
  if (!n.empty() && is_ascii_letter(n.front())) {
    for (const char* rest : kDriveFolders) {
      if (n.substr(1) == rest) return true;
    }
  }
  return false;
}

// Resolving needs an existing path. For a folder that is still to be created this gives nullopt,
// and the caller then goes by the text rules.
std::optional<fs::path> canonical_of(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  return canonical;
}

bool is_bare_drive(std::string_view w) { return w.size() == 2 && w[1] == ':'; }

// The value of XDG_DOCUMENTS_DIR in a user-dirs file: "$HOME/..." or an absolute path, in
// double quotes.
std::optional<fs::path> documents_from_user_dirs(const fs::path& file, const std::string& home) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::string_view text = trim_unicode_view(line);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    if (!text.starts_with(kKey)) continue;
    text.remove_prefix(kKey.size());
    // The size test comes first: a lone quote is both front and back, and the length minus two
    // below would wrap around.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    std::string value(text.substr(1, text.size() - 2));
    if (value.starts_with("$HOME")) {
      if (home.empty()) return std::nullopt;
      // Drops the five characters of "$HOME": with home "/home/ann", "$HOME/Docs" becomes
      // "/home/ann/Docs".
      value = home + value.substr(5);
    }
    const fs::path path(value);
    // A documents folder equal to the home folder means "none" in the user-dirs rules.
    if (!path.is_absolute() || without_trailing_separators(value) ==
                                   without_trailing_separators(home))
      return std::nullopt;
    return path;
  }
  return std::nullopt;
}

}  // namespace

// A root such as "/" becomes empty and "C:\" becomes "C:"; validate_workspace_dir recognises roots
// by exactly these results.
std::string without_trailing_separators(std::string_view path) {
  while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
  return std::string(path);
}

// "C:\Work\" becomes "c:/work". Use the key for matching only, not for opening files: on a
// case-sensitive file system the lower-cased path may name another folder.
std::string normalized_path_key(std::string_view path) {
  std::string slashed(path);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  while (!slashed.empty() && slashed.back() == '/') slashed.pop_back();
  return to_lower_full(slashed);
}

Status check_new_workspace_path(std::string_view path) {
  // The bytes are read as unsigned because, where char is signed, the bytes of non-ASCII letters
  // would be negative and count as control characters.
  for (unsigned char c : path) {
    if (c < 0x20) return fail("Workspace paths cannot contain control characters");
  }
  if (!fs::path(std::string(path)).is_absolute()) return fail("Workspace path must be absolute");
  return {};
}

Result<std::string> validate_workspace_dir(std::string_view path, const config::EnvLookup& env) {
  const Error refused = fail(kSystemFolderMessage);
  if (is_blank(path)) return refused;
  // Tested on the path as given, before the root is resolved, so the refusal does not depend on
  // what exists on disk.
  if (has_parent_component(path)) return fail(kTraversalMessage);

  const fs::path root = db::resolve_workspace_root(fs::path(std::string(path)));
  const std::string root_text = root.string();
  // A view into `root_text`, used only for judging; the trimmed text is not what the caller gets
  // back.
  const std::string_view t = trim_unicode_view(root_text);
  if (t == "~") return refused;
  // Roots ("/", "\", "C:\") have no parent; trimming their separators leaves nothing or a
  // bare drive.
  const std::string w = without_trailing_separators(t);
  if (w.empty() || is_bare_drive(w)) return refused;

  const std::optional<fs::path> canonical = canonical_of(root);
  // Catches a link that leads to the root folder, which its own text does not show.
  if (canonical && *canonical == canonical->root_path()) return refused;

  std::optional<std::string> home = usable_env(env, "USERPROFILE");
  if (!home) home = usable_env(env, "HOME");
  if (home) {
    const std::string h = without_trailing_separators(*home);
    // Compared without regard to case. The canonical comparison below adds the case where the home
    // folder is reached through a link under another name.
    if (to_lower_full(h) == to_lower_full(w)) return refused;
    if (canonical && !h.empty()) {
      if (auto home_canonical = canonical_of(h); home_canonical && *home_canonical == *canonical)
        return refused;
    }
  }

  if (is_system_folder_text(lower_slashed(w), env)) return refused;
  // The second pass catches links: a folder "/home/ann/conf" that links to "/etc" passes the text
  // rules above and is refused here.
  if (canonical && is_system_folder_text(normalized_path_key(canonical->string()), env))
    return refused;
  return root_text;
}

bool is_configured_path_initialized(const std::optional<std::string>& workspace_path,
                                    const std::optional<std::string>& vault_path) {
  // The first path wins outright. When it is given but not initialised the answer is false, and
  // the second is not tried.
  const auto& chosen = workspace_path ? workspace_path : vault_path;
  if (!chosen) return false;
  return db::is_initialized_workspace_dir(without_trailing_separators(*chosen));
}

fs::path documents_dir(const config::EnvLookup& env) {
  const std::string home = usable_env(env, "HOME").value_or("");
  // A relative value is ignored here and for the configuration folder below, since it would depend
  // on the working directory.
  if (auto xdg = usable_env(env, "XDG_DOCUMENTS_DIR"); xdg && fs::path(*xdg).is_absolute())
    return *xdg;
  fs::path config_home;
  if (auto xdg = usable_env(env, "XDG_CONFIG_HOME"); xdg && fs::path(*xdg).is_absolute()) {
    config_home = *xdg;
  } else if (!home.empty()) {
    config_home = fs::path(home) / ".config";
  }
  // Still empty when there is neither a usable XDG_CONFIG_HOME nor a home folder; then there is no
  // user-dirs file to look for.
  if (!config_home.empty()) {
    if (auto documents = documents_from_user_dirs(config_home / "user-dirs.dirs", home))
      return *documents;
  }
  if (!home.empty()) return fs::path(home) / "Documents";
  return config::app_data_dir() / "Documents";
}

fs::path default_workspace_dir(const config::EnvLookup& env) {
  return documents_dir(env) / "kestry-workspace";
}

void emit_workspace_invalidated(platform::Shell& shell, const std::string& path) {
  db::release_workspace_db();
  // True when the folder is still there and only its data folder has gone. "hasKestry" below is
  // fixed rather than probed, so call this only once the loss is established.
  const bool exists = entry_exists(path);
  Json payload = Json::object();
  payload["exists"] = exists;
  payload["hasKestry"] = false;
  payload["workspacePath"] = path;
  shell.emit("workspace-invalidated", payload);
}

}  // namespace kestry::workspace
