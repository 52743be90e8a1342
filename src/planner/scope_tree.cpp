#include "planner/scope_commands.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/scope_rows.h"
#include "db/task_rows.h"
#include "db/workspace_db.h"
#include "planner/planner_json.h"
#include "planner/planner_workspace.h"
#include "planner/task_commands.h"

namespace kestry::planner {
namespace {

using TaskSet = std::unordered_set<std::string>;

// Folders have no rows of their own, only the parent ids of the pages inside them: each such
// parent that names no page becomes a folder row (its title the last part of its path), as do
// the folders above it, so that the pages in folders reach the tree. The rows stay in title
// order.
std::unordered_set<std::string> add_folder_rows(std::vector<db::ScopePageRow>& rows) {
  std::unordered_set<std::string> known;
  for (const auto& row : rows) known.insert(row.id);
  std::unordered_set<std::string> folders;
  const size_t pages = rows.size();
  for (size_t i = 0; i < pages; ++i) {
    for (auto parent = rows[i].parent_id; parent && !parent->empty() && !known.contains(*parent);) {
      const auto slash = parent->rfind('/');
      db::ScopePageRow folder;
      folder.id = *parent;
      folder.title = slash == std::string::npos ? *parent : parent->substr(slash + 1);
      if (slash != std::string::npos) folder.parent_id = parent->substr(0, slash);
      known.insert(folder.id);
      folders.insert(folder.id);
      parent = folder.parent_id;
      rows.push_back(std::move(folder));
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return a.title < b.title; });
  return folders;
}

// The tree in one pass over the rows: children are listed under their parent in row order
// (by title). Each node's tasks are its own and those of every page below it, merged bottom
// up, so a task reached through several pages of one scope counts once.
class ScopeTree {
 public:
  ScopeTree(const std::vector<db::ScopePageRow>& rows, std::unordered_set<std::string> folders,
            std::unordered_map<std::string, TaskSet> own_tasks)
      : rows_(rows), folders_(std::move(folders)), own_(std::move(own_tasks)) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      index_.emplace(rows_[i].id, i);
      if (!rows_[i].parent_id) roots_.push_back(i);
    }
    children_.resize(rows_.size());
    visited_.resize(rows_.size(), false);
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (!rows_[i].parent_id) continue;
      auto parent = index_.find(*rows_[i].parent_id);
      if (parent != index_.end()) children_[parent->second].push_back(i);
    }
  }

  Json roots() {
    Json list = Json::array();
    for (size_t i : roots_) {
      TaskSet tasks;
      list.push_back(node(i, tasks));
    }
    return list;
  }

 private:
  // The node of row `i`; its scope's tasks are added to `tasks`. A page is visited once,
  // so a parent cycle among pages that hang below a root cannot loop. A large workspace has a
  // node per page: each object and list is made at its final size.
  Json node(size_t i, TaskSet& tasks) {
    visited_[i] = true;
    TaskSet mine;
    if (auto own = own_.find(rows_[i].id); own != own_.end()) mine = own->second;
    Json children = Json::array();
    children.get_ref<Json::array_t&>().reserve(children_[i].size());
    for (size_t child : children_[i]) {
      if (visited_[child]) continue;
      children.push_back(node(child, mine));
    }
    Json out = Json::object();
    auto& fields = out.get_ref<Json::object_t&>();
    fields.reserve(6);
    fields.emplace_back("id", rows_[i].id);
    fields.emplace_back("parentId", json_or_null(rows_[i].parent_id));
    fields.emplace_back("title", rows_[i].title);
    fields.emplace_back("nodeType", folders_.contains(rows_[i].id) ? "folder" : "page");
    fields.emplace_back("taskCount", mine.size());
    fields.emplace_back("children", std::move(children));
    tasks.insert(mine.begin(), mine.end());
    return out;
  }

  const std::vector<db::ScopePageRow>& rows_;
  std::unordered_set<std::string> folders_;
  std::unordered_map<std::string, TaskSet> own_;
  std::unordered_map<std::string_view, size_t> index_;
  std::vector<size_t> roots_;
  std::vector<std::vector<size_t>> children_;
  std::vector<bool> visited_;
};

}  // namespace

Result<Json> get_scope_tree() {
  auto root = initialised_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto rows = db::list_scope_pages(*conn);
  if (!rows) return fail(rows.message());

  // Which tasks each page holds directly, by its own page or by a link: the pages a task's
  // record lists, so that the counts agree with the scoped task lists.
  std::unordered_map<std::string, TaskSet> own;
  if (auto tasks = db::query_scoped_tasks(*conn, std::nullopt)) {
    for (const auto& task : *tasks)
      for (const auto& page : task.page_ids) own[page].insert(task.id);
  }
  auto folders = add_folder_rows(*rows);
  return ScopeTree(*rows, std::move(folders), std::move(own)).roots();
}

Result<Json> get_scoped_context(const std::optional<std::string>& scope_node_id) {
  auto root = initialised_workspace();
  if (!root) return Json::array();
  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  auto pages = db::query_scoped_context(*conn, scope_of(scope_node_id));
  if (!pages) return fail(pages.message());
  return to_json_list(*pages);
}

}  // namespace kestry::planner
