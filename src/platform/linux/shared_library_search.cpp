/*
 * Works out the folders in which the dynamic loader looks for libraries, and checks whether a
 * library file exists in one of them. The list is built in order of precedence: the entries of
 * LD_LIBRARY_PATH, then those of the ld.so configuration with its includes, then the fixed system
 * folders. All three go through add_folder, so a folder named twice keeps its earliest place.
 */
#include "platform/shared_library_search.h"

#include <glob.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace kestry::platform {
namespace {

namespace fs = std::filesystem;

// ld.so.conf files include each other by pattern; a loop of includes must not run forever.
constexpr int kMaxIncludeDepth = 4;

void add_folder(std::vector<fs::path>& folders, const fs::path& folder) {
  if (folder.empty()) return;
  if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
    folders.push_back(folder);
  }
}

std::string trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return std::string(text.substr(begin, end - begin + 1));
}

void read_conf(const fs::path& conf, int depth, std::vector<fs::path>& folders) {
  std::ifstream in(conf);
  for (std::string raw; std::getline(in, raw);) {
    std::string line = trimmed(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    if (line.starts_with("include") && line.size() > 7 && (line[7] == ' ' || line[7] == '\t')) {
      // The first file has depth 0, so files down to depth 4 are read and the include lines in
      // those are skipped.
      if (depth >= kMaxIncludeDepth) continue;
      std::string pattern = trimmed(std::string_view(line).substr(8));
      // A relative pattern is taken from the including file's folder, as ldconfig does.
      if (!pattern.empty() && pattern[0] != '/') pattern = (conf.parent_path() / pattern).string();
      glob_t found{};
      if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) read_conf(found.gl_pathv[i], depth + 1, folders);
      }
      ::globfree(&found);
      continue;
    }
    // "hwcap" lines and anything else that is not a folder are no search folders.
    if (line[0] == '/') add_folder(folders, fs::path(line.substr(0, line.find_first_of(" \t="))));
  }
}

}  // namespace

std::vector<fs::path> loader_search_folders(std::optional<std::string_view> ld_library_path,
                                            const fs::path& ld_so_conf) {
  std::vector<fs::path> folders;
  if (ld_library_path) {
    std::string_view rest = *ld_library_path;
    // Both separators are accepted, so "/a:/b;/c" gives three folders. An empty piece, as in
    // "/a::/b", adds nothing.
    while (!rest.empty()) {
      const auto colon = rest.find_first_of(":;");
      add_folder(folders, fs::path(std::string(rest.substr(0, colon))));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  read_conf(ld_so_conf, 0, folders);
  for (const char* system : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64",
                             "/usr/lib64", "/lib", "/usr/lib"}) {
    add_folder(folders, system);
  }
  return folders;
}

bool library_on_loader_path(std::string_view name) {
  const char* variable = std::getenv("LD_LIBRARY_PATH");
  const auto folders =
      loader_search_folders(variable != nullptr ? std::optional<std::string_view>(variable)
                                                : std::nullopt,
                            "/etc/ld.so.conf");
  for (const auto& folder : folders) {
    // With an error code exists does not throw over a folder it may not look into; that folder
    // counts as not holding the library.
    std::error_code ec;
    if (fs::exists(folder / std::string(name), ec)) return true;
  }
  return false;
}

}  // namespace kestry::platform
