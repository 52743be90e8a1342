#include "workspace/manifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "common/atomic_file.h"

namespace kestry::workspace {
namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

// The whole file, or the operating system's error.
Result<std::string> read_whole_file(const fs::path& path, std::error_code& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = last_error();
    return fail(describe_os_error(error));
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = last_error();
      ::close(fd);
      return fail(describe_os_error(error));
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

fs::path kestry_dir(const fs::path& workspace) { return workspace / ".kestry"; }

fs::path manifest_path(const fs::path& workspace) {
  return kestry_dir(workspace) / "workspace.json";
}

std::unique_lock<std::mutex> lock_manifest() {
  static std::mutex mutex;
  return std::unique_lock<std::mutex>(mutex);
}

Result<std::optional<Json>> read_manifest(const fs::path& workspace) {
  const fs::path path = manifest_path(workspace);
  std::error_code error;
  auto bytes = read_whole_file(path, error);
  if (!bytes) {
    if (error == std::errc::no_such_file_or_directory) return std::optional<Json>();
    return fail("Workspace manifest could not be read: " + bytes.message());
  }
  auto value = parse_json(*bytes);
  if (!value) return fail("Workspace manifest is not valid JSON: " + value.message());
  return std::optional<Json>(std::move(*value));
}

Status write_manifest(const fs::path& workspace, const Json& manifest) {
  // nlohmann::json keeps object keys in a std::map, which orders them by byte.
  const nlohmann::json sorted = nlohmann::json::parse(dump_json(manifest));
  const std::string text =
      sorted.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
  if (auto written = atomic_replace_file(manifest_path(workspace), text); !written) {
    return fail("Workspace manifest could not be written: " + written.message());
  }
  return {};
}

}  // namespace kestry::workspace
