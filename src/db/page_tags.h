// A page's tags as written in its text (page_tag_names.h): on every save the page's tag links
// are rebuilt from the text, and tags that do not exist yet are created without colour, parent
// or description. Tag rows are never deleted here, and links of tasks and events are untouched.
//
// Thread-safety: runs on the caller's connection under the caller's `workspace_write_lock`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"

namespace kestry::db {

// Replaces every `item_tags` row of the page (item type 'page'), links made by hand included,
// by links to the tags found in `content`; links that stay are not rewritten. A tag that exists
// in another letter case is linked as it is. Failures are ignored: a failed delete leaves the old
// links beside the new ones, a failed insert leaves the page's links missing until the next save.
void sync_page_tags(const Connection& conn, const std::string& page_id, std::string_view content);
// The same for names found already (`format::find_page_tag_names`).
void sync_page_tag_names(const Connection& conn, const std::string& page_id,
                         std::vector<std::string> names);

// That rebuild cut into parts of a bounded number of rows, for a writer that commits between
// them and lets other writers in (page_indexer.h). Run to its end, it leaves the rows one
// `sync_page_tag_names` of the same names leaves, in the same order, as long as nothing else
// changes the page's links meanwhile; only the tags' creation times may differ.
class PageTagRebuild {
 public:
  PageTagRebuild(std::string page_id, std::vector<std::string> names);
  ~PageTagRebuild();
  PageTagRebuild(PageTagRebuild&&) noexcept;
  PageTagRebuild& operator=(PageTagRebuild&&) noexcept;

  // Does the next parts of the work, of about `rows` rows in all, on `conn`; answers whether
  // the rebuild is done. Failures are ignored as `sync_page_tags` ignores them.
  bool run(const Connection& conn, std::size_t rows);

  const std::string& page_id() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kestry::db
