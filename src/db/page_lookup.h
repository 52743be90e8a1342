// Finding a page by whatever the assistant calls it: an id, a file name with ".md", a title or
// part of a path.
//
// Thread-safety: opens its own connection, or runs on the caller's; read-only.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "db/connection.h"

namespace kestry::db {

// The id and content of the first page whose id or title equals the name (one trailing ".md"
// removed), whose id ends with "/" and the name, or whose id or title contains it (without
// regard to case). The name is not escaped: "%" and "_" in it are LIKE wildcards. Every
// failure (no workspace, locked vault, a refused statement) gives no page.
std::optional<std::pair<std::string, std::string>> find_page_by_id_or_title(
    const std::optional<std::string>& workspace, const std::string& name);
std::optional<std::pair<std::string, std::string>> find_page_by_id_or_title(
    const Connection& conn, const std::string& name);

}  // namespace kestry::db
