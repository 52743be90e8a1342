#include "workspace/markdown_mirror.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "common/atomic_file.h"
#include "db/vault_setup.h"
#include "workspace/mirroring_mode.h"
#include "workspace/path_guard.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

std::optional<int64_t> modified_unix_ms(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const int64_t ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  if (ms <= 0) return std::nullopt;
  return ms;
}

}  // namespace

bool is_mirroring_on(const std::string& root) {
  return !db::is_vault_set_up(root) && get_markdown_mirroring_mode(root) != "none";
}

std::optional<int64_t> write_mirror_file(const std::string& root, const std::string& id,
                                         std::string_view text) {
  auto path = resolve_vault_path(root, id + ".md");
  if (!path) return std::nullopt;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (!replace_file_unflushed(*path, text)) return std::nullopt;
  return modified_unix_ms(*path);
}

}  // namespace kestry::workspace
