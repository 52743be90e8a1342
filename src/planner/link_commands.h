// The page links of one task or event, as the front end edits them. No link is recorded for
// sync. Each writer runs in one immediate transaction under the workspace write lock.
//
// Thread-safety: called on the main thread; the reader takes no lock.
#pragma once

#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace kestry::planner {

Status add_item_page(const std::string& item_id, const std::string& item_type,
                     const std::string& page_id);
Status remove_item_page(const std::string& item_id, const std::string& item_type,
                        const std::string& page_id);
Status set_item_pages(const std::string& item_id, const std::string& item_type,
                      const std::vector<std::string>& page_ids);
// [] without a workspace or when the links cannot be read.
Result<Json> get_item_pages(const std::string& item_id, const std::string& item_type);

}  // namespace kestry::planner
