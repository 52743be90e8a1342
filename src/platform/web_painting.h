// How the web view paints. WebKit paints through OpenGL by default; on a system without a GPU
// render node that OpenGL is Mesa's software rasteriser, which paints several times slower than
// WebKit's own CPU painting (a key typed in a large note left frames of hundreds of
// milliseconds) and whose painting worker has crashed the web process. Without a render node,
// the web view paints on the CPU; a choice already made in the environment is kept.
//
// Thread-safety: call at the top of `main`, before any other thread exists and before the web
// process starts (it inherits the environment).
#pragma once

#include <filesystem>

namespace kestry::platform {

inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether `devices` (the DRM device folder) holds a render node ("renderD…").
bool has_render_node(const std::filesystem::path& devices);

// Sets `kCpuPaintingVariable` to "1" when it is unset and `devices` holds no render node.
void choose_web_painting(const std::filesystem::path& devices = "/dev/dri");

}  // namespace kestry::platform
