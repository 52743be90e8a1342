// Page ids and paths from the front end: the id rules never fail, and a path the guard lets
// through stays inside the workspace folder and holds no ".." component.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "db/page_id.h"
#include "fuzz_input.h"
#include "workspace/path_guard.h"

namespace {

namespace fs = std::filesystem;

// A workspace folder with a sub-folder, made once per fuzzing process.
const std::string& workspace_root() {
  static const std::string root = [] {
    std::string pattern = (fs::temp_directory_path() / "kestry-fuzz-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    fs::create_directories(fs::path(made) / "Folder" / "Child");
    return std::string(made);
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(kestry::fuzz::text_of(data, size));
  const std::string id = kestry::db::clean_page_path(text);
  (void)kestry::db::page_title_of(id);
  (void)kestry::db::page_parent_of(id);
  (void)kestry::db::is_data_folder_page_id(text);
  (void)kestry::db::names_workspace_root(text);
  kestry::fuzz::require(!kestry::db::strip_md_suffixes(id).ends_with(".md"),
                        "no .md ending is left");

  if (text.find('\0') != std::string::npos) return 0;  // no C API sees a text holding NUL
  auto path = kestry::workspace::resolve_vault_path(workspace_root(), text);
  if (!path) return 0;
  const fs::path root(workspace_root());
  const fs::path relative = path->lexically_normal().lexically_relative(root);
  kestry::fuzz::require(!relative.empty(), "a guarded path lies under the workspace");
  for (const fs::path& part : relative) {
    kestry::fuzz::require(part != "..", "a guarded path has no .. component");
  }
  return 0;
}
