// Page ids and paths from the front end: the id rules never fail; the one id check gives one
// spelling per page (checking its own answer again gives the same answer) free of separators
// doubled, "." and ".." components and ".md" endings; a new name it passes holds no control
// character; and a path the guard lets through stays inside the workspace folder.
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

  const std::string& root_text = workspace_root();
  if (auto checked = kestry::workspace::checked_page_id(root_text, text)) {
    const std::string& page = *checked;
    kestry::fuzz::require(!page.empty() && !page.ends_with(".md") && !page.starts_with('/') &&
                              !page.ends_with('/') && page.find('\\') == std::string::npos &&
                              page.find("//") == std::string::npos,
                          "a checked id is one clean spelling");
    for (const fs::path& part : fs::path(page)) {
      kestry::fuzz::require(part != "." && part != "..", "a checked id has no dot components");
    }
    auto again = kestry::workspace::checked_page_id(root_text, page);
    kestry::fuzz::require(again.ok() && *again == page, "checking a checked id changes nothing");
    if (kestry::workspace::check_new_page_name(page)) {
      for (char c : page) {
        kestry::fuzz::require(static_cast<unsigned char>(c) >= 0x20,
                              "a new name holds no control character");
      }
    }
  }
  (void)kestry::workspace::has_no_file_path(text);

  auto path = kestry::workspace::resolve_vault_path(root_text, text);
  if (!path) return 0;
  kestry::fuzz::require(text.find('\0') == std::string::npos, "no path holds NUL");
  const fs::path root(workspace_root());
  const fs::path relative = path->lexically_normal().lexically_relative(root);
  kestry::fuzz::require(!relative.empty(), "a guarded path lies under the workspace");
  for (const fs::path& part : relative) {
    kestry::fuzz::require(part != "..", "a guarded path has no .. component");
  }
  return 0;
}
