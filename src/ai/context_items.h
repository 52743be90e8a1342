// Context items the assistant passes around (page ids, tab ids, tag labels) and the JSON
// records its workspace tools answer with (task objects and page hits). The records are maps
// ordered by key, so their text lists the keys in byte order.
//
// Thread-safety: pure functions.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ai/request_records.h"
#include "db/page_fts.h"
#include "db/tag_rows.h"
#include "db/task_rows.h"

namespace kestry::ai {

// The tools' results: objects whose keys are written in ascending byte order.
using ToolJson = nlohmann::json;

// Each through `normalize_page_id`, empty results dropped, duplicates kept.
std::vector<std::string> normalize_page_ids(const std::vector<std::string>& texts);
std::vector<std::string> open_tab_ids(const std::vector<ContextOpenTab>& tabs);
// "#<name>" for each tag, the name unchanged.
std::vector<std::string> tag_hashtags(const std::vector<db::Tag>& tags);
// "#" and the text without its leading "#"s.
std::vector<std::string> hashtag_labels(const std::vector<std::string>& texts);
std::vector<std::string> tag_names(const std::vector<db::Tag>& tags);
std::vector<std::string> tag_ids(const std::vector<db::Tag>& tags);

// The segment after the last "/" (the whole id without one), every ".md" in it removed.
std::string page_title_from_id(std::string_view id);

// {dueDate, id, priority, sourceTitle, status, title} for the first `limit` tasks.
std::vector<ToolJson> task_tool_object(const std::vector<db::ScopedTask>& tasks, std::size_t limit);
// {id, snippet, title} per hit.
std::vector<ToolJson> page_hit_object(const std::vector<db::SearchHit>& hits);

}  // namespace kestry::ai
