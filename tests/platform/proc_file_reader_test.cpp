// Whole files through one reused buffer: a file larger than the buffer's first size comes out
// whole, a shorter one read next carries nothing of the one before, a missing one gives nothing.
#include "platform/linux/proc_file_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::platform::linux {
namespace {

TEST(ProcFileReader, ReadsWholeFilesIntoOneReusedBuffer) {
  test::TempDir dir;
  std::string large;
  for (int i = 0; large.size() < 300'001; ++i) large += std::to_string(i) + '\n';
  test::write_file_text(dir.path() / "large", large);
  test::write_file_text(dir.path() / "short", "short\n");
  test::write_file_text(dir.path() / "empty", "");

  ProcFileReader reader;
  auto text = reader.read((dir.path() / "large").c_str());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, large);
  text = reader.read((dir.path() / "short").c_str());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "short\n");
  text = reader.read((dir.path() / "empty").c_str());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "");
  EXPECT_FALSE(reader.read((dir.path() / "missing").c_str()));
}

}  // namespace
}  // namespace kestry::platform::linux
