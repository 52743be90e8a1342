/*
 * Checks the application's one-time shut-down: windows are hidden, the token and running replies
 * are cancelled, the vault is told, the windows are destroyed and the shell exits with 0. The
 * recording shell throws ShellExited in place of ending the process, so a test can look at what
 * was done before the exit. A run that returns normally therefore means another run had already
 * begun.
 */
#include "app/shutdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ai/generation_job.h"
#include "support/throwing_exit.h"

namespace kestry::app {
namespace {

using platform::fake::RecordingShell;
using test::ShellExited;

class CountingVault : public VaultPersistence {
 public:
  std::atomic<int> shutdowns{0};
  std::atomic<int> destroys{0};
  void at_shutdown() override { ++shutdowns; }
  void at_window_destroyed() override { ++destroys; }
};

TEST(AppShutdown, HidesCancelsPersistsDestroysAndExitsZero) {
  RecordingShell shell({"main", "other"});
  test::throw_on_exit(shell);
  auto main = shell.fake_window("main");
  auto other = shell.fake_window("other");
  CountingVault vault;
  AppShutdown shutdown(shell, vault);
  auto token = std::make_shared<ShutdownToken>();
  shutdown.set_token(token);
  // The epoch is process-wide and other tests may have moved it, so only a change from this value
  // is checked.
  const std::uint64_t replies_before = ai::generation_abort_epoch();

  try {
    shutdown.run();
    FAIL() << "the shut-down returned";
  } catch (const ShellExited& exited) {
    EXPECT_EQ(exited.code, 0);
  }
  EXPECT_TRUE(token->cancelled());
  EXPECT_NE(ai::generation_abort_epoch(), replies_before) << "running replies are stopped";
  EXPECT_EQ(vault.shutdowns, 1);
  EXPECT_EQ(main->operations(), (std::vector<std::string>{"hide", "destroy"}));
  EXPECT_EQ(other->operations(), (std::vector<std::string>{"hide", "destroy"}));
  EXPECT_TRUE(shutdown.started());
}

TEST(AppShutdown, RunsOnceAndALaterCloseAppAnswersNull) {
  RecordingShell shell;
  std::atomic<int> exits{0};
  test::throw_on_exit(shell, &exits);
  NoVaultPersistence vault;
  AppShutdown shutdown(shell, vault);
  EXPECT_THROW(shutdown.run(), ShellExited);
  shutdown.run();  // returns: already under way
  // The earlier run has claimed the shut-down, so this call returns null and the exit count stays
  // at 1.
  auto answer = close_app(shutdown);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->is_null());
  EXPECT_EQ(exits, 1);
}

TEST(AppShutdown, TwoCallersAtTheSameMomentShutDownOnce) {
  RecordingShell shell;
  test::throw_on_exit(shell);
  CountingVault vault;
  AppShutdown shutdown(shell, vault);
  std::atomic<int> exited{0};
  // The exception must be caught inside the thread, since one that leaves a thread function
  // terminates the program.
  auto call = [&] {
    try {
      shutdown.run();
    } catch (const ShellExited&) {
      ++exited;
    }
  };
  std::thread a(call), b(call);
  a.join();
  b.join();
  EXPECT_EQ(exited, 1);
  EXPECT_EQ(vault.shutdowns, 1);
}

TEST(AppShutdown, WithoutATokenItStillExits) {
  RecordingShell shell;
  test::throw_on_exit(shell);
  NoVaultPersistence vault;
  AppShutdown shutdown(shell, vault);
  EXPECT_THROW(close_app(shutdown), ShellExited);
}

TEST(ShutdownToken, WaitEndsAtCancel) {
  ShutdownToken token;
  EXPECT_FALSE(token.wait_for(std::chrono::milliseconds(1)));
  std::thread canceller([&] { token.cancel(); });
  // True means cancelled, false means the time ran out. This holds even if cancel comes before the
  // wait begins.
  EXPECT_TRUE(token.wait_for(std::chrono::seconds(30)));
  canceller.join();
  EXPECT_TRUE(token.cancelled());
}

}  // namespace
}  // namespace kestry::app
