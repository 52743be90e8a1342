// The page path guard: refused components, the join, and escapes through symbolic links, asked
// afresh and through reads remembered across the cases of a test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"
#include "workspace/path_guard.h"
#include "workspace/remembered_tree_reads.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAbsolute = "Absolute path components are not permitted in vault paths";
constexpr const char* kTraversal = "Directory traversal (..) is not permitted in vault paths";
constexpr const char* kEscape = "Resolved path escapes workspace directory";

// The parameter: whether the guard reads through one `RememberedTreeReads` for the whole test.
class PathGuard : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    root = workspace.path() / "ws";
    fs::create_directories(root / "Notes");
    fs::create_directories(outside.path() / "secret");
  }
  Result<fs::path> guard(const fs::path& in, const std::string& relative) {
    return GetParam() ? resolve_vault_path(in.string(), relative, remembered)
                      : resolve_vault_path(in.string(), relative);
  }
  // The joined path relative to the root, or the error text prefixed with "!".
  std::string resolve(const std::string& relative) {
    auto r = guard(root, relative);
    if (!r) return "!" + r.message();
    return r->lexically_relative(root).generic_string();
  }
  kestry::test::TempDir workspace{"kestry-guard"};
  kestry::test::TempDir outside{"kestry-outside"};
  fs::path root;
  RememberedTreeReads remembered;
};

INSTANTIATE_TEST_SUITE_P(FreshAndRemembered, PathGuard, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Remembered" : "Fresh";
                         });

TEST_P(PathGuard, RefusedComponentsAndTheJoin) {
  struct Case {
    const char* relative;
    std::string expected;
  };
  const Case cases[] = {
      {"Notes/a.md", "Notes/a.md"},
      {"/Notes/a.md", "Notes/a.md"},
      {"\\Notes\\a.md", "Notes/a.md"},  // "\" separates, and is a "/" on disk here
      {"\\\\srv\\s", "srv/s"},          // a share prefix loses its separators first
      {"//srv/s", "srv/s"},
      {"a//b", "a/b"},
      {"./a", "./a"},
      {"", "."},
      {"new/deeper/page.md", "new/deeper/page.md"},
      {"a:b", std::string("!") + kAbsolute},  // drive-relative: a letter and a colon
      {"ab:c", "ab:c"},                       // not a drive letter
      {"x/C:y", "x/C:y"},
      {"C:\\Windows\\win.ini", std::string("!") + kAbsolute},
      {"C:x", std::string("!") + kAbsolute},
      {"c:", std::string("!") + kAbsolute},
      {"/C:/x", std::string("!") + kAbsolute},
      {"..", std::string("!") + kTraversal},
      {"a/../b", std::string("!") + kTraversal},
      {"a\\..\\b", std::string("!") + kTraversal},
      {"a/..", std::string("!") + kTraversal},
      {"...", "..."},
      {"a/..b", "a/..b"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve(c.relative), c.expected) << c.relative;
}

TEST_P(PathGuard, ResultIsTheJoinedPathNotItsCanonicalForm) {
  fs::create_symlink(root / "Notes", root / "alias");
  auto r = guard(root, "alias/x.md");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, root / "alias/x.md");
}

TEST_P(PathGuard, SymbolicLinksThatLeaveTheWorkspace) {
  fs::create_directory_symlink(outside.path() / "secret", root / "out");
  fs::create_symlink(outside.path() / "secret" / "absent.md", root / "dangling.md");
  fs::create_symlink(root / "loop_b", root / "loop_a");
  fs::create_symlink(root / "loop_a", root / "loop_b");
  fs::create_symlink(outside.path() / "missing-dir", root / "dead");
  fs::create_directory_symlink(root / "Notes", root / "inside");

  struct Case {
    const char* relative;
    std::string expected;
  };
  const Case cases[] = {
      {"out", std::string("!") + kEscape},
      {"out/existing-or-not.md", std::string("!") + kEscape},  // target need not exist yet
      {"out/new/deeper.md", std::string("!") + kEscape},
      {"dangling.md", std::string("!") + kEscape},
      {"loop_a", std::string("!") + kEscape},
      {"loop_a/x.md", std::string("!") + kEscape},
      {"dead/x.md", std::string("!") + kEscape},
      {"inside/x.md", "inside/x.md"},  // a link that stays inside is fine
  };
  for (const Case& c : cases) EXPECT_EQ(resolve(c.relative), c.expected) << c.relative;
}

TEST_P(PathGuard, AFileUsedAsAFolderIsNoEscape) {
  { std::ofstream(root / "Notes" / "a.md") << "x"; }
  EXPECT_EQ(resolve("Notes/a.md/child"), "Notes/a.md/child");
}

TEST_P(PathGuard, AMissingRootGivesTheJoinedPath) {
  auto r = guard(root / "gone", "x.md");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, root / "gone" / "x.md");
}

TEST_P(PathGuard, ARootReachedThroughALinkIsStillItsOwnInside) {
  fs::create_directory_symlink(root, workspace.path() / "root-link");
  auto r = guard(workspace.path() / "root-link", "Notes/a.md");
  ASSERT_TRUE(r) << r.message();
}

// What remembered reads promise: plain files and folders made inside after a check leave its
// verdicts as fresh reads give them; anything else is seen only once they are forgotten.
TEST(RememberedTreeReads, PlainEntriesMadeLaterChangeNoVerdictAndForgetSeesTheRest) {
  kestry::test::TempDir workspace{"kestry-guard"};
  kestry::test::TempDir outside{"kestry-outside"};
  const std::string root = workspace.path().string();
  RememberedTreeReads reads;
  const char* paths[] = {"New", "New/deeper/page.md", "New/page.md", "Other/x.md"};
  for (const char* path : paths) ASSERT_TRUE(resolve_vault_path(root, path, reads)) << path;

  fs::create_directories(workspace.path() / "New" / "deeper");
  std::ofstream(workspace.path() / "New" / "page.md") << "x";
  for (const char* path : paths) {
    EXPECT_EQ(resolve_vault_path(root, path, reads).ok(), resolve_vault_path(root, path).ok())
        << path;
  }

  fs::create_directory_symlink(outside.path(), workspace.path() / "Other");
  EXPECT_TRUE(resolve_vault_path(root, "Other/x.md", reads)) << "still the reads of before";
  reads.forget();
  EXPECT_EQ(resolve_vault_path(root, "Other/x.md", reads).message(),
            "Resolved path escapes workspace directory");
}

}  // namespace
}  // namespace kestry::workspace
