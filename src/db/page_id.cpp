#include "db/page_id.h"

namespace kestry::db {

std::string strip_md_suffixes(std::string_view path) {
  while (path.size() >= 3 && path.substr(path.size() - 3) == ".md") path.remove_suffix(3);
  return std::string(path);
}

std::string page_title_of(std::string_view id) {
  const size_t slash = id.rfind('/');
  return std::string(slash == std::string_view::npos ? id : id.substr(slash + 1));
}

std::optional<std::string> page_parent_of(std::string_view id) {
  const size_t slash = id.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::string(id.substr(0, slash));
}

}  // namespace kestry::db
