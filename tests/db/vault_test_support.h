// A workspace whose vault is set up and unlocked as far as the database layer sees it: the
// vault counts as set up and the fixed test key is active. With it, opening the workspace loads
// its database into memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/atomic_file.h"
#include "db/db_image.h"
#include "db/db_test_support.h"
#include "db/vault_holder.h"
#include "db/vault_image.h"
#include "db/vault_persist.h"
#include "support/file_text.h"
#include "support/scoped_master_key.h"

namespace kestry::db::test {

class UnlockedVault : public SeamReset {
 protected:
  void SetUp() override {
    SeamReset::SetUp();
    install_vault_setup(std::make_shared<FakeVaultSetUp>());
    key_.emplace();
  }
  void TearDown() override {
    wait_for_vault_persister();
    drop_vault_holder();
    key_.reset();
    SeamReset::TearDown();
  }

  const SecretBytes& key() const { return key_->key(); }
  void lose_key() { key_.reset(); }
  void restore_key() { key_.emplace(); }

  Connection open() {
    auto conn = open_workspace_db(ws.path());
    EXPECT_TRUE(conn) << conn.message();
    return std::move(*conn);
  }
  void write_page(const std::string& id, const std::string& content) {
    WorkspaceWriteLock lock;
    auto conn = open();
    ASSERT_TRUE(conn.execute(
        "INSERT OR REPLACE INTO pages (id, title, content) VALUES (?1, ?1, ?2)", {id, content}));
    mark_vault_dirty();
  }

  // The plain database inside the image on disk, or nothing when it is not a sealed image.
  std::optional<std::string> plain_on_disk() const {
    std::string bytes = kestry::test::read_file_text(ws.db_file());
    auto span = std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    if (is_plain_database(span)) return std::nullopt;
    auto plain = open_database_image_in_place(key().span(), span);
    if (!plain) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(plain->data()), plain->size());
  }
  // The content of page `id` in the image on disk.
  std::optional<std::string> page_on_disk(const std::string& id) const {
    auto plain = plain_on_disk();
    if (!plain) return std::nullopt;
    auto copy = open_db_image({reinterpret_cast<const std::uint8_t*>(plain->data()), plain->size()},
                              std::nullopt);
    if (!copy) return std::nullopt;
    auto content = query_row_first_text(*copy, "SELECT content FROM pages WHERE id = ?1", {id});
    return content ? std::optional(*content) : std::nullopt;
  }

  WorkspaceDir ws;

 private:
  std::optional<kestry::test::ScopedMasterKey> key_;
};

}  // namespace kestry::db::test
