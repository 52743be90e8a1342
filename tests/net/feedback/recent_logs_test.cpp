/*
 * Checks how recent log text is gathered and reduced to a fingerprint. split_log_lines sets the
 * line rule, collect_recent_logs picks one file from a folder and returns its last lines or a
 * fallback text, and error_fingerprint hashes the first error line of such text. The folder tests
 * write real files into a temporary directory, and their lookup answers nothing, so no environment
 * value affects the expected text.
 */
#include "net/feedback/recent_logs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sha256.h"
#include "net/feedback/log_lines.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::net {
namespace {

const config::EnvLookup kNoEnv = [](std::string_view) { return std::optional<std::string>(); };

std::string numbered_lines(int first, int last, const std::string& end = "\n") {
  std::string text;
  for (int i = first; i <= last; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

TEST(LogLines, TheLineRule) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_log_lines(""), Lines{});
  EXPECT_EQ(split_log_lines("a"), Lines{"a"});
  EXPECT_EQ(split_log_lines("a\n"), Lines{"a"});
  EXPECT_EQ(split_log_lines("a\r\nb\r\n"), (Lines{"a", "b"}));
  // A carriage return ends a line just when a newline follows; alone it stays in the text.
  EXPECT_EQ(split_log_lines("a\rb"), Lines{"a\rb"});
  // Empty lines are kept, but a final newline does not add one.
  EXPECT_EQ(split_log_lines("\n\nc"), (Lines{"", "", "c"}));
}

TEST(RecentLogs, ChoosesTheLastLogNameAndKeepsTheLast150Lines) {
  test::TempDir dir("kestry-logs");
  test::write_file_text(dir.path() / "B.log", "from B\n");
  test::write_file_text(dir.path() / "trace.LOG", "from trace\n");
  test::write_file_text(dir.path() / "zz.txt", "from zz\n");
  test::write_file_text(dir.path() / ".log", "hidden\n");
  test::write_file_text(dir.path() / "app.log", numbered_lines(1, 400, "\r\n"));
  EXPECT_EQ(collect_recent_logs(dir.path(), kNoEnv), numbered_lines(251, 400).substr(
                                                         0, numbered_lines(251, 400).size() - 1));
  std::filesystem::remove(dir.path() / "app.log");
  // With app.log gone B.log is next: capitals sort before small letters in byte order, which is
  // why it lost before.
  EXPECT_EQ(collect_recent_logs(dir.path(), kNoEnv), "from B");
}

TEST(RecentLogs, FallsBackWhenThereIsNothingToRead) {
  test::TempDir dir("kestry-logs");
  EXPECT_EQ(collect_recent_logs(std::nullopt, kNoEnv), kNoLogsText);
  EXPECT_EQ(collect_recent_logs(dir.path() / "absent", kNoEnv), kNoLogsText);
  EXPECT_EQ(collect_recent_logs(dir.path(), kNoEnv), kNoLogsText);
  test::write_file_text(dir.path() / "a.log", "");
  EXPECT_EQ(collect_recent_logs(dir.path(), kNoEnv), kNoLogsText);
  // b.log sorts after a.log, so it is the one read. The byte FF cannot occur in UTF-8, and one
  // such byte rejects the whole text rather than being replaced.
  test::write_file_text(dir.path() / "b.log", "bad \xFF byte\n");
  EXPECT_EQ(collect_recent_logs(dir.path(), kNoEnv), kNoLogsText);
}

TEST(RecentLogs, ReadsOnlyTheTailOfAHugeFile) {
  test::TempDir dir("kestry-logs");
  // 5 MiB of one line, then a multi-byte character across the 4 MiB cut, then the real tail.
  std::string text(5u << 20, 'x');
  text += "\n";
  text += numbered_lines(1, 3);
  // The text is 5 MiB + 22 bytes, so the last 4 MiB start at 1 MiB + 22, inside the long line. The
  // replacement keeps the size, so this offset stays right.
  const std::size_t cut = text.size() - (4u << 20);
  text.replace(cut - 1, 2, "\u00E9");  // the cut falls inside its two bytes
  test::write_file_text(dir.path() / "app.log", text);
  // The cut line is dropped with its broken character. Reading the whole file would have returned
  // the long line as well.
  EXPECT_EQ(collect_recent_logs(dir.path(), kNoEnv), "line 1\nline 2\nline 3");
}

TEST(ErrorFingerprint, FirstErrorLineOrNominal) {
  // The search ignores case and takes the first match, trimmed before hashing, so indentation does
  // not change the fingerprint.
  EXPECT_EQ(error_fingerprint("ok\n  Fatal ERROR: disk full  \n[error] later", "0.3.8", "linux"),
            sha256_hex("Fatal ERROR: disk full"));
  EXPECT_EQ(error_fingerprint("a\nSQLite Error 5\n", "0.3.8", "linux"),
            sha256_hex("SQLite Error 5"));
  // Without an error line, version and system are hashed, so such logs share one fingerprint per
  // version and system.
  EXPECT_EQ(error_fingerprint("all fine", "0.3.8", "linux"), sha256_hex("0.3.8:linux:nominal"));
}

}  // namespace
}  // namespace kestry::net
