/*
 * Treats the folders under one directory as the list of installed modules: installing creates a
 * folder, uninstalling deletes it and listing enumerates them. No list is held in memory, so each
 * listing reads the disk afresh.
 */
#include "app/modules.h"

#include <system_error>

#include "common/atomic_file.h"
#include "common/unicode.h"
#include "config/config_store.h"

namespace kestry::app {
namespace fs = std::filesystem;

namespace {

bool is_id_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_';
}

Json success() { return Json{{"success", true}}; }

}  // namespace

Status validate_module_id(std::string_view id) {
  // The id is joined straight onto the modules path. Without dots and separators it cannot climb
  // out of that folder, which matters most for remove_all in uninstall_module.
  bool valid = !id.empty() && id.size() <= 64;
  for (char c : id) valid = valid && is_id_char(c);
  if (!valid) {
    return fail(
        "Invalid module identifier. Only alphanumeric characters, dashes, and underscores are "
        "allowed.");
  }
  return {};
}

fs::path modules_dir() { return config::app_data_dir() / "installed-modules"; }

Json installed_modules() {
  Json names = Json::array();
  std::error_code ec;
  fs::directory_iterator it(modules_dir(), ec);
  if (ec) return names;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    // A failed step ends the walk but keeps the names gathered so far.
    if (ec) break;
    std::error_code type_ec;
    if (it->is_directory(type_ec)) names.push_back(path_to_utf8(it->path().filename()));
  }
  return names;
}

Result<Json> install_module(std::string_view id) {
  if (auto valid = validate_module_id(id); !valid) return valid.error();
  const fs::path folder = modules_dir() / std::string(id);
  std::error_code ec;
  fs::create_directories(folder, ec);
  Json manifest = Json::object();
  manifest["id"] = id;
  manifest["name"] = id;
  (void)atomic_replace_file(folder / "manifest.json", dump_json(manifest));
  return success();
}

Result<Json> uninstall_module(std::string_view id) {
  if (auto valid = validate_module_id(id); !valid) return valid.error();
  std::error_code ec;
  // Removing a folder that is not there is no error, so uninstalling twice gives the same answer.
  fs::remove_all(modules_dir() / std::string(id), ec);
  return success();
}

}  // namespace kestry::app
