// Appends from a child process that is killed at a random moment, over and over, with now and
// then a frame cut short left at the end as a crash in the middle of a write leaves it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "sync/oplog_appender.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"
#include "sync_test_support.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;

constexpr int kTrials = 200;

// Appends entries from `first_seq` on, telling the parent each seq once its append returned.
[[noreturn]] void append_until_killed(const fs::path& root, std::uint64_t first_seq, int ack) {
  for (std::uint64_t seq = first_seq;; ++seq) {
    if (!append_oplog_entry(root.string(), test::task_entry(seq))) _exit(2);
    if (::write(ack, &seq, sizeof seq) != sizeof seq) _exit(3);
  }
}

TEST(OplogCrash, KilledAppendsLoseNothingAcknowledged) {
  kestry::test::TempDir dir;
  const fs::path root = dir.path() / "ws";
  fs::create_directories(root / ".kestry");
  const fs::path file = current_oplog_file(oplog_directory(root), "dev_0123456789ab");
  std::mt19937 random(12345);
  std::set<std::uint64_t> acknowledged;
  std::set<std::uint64_t> logged;
  std::uint64_t previous = 0;
  const fs::path folder = oplog_directory(root);
  fs::create_directories(folder);  // a child killed at once may not have made it
  const std::string current_name = file.filename().string();
  std::map<std::string, std::size_t> checked{{current_name, 0}};
  std::vector<std::string> order{current_name};  // rotated files first, oldest first
  const std::size_t frame_size = encode_oplog_frame(test::task_entry(1), {})->size();

  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(trial);
    int ack[2];
    ASSERT_EQ(::pipe(ack), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ack[0]);
      append_until_killed(root, static_cast<std::uint64_t>(trial) * 1'000'000 + 1, ack[1]);
    }
    ::close(ack[1]);
    // On a loaded machine a child may not finish one append within the random wait: every other
    // trial waits for its first acknowledgement, so the run always has some to check.
    if (trial % 2 == 0) {
      std::uint64_t first = 0;
      if (::read(ack[0], &first, sizeof first) == sizeof first) acknowledged.insert(first);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 800));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    std::uint64_t seq = 0;
    while (::read(ack[0], &seq, sizeof seq) == sizeof seq) acknowledged.insert(seq);
    ::close(ack[0]);

    // Only the bytes after what earlier trials read change (a cut takes off a torn tail only),
    // so each trial decodes from there on. A file moved aside at 4 MiB was the current file.
    for (const auto& item : fs::directory_iterator(folder)) {
      const std::string name = item.path().filename().string();
      if (name != current_name && !checked.contains(name)) {
        checked[name] = checked[current_name];
        checked[current_name] = 0;
        order.insert(order.end() - 1, name);
      }
    }
    for (const std::string& name : order) {
      const std::string bytes = test::file_bytes(folder / name);
      const FrameDecode read =
          decode_oplog_frames(std::string_view(bytes).substr(checked[name]), {});
      for (const auto& entry : read.entries) {
        EXPECT_GT(entry.seq, previous);
        previous = entry.seq;
        logged.insert(entry.seq);
      }
      checked[name] += read.consumed;
      // Whatever follows the last whole frame is less than one frame, and only in the current
      // file.
      if (name == current_name) {
        EXPECT_LT(bytes.size() - checked[name], frame_size);
      } else {
        EXPECT_EQ(bytes.size(), checked[name]) << name;
      }
    }
    for (const std::uint64_t done : acknowledged) ASSERT_TRUE(logged.contains(done)) << done;

    // A write torn by a crash, on a file that ends after a whole frame (a writer cuts off an
    // earlier torn frame before it writes, so torn pieces never pile up).
    const std::string bytes = test::file_bytes(file);
    if (trial % 2 == 1 && bytes.size() == checked[current_name]) {
      const std::string next = *encode_oplog_frame(test::task_entry(1), {});
      test::write_bytes(file, bytes + next.substr(0, 1 + random() % (next.size() - 1)));
    }
  }
  // The next process's append cuts off the last short tail and continues the file.
  ASSERT_TRUE(append_oplog_entry(root.string(), test::task_entry(999'999'999)));
  const std::string bytes = test::file_bytes(file);
  const FrameDecode all = decode_oplog_frames(bytes, {});
  EXPECT_EQ(all.consumed, bytes.size());
  EXPECT_EQ(all.entries.back().seq, 999'999'999u);
  EXPECT_FALSE(acknowledged.empty());
}

}  // namespace
}  // namespace kestry::sync
