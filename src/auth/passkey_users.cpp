/*
 * Keeps the set of workspaces that use the device's passkey seed in a JSON file, which is read
 * whole and rewritten whole when the set changes. A missing file counts as an empty set, but an
 * unreadable or malformed one as unknown: adding then fails and releasing answers false.
 */
#include "auth/passkey_users.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "common/atomic_file.h"
#include "common/json.h"
#include "config/app_data_dir.h"

namespace kestry::auth {
namespace {

namespace fs = std::filesystem;

fs::path users_path() { return config::app_data_dir() / "passkey-users.json"; }

// The workspace as listed: without a folder, the empty text; trailing separators dropped.
std::string user_name(const std::optional<std::string>& workspace) {
  // The size check in the loop keeps the root folder: "/home/a//" becomes "/home/a", while "/"
  // stays "/".
  std::string name = workspace.value_or("");
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

// Nothing when the file exists but is not a list of texts.
std::optional<std::set<std::string>> read_users() {
  auto read = read_file_if_present(users_path());
  if (!read) return std::nullopt;
  if (!*read) return std::set<std::string>();
  auto parsed = parse_json((*read)->bytes);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::set<std::string> users;
  for (const Json& item : *parsed) {
    if (!item.is_string()) return std::nullopt;
    users.insert(item.get<std::string>());
  }
  return users;
}

Status write_users(const std::set<std::string>& users) {
  std::error_code ignored;
  fs::create_directories(users_path().parent_path(), ignored);
  return atomic_replace_file(users_path(), dump_json(Json(users), 2));
}

}  // namespace

Status add_passkey_user(const std::optional<std::string>& workspace) {
  auto users = read_users();
  if (!users) return fail("The list of the passkey's workspaces cannot be read");
  // Already listed, so the file needs no write.
  if (!users->insert(user_name(workspace)).second) return {};
  return write_users(*users);
}

bool release_passkey_user(const std::optional<std::string>& workspace) {
  auto users = read_users();
  if (!users) return false;
  // If the shorter list cannot be written, the answer is false and the seed stays. Releasing a
  // workspace that is not listed writes nothing and still answers true when the list is empty.
  if (users->erase(user_name(workspace)) > 0 && !write_users(*users)) return false;
  return users->empty();
}

}  // namespace kestry::auth
