// The page commands the shell answers itself: opening a page, testing whether a link target
// exists, pruning the recent pages, the ranked list, counting an opening and storing the
// favourites. Each works on the configured workspace with its own connection.
//
// Without a configured, initialised workspace they answer their empty result (null, false or
// an empty list) without an error; only `read_note` reports a configured folder that has gone,
// after "workspace-invalidated". `record_page_access` and `sync_page_favorites` are local
// bookkeeping: they hold `workspace_write_lock` but record no sync operation and do not mark
// the encrypted image dirty. Ids inside `.kestry` never name a page here.
//
// Thread-safety: main thread (command bodies).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace kestry::app {

struct AppHandle;

Result<Json> read_note(AppHandle& app, const std::string& relative_path);
Result<Json> check_page_exists(const std::string& relative_path);
Result<Json> verify_recent_pages(const std::vector<std::string>& page_ids);
Result<Json> get_ranked_pages(const std::optional<std::vector<std::string>>& favorites,
                              std::optional<bool> exclude_favorites, std::optional<uint64_t> limit);
Result<Json> record_page_access(const std::string& relative_path);
Result<Json> sync_page_favorites(const std::vector<std::string>& favorites);

}  // namespace kestry::app
