/*
 * Tests the header check on files written to a temporary folder: which ones count as valid, what
 * it reports for them, and how many bytes it reads to do so. The last figure comes from the
 * process's own read counter, so the cost of looking at that counter has to be subtracted.
 */
#include "ai/gguf_header.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/file_text.h"
#include "support/gguf_writer.h"
#include "support/temp_dir.h"

namespace kestry::ai {
namespace {

namespace fs = std::filesystem;

TEST(GgufHeader, ValidOnlyForAFileOfAtLeastTheHeaderThatStartsWithTheMagic) {
  test::TempDir dir;
  // The claimed 7 tensors and 9 keys have nothing behind them in these 24 bytes; the check reports
  // the counts as they stand.
  const std::string v2 = test::GgufWriter(2).claim(7, 9).bytes();
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file at all
    bool valid;
    uint32_t version;
  };
  const Case cases[] = {
      {"missing", "", false, 0},
      {"23 bytes", v2.substr(0, 23), false, 0},
      {"24 bytes", v2, true, 2},
      {"bad magic", "GGUX" + v2.substr(4), false, 0},
      {"any version", test::GgufWriter(1).bytes() + std::string(4096, 'x'), true, 1},
  };
  for (const Case& c : cases) {
    const fs::path path = dir.path() / c.name;
    if (!c.bytes.empty()) test::write_file_text(path, c.bytes);
    const GgufHeaderInfo info = check_model_file(path);
    EXPECT_EQ(info.valid, c.valid) << c.name;
    // A rejected file is held to the flag alone; the other fields are left open.
    if (!c.valid) continue;
    EXPECT_EQ(info.version, c.version) << c.name;
    EXPECT_EQ(info.file_size, c.bytes.size()) << c.name;
  }
  EXPECT_FALSE(check_model_file(dir.path()).valid) << "a folder";
  const GgufHeaderInfo info = check_model_file(dir.path() / "24 bytes");
  EXPECT_EQ(info.tensor_count, 7u);
  EXPECT_EQ(info.metadata_kv_count, 9u);
}

// The bytes this process has read so far, by the kernel's count.
uint64_t bytes_read_by_process(std::size_t& own_read) {
  char text[1024];
  const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd < 0 ? -1 : ::read(fd, text, sizeof text - 1);
  if (fd >= 0) ::close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  own_read = static_cast<std::size_t>(got);
  // The 7 skips "rchar: " itself, and stoull stops at the first character after the digits.
  return std::stoull(std::string(text).substr(std::string(text).find("rchar: ") + 7));
}

TEST(GgufHeader, ReadsExactlyTheHeader) {
  test::TempDir dir;
  const fs::path path = dir.path() / "model.gguf";
  // The 1 MiB of filler makes a buffered read visible: it would take more than the 24 header
  // bytes.
  test::write_file_text(path, test::GgufWriter(3).bytes() + std::string(1 << 20, 'w'));
  std::size_t first = 0, second = 0;
  const uint64_t before = bytes_read_by_process(first);
  const GgufHeaderInfo info = check_model_file(path);
  const uint64_t after = bytes_read_by_process(second);
  if (before == 0 || after == 0) GTEST_SKIP() << "no /proc/self/io";
  ASSERT_TRUE(info.valid);
  // The first probe's own read is counted in the second figure.
  EXPECT_EQ(after - before - first, 24u);
}

}  // namespace
}  // namespace kestry::ai
