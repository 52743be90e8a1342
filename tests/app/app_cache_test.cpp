/*
 * Measures the web view's cache folders and asks the web view to clear them, answering with the
 * number of bytes found. The tests build small trees in a temporary folder and pass their paths
 * through a recording fake, or call folder_bytes directly for a single folder.
 */
#include "app/app_cache.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/recording_web_view_data.h"
#include "support/temp_dir.h"

namespace kestry::app {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of the statement, so the full size is on disk
// before anything is measured.
void write_file(const fs::path& path, size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// Missing folders are not an error, and the clear request still goes out once.
TEST(AppCache, NoFoldersGiveZero) {
  test::TempDir dir;
  platform::fake::RecordingWebViewData data;
  data.folders = {dir.path() / "Cache", dir.path() / "Code Cache"};
  EXPECT_EQ(*clear_app_cache(data), Json(0));
  EXPECT_EQ(data.clears, 1);
}

// 100 + 200 + 50 + 7 = 357 over both folders; the empty subfolder adds nothing.
TEST(AppCache, CountsFilesThroughEverySubfolder) {
  test::TempDir dir;
  write_file(dir.path() / "Cache" / "a", 100);
  write_file(dir.path() / "Cache" / "b", 200);
  write_file(dir.path() / "Cache" / "Records" / "c", 50);
  write_file(dir.path() / "Code Cache" / "js" / "deep" / "d", 7);
  fs::create_directories(dir.path() / "Cache" / "empty");
  platform::fake::RecordingWebViewData data;
  data.folders = {dir.path() / "Cache", dir.path() / "Code Cache"};
  EXPECT_EQ(*clear_app_cache(data), Json(357));
}

// Only the 10 bytes of "small" count: neither link adds its target's 5000 bytes or a size of its
// own.
TEST(AppCache, SymbolicLinksAreNotFollowed) {
  test::TempDir dir;
  write_file(dir.path() / "outside" / "big", 5000);
  write_file(dir.path() / "Cache" / "small", 10);
  fs::create_symlink(dir.path() / "outside" / "big", dir.path() / "Cache" / "link");
  fs::create_directory_symlink(dir.path() / "outside", dir.path() / "Cache" / "dirlink");
  EXPECT_EQ(folder_bytes(dir.path() / "Cache"), 10u);
  // A cache folder that is itself a link is not followed either.
  fs::create_directory_symlink(dir.path() / "outside", dir.path() / "LinkedCache");
  EXPECT_EQ(folder_bytes(dir.path() / "LinkedCache"), 0u);
}

TEST(AppCache, APlainFileInPlaceOfTheFolderCountsNothing) {
  test::TempDir dir;
  write_file(dir.path() / "Cache", 100);
  EXPECT_EQ(folder_bytes(dir.path() / "Cache"), 0u);
}

}  // namespace
}  // namespace kestry::app
