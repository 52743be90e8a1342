// Clearing the web view's caches. The figure answered is the number of bytes the cache folders
// held just before the clear, counted through every sub-folder: files only, symbolic links not
// followed, entries that cannot be read skipped. It is what the user frees, give or take what
// the engine writes again at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "common/json.h"
#include "common/result.h"
#include "platform/web_view_data.h"

namespace kestry::app {

// The bytes of the regular files below `folder`; 0 when it is missing or cannot be listed.
uint64_t folder_bytes(const std::filesystem::path& folder);
uint64_t cache_total(std::span<const std::filesystem::path> folders);

// Command body: the total as a JSON number, then the engine clears its cache. No failure.
Result<Json> clear_app_cache(platform::WebViewData& data);

}  // namespace kestry::app
