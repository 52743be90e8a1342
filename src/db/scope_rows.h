// The pages of planner scopes: the flat page rows the scope tree is built from, and the pages
// of one scope with their stored content.
//
// Thread-safety: runs on the caller's connection; readers only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

struct ScopePageRow {
  std::string id;
  std::optional<std::string> parent_id;
  std::string title;
};

struct ScopeNode {
  std::string id;
  std::string title;
  std::string content;
};

// Every page, ordered by title (byte order); failing rows left out.
DbResult<std::vector<ScopePageRow>> list_scope_pages(const Connection& conn);

// The page `scope` (trimmed; absent means every page) and every page below it through
// `parent_id`, ordered by title; failing rows left out. The walk ends on a parent cycle.
DbResult<std::vector<ScopeNode>> query_scoped_context(const Connection& conn,
                                                      const std::optional<std::string>& scope);

// The first `count` pages of `query_scoped_context` in its order, for readers that want a
// few: only ids and titles are sorted, and the content is read for the pages kept.
DbResult<std::vector<ScopeNode>> query_scoped_context_heads(const Connection& conn,
                                                            const std::optional<std::string>& scope,
                                                            std::size_t count);

}  // namespace kestry::db
