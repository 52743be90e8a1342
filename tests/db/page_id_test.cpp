// Page ids as the page commands receive them: cleaning, and the ids no page may have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/page_id.h"

namespace kestry::db {
namespace {

TEST(PageId, CleaningARequestedPath) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Notes\\Idea.md", "Notes/Idea"},
      {" \\Notes\\Plan.md/ ", "Notes/Plan"},
      {"/a/.md/", "a/"},  // the ending goes before anything else is looked at again
      {"Plan.md.md", "Plan"},
      {"Plan.MD", "Plan.MD"},
      {"///", ""},
      {" \u00A0 ", ""},
      {"a//b", "a//b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(clean_page_path(in), out) << in;
}

TEST(PageId, IdsInsideTheDataFolder) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {".kestry", true},
      {".kestry/workspace.json", true},
      {"./.kestry/kestry.db", true},
      {"/./.kestry", true},
      {".\\.kestry\\blobs", true},
      {".KESTRY/oplog", true},
      {"notes/.kestry", false},
      {".kestry2/x", false},
      {"kestry", false},
      {".kestry.md", false},  // callers strip ".md" first; the file itself is not in the folder
      {"", false},
  };
  for (const auto& [id, refused] : cases) EXPECT_EQ(is_data_folder_page_id(id), refused) << id;
}

TEST(PageId, IdsThatNameTheWorkspaceItself) {
  for (const char* id : {"", ".", "./", "/", "./.", "\\.\\"})
    EXPECT_TRUE(names_workspace_root(id)) << id;
  for (const char* id : {"a", "./a", "..", "...", ". "}) EXPECT_FALSE(names_workspace_root(id)) << id;
}

}  // namespace
}  // namespace kestry::db
