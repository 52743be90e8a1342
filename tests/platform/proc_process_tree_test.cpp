/*
 * Checks how the parent pid is read from a /proc stat line and whether a snapshot of the real
 * process table leads to processes the test has just forked. The child reports its own child's pid
 * through a pipe, the snapshot is taken once that has arrived, and app::descendant_pids walks the
 * entries down from this process.
 */
#include "platform/linux/proc_process_tree.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/efficiency_mode.h"

namespace kestry::platform::linux {
namespace {

// The program name may itself hold spaces and parentheses. In "42 (a b) c) R 9" only the last ")"
// is a sound anchor: the state follows it, then the parent, 9.
TEST(ParentPidFromStat, CountsFieldsAfterTheLastParenthesis) {
  EXPECT_EQ(parent_pid_from_stat("42 (bash) S 7 42 42 0 -1"), 7);
  EXPECT_EQ(parent_pid_from_stat("42 (a b) c) R 9 1 1"), 9);
  // A parent of 0 is a valid answer and differs from nullopt, which means the line did not read.
  EXPECT_EQ(parent_pid_from_stat("42 ((x)) S 0 0"), 0);
  EXPECT_EQ(parent_pid_from_stat("42 (bash) S"), std::nullopt);
  EXPECT_EQ(parent_pid_from_stat("42 bash S 7"), std::nullopt);
  EXPECT_EQ(parent_pid_from_stat("42 (bash) S x7"), std::nullopt);
}

// A child that forks a grandchild of its own, then both wait until killed.
pid_t spawn_child_with_grandchild(int report_fd) {
  pid_t child = ::fork();
  if (child == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      for (;;) ::pause();
    }
    // Only the child learns this pid from its fork, so it has to send it to the test.
    ssize_t ignored = ::write(report_fd, &grandchild, sizeof grandchild);
    (void)ignored;
    for (;;) ::pause();
  }
  return child;
}

TEST(ProcProcessTree, TheWalkFindsSpawnedChildrenAndGrandchildren) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  pid_t child = spawn_child_with_grandchild(pipe_fds[1]);
  ASSERT_GT(child, 0);
  pid_t grandchild = 0;
  // Blocks until the pid arrives, so both processes exist before the snapshot is taken.
  ASSERT_EQ(::read(pipe_fds[0], &grandchild, sizeof grandchild),
            static_cast<ssize_t>(sizeof grandchild));
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);

  ProcProcessTree tree;
  auto entries = tree.snapshot();
  ASSERT_TRUE(entries.has_value());
  auto found = app::descendant_pids(tree.own_pid(), *entries);
  EXPECT_NE(std::find(found.begin(), found.end(), child), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), grandchild), found.end());
  // A parent must come before its own children in the result.
  EXPECT_LT(std::find(found.begin(), found.end(), child),
            std::find(found.begin(), found.end(), grandchild));

  ::kill(grandchild, SIGKILL);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST(ProcProcessTree, AMissingProcFolderGivesNoSnapshot) {
  ProcProcessTree tree("/nonexistent-proc-root");
  EXPECT_FALSE(tree.snapshot().has_value());
}

}  // namespace
}  // namespace kestry::platform::linux
