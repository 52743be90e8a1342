/*
 * Answers a tool call by name from the workspace's database and page files. run_workspace_tool
 * settles the folder and makes sure the parameters are an object, then hands both to one reader,
 * which builds its own JSON reply. The readers put missing data into that reply as empty lists or
 * a false "found"; the one signal they pass back is the null from read_page, which becomes a
 * failure. to_program_json then turns a reply into the program's own JSON type.
 */
#include "ai/workspace_tools.h"

#include <limits>

#include "ai/assistant_deadlines.h"
#include "common/unicode.h"
#include "config/config_store.h"
#include "db/page_fts.h"
#include "db/page_lookup.h"
#include "db/tag_rows.h"
#include "db/task_rows.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_store.h"

namespace kestry::ai {
namespace {

constexpr std::size_t kToolTaskLimit = 25;
constexpr std::int64_t kDefaultDaysAhead = 30;
constexpr std::uint64_t kDefaultSearchLimit = 5;

// The order of keys decides, not the order in params, and a key that is present with a null or a
// wrong type still wins. The pointer refers into params, which must outlive it.
const ToolJson* first_present(const ToolJson& params, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (auto it = params.find(key); it != params.end()) return &*it;
  }
  return nullptr;
}

// The fallback is for an absent value only; a value that is not a string gives an empty string. So
// {"page_id": 5, "title": "Home"} yields an empty reference, and the title is not tried.
std::string text_or(const ToolJson* value, std::string fallback) {
  if (value == nullptr) return fallback;
  return value->is_string() ? value->get<std::string>() : std::string();
}

ToolJson tag_name_list(const std::string& workspace, const std::string& page_id) {
  ToolJson names = ToolJson::array();
  auto conn = db::open_workspace_db(workspace);
  if (!conn) return names;
  auto tags = db::list_item_tags(*conn, page_id, "page");
  if (!tags) return names;
  for (const auto& name : tag_names(*tags)) names.push_back(name);
  return names;
}

ToolJson read_page(const std::string& workspace, const ToolJson& params) {
  const ToolJson* ref_value =
      first_present(params, {"page_id", "pageId", "target_page", "targetPage", "title"});
  const std::string reference = trim_unicode(text_or(ref_value, ""));
  // Becomes a JSON null, which run_workspace_tool tells apart from the object returned for a page
  // that is not found.
  if (reference.empty()) return nullptr;

  ToolJson out = ToolJson::object();
  if (auto found = db::find_page_by_id_or_title(workspace, reference)) {
    out["found"] = true;
    out["id"] = found->first;
    out["title"] = page_title_from_id(found->first);
    out["content"] = found->second;
    out["tags"] = tag_name_list(workspace, found->first);
    return out;
  }
  // Reached only when the database has no match. The outer test is for a failed read, the inner
  // one for a page without content; no tags are looked up on this path.
  auto read = workspace::pages::read_page_content(workspace, reference);
  if (read && *read) {
    out["found"] = true;
    out["id"] = reference;
    out["title"] = page_title_from_id(reference);
    out["content"] = (*read)->content;
    out["tags"] = ToolJson::array();
    return out;
  }
  out["found"] = false;
  out["id"] = reference;
  out["message"] = "Page '" + reference + "' not found in workspace.";
  return out;
}

ToolJson query_tasks(const std::string& workspace, const ToolJson& params, Instant now) {
  const std::string filter = text_or(first_present(params, {"filter"}), "all");
  std::int64_t days = kDefaultDaysAhead;
  if (const ToolJson* d = first_present(params, {"days_ahead", "daysAhead"});
      d != nullptr && d->is_number_integer()) {
    // The JSON library stores a parsed non-negative integer as unsigned, so both kinds are read at
    // 64 bits and checked against the 32-bit range before use. 3000000000 or 7.5 leaves the
    // default of 30, while -7 is accepted.
    if (d->is_number_unsigned()) {
      const auto n = d->get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        days = static_cast<std::int64_t>(n);
      }
    } else {
      const auto n = d->get<std::int64_t>();
      if (n >= std::numeric_limits<std::int32_t>::min() &&
          n <= std::numeric_limits<std::int32_t>::max()) {
        days = n;
      }
    }
  }
  ToolJson out = ToolJson::object();
  // The filter and the day range shape the deadlines only; the task list below is queried without
  // them.
  out["deadlines"] = list_tasks_for_assistant(workspace, days, filter, now);
  std::vector<db::ScopedTask> tasks;
  if (auto conn = db::open_workspace_db(workspace)) {
    if (auto listed = db::query_scoped_tasks(*conn, std::nullopt)) tasks = std::move(*listed);
  }
  out["tasks"] = task_tool_object(tasks, kToolTaskLimit);
  out["filter"] = filter;
  // Echoes the values actually used, so a rejected day count shows up as 30.
  out["daysAhead"] = days;
  return out;
}

ToolJson search_workspace(const std::string& workspace, const ToolJson& params) {
  const std::string query = trim_unicode(text_or(first_present(params, {"query"}), ""));
  ToolJson out = ToolJson::object();
  out["query"] = query;
  if (query.empty()) {
    out["results"] = ToolJson::array();
    out["count"] = 0;
    return out;
  }
  std::uint64_t limit = kDefaultSearchLimit;
  // A negative or fractional limit keeps the default of 5.
  if (const ToolJson* l = first_present(params, {"limit"}); l != nullptr && l->is_number_unsigned()) {
    limit = l->get<std::uint64_t>();
  }
  // Clamped before the cast, which would otherwise turn 4294967296 into 0.
  const auto capped = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(limit, std::numeric_limits<std::uint32_t>::max()));
  const auto hits = db::search_pages_fts(workspace, query, capped);
  out["results"] = page_hit_object(hits);
  out["count"] = hits.size();
  return out;
}

}  // namespace

Result<ToolJson> run_workspace_tool(const std::optional<std::string>& workspace,
                                    const std::string& tool, const ToolJson& parameters,
                                    Instant now) {
  std::optional<std::string> folder = workspace;
  // The configured path is used only when the argument is absent; an empty string that was passed
  // in is kept.
  if (!folder) folder = config::app_config_snapshot()->workspace_path;
  if (!folder) return fail("No active workspace path configured");

  const ToolJson params = parameters.is_object() ? parameters : ToolJson::object();
  if (tool == "read_page") {
    ToolJson page = read_page(*folder, params);
    if (page.is_null()) return fail("Missing page_id parameter");
    return page;
  }
  if (tool == "query_tasks" || tool == "query_deadlines") return query_tasks(*folder, params, now);
  if (tool == "search_workspace") return search_workspace(*folder, params);
  return fail("Unsupported workspace tool: " + tool);
}

Json to_program_json(const ToolJson& value) {
  // The two JSON types meet through text. The replace handler matters because the default one
  // throws on invalid UTF-8.
  auto parsed = parse_json(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return parsed ? std::move(*parsed) : Json(nullptr);
}

}  // namespace kestry::ai
