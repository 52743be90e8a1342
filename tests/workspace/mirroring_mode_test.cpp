// The one writer of the manifest's mirroring key: the rules that guard the manifest.
#include "workspace/mirroring_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::workspace {
namespace {

namespace fs = std::filesystem;

using test::read_file_text;
using test::write_file_text;

class ManifestRules : public testing::Test {
 protected:
  // The fixture only names this folder and does not create it, so each test decides how much of
  // the workspace exists.
  fs::path workspace() const { return dir_.path() / "ws"; }
  fs::path manifest() const { return workspace() / ".kestry" / "workspace.json"; }
  void make_kestry() { fs::create_directories(workspace() / ".kestry"); }

  test::TempDir dir_;
};

TEST_F(ManifestRules, AnAbsentManifestIsCreatedWithVersionOne) {
  make_kestry();
  ASSERT_TRUE(set_markdown_mirroring_mode(workspace().string(), "normal").ok());
  // Two-space indentation, sorted keys and no final newline are all part of the expected bytes.
  EXPECT_EQ(read_file_text(manifest()),
            "{\n  \"markdownMirroring\": \"normal\",\n  \"version\": 1\n}");
}

TEST_F(ManifestRules, OtherKeysAreKeptAndWrittenInByteOrder) {
  make_kestry();
  write_file_text(manifest(), R"({"version": 1, "passwordEnvelope": {"salt": "s", "nonce": "n"},
      "markdownMirroring": "none", "Zed": true, "created_at": 5})");
  ASSERT_TRUE(set_markdown_mirroring_mode(workspace().string(), "normal").ok());
  // Byte order puts upper case before lower case, so "Zed" comes before "created_at". Nested
  // objects are sorted as well: "nonce" moves ahead of "salt".
  EXPECT_EQ(read_file_text(manifest()),
            "{\n  \"Zed\": true,\n  \"created_at\": 5,\n  \"markdownMirroring\": \"normal\",\n"
            "  \"passwordEnvelope\": {\n    \"nonce\": \"n\",\n    \"salt\": \"s\"\n  },\n"
            "  \"version\": 1\n}");
}

TEST_F(ManifestRules, AManifestThatCannotBeReadOrParsedIsNeverOverwritten) {
  make_kestry();
  // Both closing braces are missing. Writing a fresh manifest here would lose the password
  // envelope, so the call must refuse and leave the bytes alone.
  const std::string broken = R"({"passwordEnvelope": {"salt": "s")";
  write_file_text(manifest(), broken);
  auto refused = set_markdown_mirroring_mode(workspace().string(), "normal");
  ASSERT_FALSE(refused.ok());
  // Only the start is compared, because the parser's own words follow it.
  EXPECT_EQ(refused.message().rfind("Workspace manifest is not valid JSON: ", 0), 0u)
      << refused.message();
  EXPECT_EQ(read_file_text(manifest()), broken);

  fs::remove(manifest());
  // A failed read must not be taken for an absent manifest, which would be created anew.
  fs::create_directory(manifest());  // exists, but reading it fails
  auto unreadable = set_markdown_mirroring_mode(workspace().string(), "normal");
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.message().rfind("Workspace manifest could not be read: ", 0), 0u)
      << unreadable.message();
  EXPECT_TRUE(fs::is_directory(manifest()));
}

TEST_F(ManifestRules, JsonThatIsNotAnObjectIsLeftAlone) {
  make_kestry();
  write_file_text(manifest(), "[1, 2]");
  // The call reports success although no mode was stored, so ok alone does not mean that the
  // manifest changed.
  EXPECT_TRUE(set_markdown_mirroring_mode(workspace().string(), "normal").ok());
  EXPECT_EQ(read_file_text(manifest()), "[1, 2]");
}

TEST_F(ManifestRules, NothingIsCreatedWhereTheDataFolderIsMissing) {
  EXPECT_TRUE(set_markdown_mirroring_mode(workspace().string(), "normal").ok());
  // Not even the workspace folder may appear as a side effect.
  EXPECT_FALSE(fs::exists(workspace()));

  fs::create_directories(workspace());
  // Something named .kestry is not enough; it has to be a directory before a manifest is written
  // into it.
  write_file_text(workspace() / ".kestry", "a file, not the data folder");
  EXPECT_TRUE(set_markdown_mirroring_mode(workspace().string(), "normal").ok());
  EXPECT_TRUE(fs::is_regular_file(workspace() / ".kestry"));
}

}  // namespace
}  // namespace kestry::workspace
