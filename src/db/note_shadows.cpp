#include "db/note_shadows.h"

#include "common/sha256.h"
#include "db/query.h"

namespace kestry::db {

void seed_note_shadows(const Connection& conn) {
  auto pages = query_list_skipping(conn, "SELECT id, content FROM pages", {}, map_text_pair_row);
  auto insert = conn.prepare(
      "INSERT OR IGNORE INTO _note_shadows (relative_path, base_hash, base_content, "
      "updated_hlc) VALUES (?1, ?2, ?3, '000000000000-0000-init')");
  if (!insert) return;
  for (const auto& [id, content] : pages) {
    if (!insert->bind({id, sha256_hex(content), content})) continue;
    (void)insert->step();
  }
}

}  // namespace kestry::db
