/*
 * Sets the variable named by `kCpuPaintingVariable` to "1" when the device folder lists no entry
 * starting with "renderD"; a value that is already set stays.
 */
#include "platform/web_painting.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace kestry::platform {

// A folder that cannot be opened counts as having no render node.
bool has_render_node(const std::filesystem::path& devices) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void choose_web_painting(const std::filesystem::path& devices) {
  if (std::getenv(kCpuPaintingVariable) != nullptr) return;
  if (!has_render_node(devices)) ::setenv(kCpuPaintingVariable, "1", 0);
}

}  // namespace kestry::platform
