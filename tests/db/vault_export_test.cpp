// The vault's database written back plain, from memory or from the sealed file, and left as it
// is when nothing opens it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "db/query.h"
#include "db/vault_export.h"
#include "db/vault_test_support.h"

namespace kestry::db::test {
namespace {

class VaultExport : public UnlockedVault {
 protected:
  // The page's content in the plain file on disk, or nothing when the file is not plain.
  std::optional<std::string> plain_page(const std::string& id) {
    const std::string bytes = kestry::test::read_file_text(ws.db_file());
    if (!is_plain_database({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})) {
      return std::nullopt;
    }
    auto conn = Connection::open(ws.db_file().string(), SQLITE_OPEN_READONLY);
    if (!conn) return std::nullopt;
    auto content = query_row_first_text(*conn, "SELECT content FROM pages WHERE id = ?1", {id});
    return content ? std::optional(*content) : std::nullopt;
  }
};

TEST_F(VaultExport, FromMemoryOrFromTheSealedFileTheDatabaseBecomesPlain) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held in memory" : "sealed file");
    const std::string text = held ? "from memory" : "from the file";
    write_page("a", text);
    ASSERT_TRUE(persist_vault_now());
    ASSERT_EQ(page_on_disk("a"), text);
    if (!held) drop_vault_holder();
    const Status exported = export_vault_plaintext(ws.path());
    ASSERT_TRUE(exported) << exported.message();
    EXPECT_FALSE(is_vault_holder_active(ws.path()));
    EXPECT_EQ(plain_page("a"), text);
    EXPECT_FALSE(std::filesystem::exists(ws.db_file().string() + ".plain.tmp"));
  }
  // Nothing left to do.
  EXPECT_TRUE(export_vault_plaintext(ws.path()));
  EXPECT_EQ(plain_page("a"), "from the file");
}

TEST_F(VaultExport, ASealedFileWithoutAKeyIsLeftAsItIs) {
  write_page("a", "kept");
  ASSERT_TRUE(persist_vault_now());
  drop_vault_holder();
  lose_key();
  EXPECT_EQ(export_vault_plaintext(ws.path()).message(),
            "Cannot export encrypted vault to plaintext: vault is locked and MEK is unavailable");
  restore_key();
  EXPECT_EQ(page_on_disk("a"), "kept");
}

}  // namespace
}  // namespace kestry::db::test
