// Finding a page by id, file name, title or part of either.
#include <gtest/gtest.h>

#include "db/db_test_support.h"
#include "db/page_lookup.h"
#include "db/workspace_db.h"

namespace kestry::db {
namespace {

class PageLookup : public test::OpenedWorkspace {
 protected:
  // The base set-up runs first because the insert needs the open conn.
  void SetUp() override {
    test::OpenedWorkspace::SetUp();
    ASSERT_TRUE(conn->execute_batch(
        "INSERT INTO pages (id, title, content, parent_id) VALUES "
        "('Projects/Road Map', 'Road Map', 'the plan', 'Projects')"));
  }
  // Joins id and content with "=" so that one comparison checks both, while nullopt stays distinct
  // from a page with empty content.
  std::optional<std::string> found(const std::string& name) {
    auto page = find_page_by_id_or_title(ws.path(), name);
    if (!page) return std::nullopt;
    return page->first + "=" + page->second;
  }
};

TEST_F(PageLookup, EveryWayOfNamingOnePage) {
  // "_" and "%" act as LIKE wildcards: "_" stands for the space in "Road_Map", and "%" for
  // "jects/Road " in "Pro%Map". "ROJECTS/ROAD" occurs in the id but not in the title.
  for (const char* name : {"Projects/Road Map", "Projects/Road Map.md", "Road Map", "Road Map.md",
                           "road map", "oad M", "ROJECTS/ROAD", "", "Road_Map", "Pro%Map"}) {
    EXPECT_EQ(found(name), "Projects/Road Map=the plan") << name;
  }
}

TEST_F(PageLookup, NamesThatMatchNothing) {
  // One ".md" is dropped, not two, and "the plan" shows that content is not searched.
  for (const char* name : {"Elsewhere", "Road Map.md.md", "the plan"}) {
    EXPECT_EQ(found(name), std::nullopt) << name;
  }
}

TEST_F(PageLookup, CaseIsIgnoredForAsciiLettersOnly) {
  ASSERT_TRUE(conn->execute_batch(
      "INSERT INTO pages (id, title, content) VALUES ('Über', 'Über', 'u')"));
  // The capital Ü matches byte for byte and "BER" folds to "ber"; a small ü has other bytes.
  EXPECT_EQ(found("ÜBER"), "Über=u");
  EXPECT_EQ(found("über"), std::nullopt);  // SQLite's LIKE and LOWER fold ASCII only
}

TEST_F(PageLookup, FailuresGiveNoPage) {
  kestry::test::TempDir not_a_workspace;
  EXPECT_EQ(find_page_by_id_or_title(not_a_workspace.path().string(), "Road Map"), std::nullopt);
  install_vault_setup(std::make_shared<test::FakeVaultSetUp>());
  EXPECT_EQ(found("Road Map"), std::nullopt);
}

}  // namespace
}  // namespace kestry::db
