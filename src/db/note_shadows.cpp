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

void seed_note_shadow(const Connection& conn, const std::string& id, const std::string& base_hash,
                      const std::string& base_content) {
  (void)conn.execute(
      "INSERT OR IGNORE INTO _note_shadows (relative_path, base_hash, base_content, updated_hlc)\n"
      "             VALUES (?1, ?2, ?3, '000000000000-0000-prev')",
      {id, base_hash, base_content});
}

}  // namespace kestry::db
