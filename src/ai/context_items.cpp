/*
 * Turns database rows and request fields into the plain lists and JSON records the assistant uses.
 * The list builders copy their input in order, and an empty input gives an empty result. Page hits
 * get their title from the id through page_title_from_id, while tasks carry their own title. No
 * function keeps state between calls.
 */
#include "ai/context_items.h"

#include "ai/assistant_text.h"
#include "ai/context_parsing.h"

namespace kestry::ai {
namespace {

// An absent value becomes JSON null, so the record keeps its key and its shape is the same for
// every task.
ToolJson text_or_null(const std::optional<std::string>& text) {
  return text ? ToolJson(*text) : ToolJson(nullptr);
}

}  // namespace

std::vector<std::string> normalize_page_ids(const std::vector<std::string>& texts) {
  std::vector<std::string> ids;
  for (const auto& text : texts) {
    std::string id = normalize_page_id(text);
    if (!id.empty()) ids.push_back(std::move(id));
  }
  return ids;
}

std::vector<std::string> open_tab_ids(const std::vector<ContextOpenTab>& tabs) {
  std::vector<std::string> ids;
  for (const auto& tab : tabs) ids.push_back(tab.id);
  return ids;
}

std::vector<std::string> tag_hashtags(const std::vector<db::Tag>& tags) {
  std::vector<std::string> out;
  for (const auto& tag : tags) out.push_back("#" + tag.name);
  return out;
}

std::vector<std::string> hashtag_labels(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  // The loop variable is a view, so stripping "#" shortens the view and leaves the caller's string
  // alone. "##work" gives "#work", and "" or "##" gives a bare "#".
  for (std::string_view text : texts) {
    while (text.starts_with('#')) text.remove_prefix(1);
    out.push_back("#" + std::string(text));
  }
  return out;
}

std::vector<std::string> tag_names(const std::vector<db::Tag>& tags) {
  std::vector<std::string> out;
  for (const auto& tag : tags) out.push_back(tag.name);
  return out;
}

std::vector<std::string> tag_ids(const std::vector<db::Tag>& tags) {
  std::vector<std::string> out;
  for (const auto& tag : tags) out.push_back(tag.id);
  return out;
}

std::string page_title_from_id(std::string_view id) {
  const auto slash = id.rfind('/');
  // "notes/plan.md" gives "plan", and an id ending in "/" gives an empty title.
  return replace_all(slash == std::string_view::npos ? id : id.substr(slash + 1), ".md", "");
}

std::vector<ToolJson> task_tool_object(const std::vector<db::ScopedTask>& tasks,
                                       std::size_t limit) {
  std::vector<ToolJson> out;
  for (const auto& task : tasks) {
    // Tested before the append, so a limit of 0 gives an empty list.
    if (out.size() >= limit) break;
    ToolJson o = ToolJson::object();
    o["id"] = task.id;
    o["title"] = task.title;
    o["status"] = task.status;
    o["priority"] = text_or_null(task.priority);
    o["dueDate"] = text_or_null(task.due_date);
    o["sourceTitle"] = task.source_title;
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<ToolJson> page_hit_object(const std::vector<db::SearchHit>& hits) {
  std::vector<ToolJson> out;
  for (const auto& hit : hits) {
    ToolJson o = ToolJson::object();
    o["id"] = hit.id;
    o["title"] = page_title_from_id(hit.id);
    o["snippet"] = hit.snippet;
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace kestry::ai
