/*
 * Feeds JSON text to the manifest reader and compares the script hashes it lists with those found
 * in documents. Both functions return a result that tests as true or false and carries a message
 * on failure, which the tests print or search.
 */
#include "platform/pack_manifest.h"

#include <gtest/gtest.h>

namespace kestry::platform {
namespace {

TEST(PackManifest, ReadsFilesAndHashes) {
  auto manifest = read_pack_manifest(
      R"({"files": ["index.html", "_app/immutable/a.js"], "inlineScriptHashes": ["'sha256-x'"]})");
  ASSERT_TRUE(manifest) << manifest.message();
  EXPECT_EQ(manifest->files, (std::vector<std::string>{"index.html", "_app/immutable/a.js"}));
  EXPECT_EQ(manifest->inline_script_hashes, (std::vector<std::string>{"'sha256-x'"}));
}

// Each entry breaks one rule: wrong top-level type, missing or mistyped key, or a path that is
// empty, absolute, climbs with "..", has an empty segment or holds a backslash.
TEST(PackManifest, RefusesMalformedManifestsAndUnsafePaths) {
  const char* refused[] = {
      "[]",
      "{}",
      R"({"files": "index.html", "inlineScriptHashes": []})",
      R"({"files": [1], "inlineScriptHashes": []})",
      R"({"files": ["a"]})",
      R"({"files": ["/etc/passwd"], "inlineScriptHashes": []})",
      R"({"files": ["../outside.js"], "inlineScriptHashes": []})",
      R"({"files": ["_app/../../x"], "inlineScriptHashes": []})",
      R"({"files": ["a//b"], "inlineScriptHashes": []})",
      R"({"files": [""], "inlineScriptHashes": []})",
      R"({"files": ["a\\b"], "inlineScriptHashes": []})",
      "not json",
  };
  for (const char* text : refused) EXPECT_FALSE(read_pack_manifest(text)) << text;
}

TEST(PackManifest, DigestsMustMatchWhateverTheOrder) {
  // The manifest lists 'sha256-a' twice and in another order, yet matches a list holding it once:
  // the two are compared as sets.
  PackManifest manifest{{}, {"'sha256-b'", "'sha256-a'", "'sha256-a'"}};
  EXPECT_TRUE(check_script_hashes(manifest, {"'sha256-a'", "'sha256-b'"}));
  auto differs = check_script_hashes(manifest, {"'sha256-a'", "'sha256-c'"});
  ASSERT_FALSE(differs);
  // The message names both sides of the difference, so a stale manifest can be told from a changed
  // document.
  EXPECT_NE(differs.message().find("in the documents only: 'sha256-c'"), std::string::npos);
  EXPECT_NE(differs.message().find("in the manifest only: 'sha256-b'"), std::string::npos);
}

}  // namespace
}  // namespace kestry::platform
