/*
 * Covers three parts of start-up: the application id derived from the data folder, the fixed
 * window options and empty file table of the context, and the helper that runs a job on a thread
 * with a chosen stack size.
 */
#include "app/app_context.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <regex>

#include "platform/stack_thread.h"

namespace kestry::app {
namespace {

// Paths are normalised before the id is formed, so a trailing slash or a ".." step gives the same
// id. The "i" before the 16 hex digits matters because an element of a bus name may not begin with
// a digit.
TEST(ApplicationId, OnePerDataFolderAndValidForTheSessionBus) {
  auto a = application_id_for("/tmp/one");
  EXPECT_EQ(a, application_id_for("/tmp/one/"));
  EXPECT_EQ(a, application_id_for("/tmp/x/../one"));
  EXPECT_NE(a, application_id_for("/tmp/two"));
  EXPECT_TRUE(std::regex_match(a, std::regex(R"(com\.kestry\.desktop\.i[0-9a-f]{16})"))) << a;
}

TEST(AppContext, MainWindowOptionsAndTheFileTable) {
  auto context = generate_app_context({});
  EXPECT_EQ(context.version, "0.3.8");
  EXPECT_EQ(context.main_window.label, "main");
  EXPECT_EQ(context.main_window.width, 1360);
  EXPECT_EQ(context.main_window.height, 880);
  EXPECT_EQ(context.main_window.min_width, 300);
  EXPECT_EQ(context.main_window.min_height, 640);
  EXPECT_FALSE(context.main_window.visible);
  EXPECT_FALSE(context.main_window.decorations);
  EXPECT_TRUE(context.main_window.maximized);
  ASSERT_TRUE(context.files);
  EXPECT_EQ(context.files->size(), 0u);
}

TEST(StackThread, RunsTheJobOnAThreadWithTheRequestedStack) {
  size_t stack = 0;
  bool other_thread = false;
  pthread_t caller = pthread_self();
  // The job writes to locals by reference, so the call must not return before the job has ended.
  auto status = platform::run_on_thread_with_stack(8 * 1024 * 1024, "context", [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    other_thread = !pthread_equal(caller, pthread_self());
  });
  ASSERT_TRUE(status);
  EXPECT_TRUE(other_thread);
  // At least, not exactly: the system may round a stack size up.
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

// One byte is below the minimum the thread library accepts, so the call fails instead of falling
// back to a default stack.
TEST(StackThread, AnImpossibleStackIsRefusedWithTheSystemsReason) {
  auto status = platform::run_on_thread_with_stack(1, "context", [] {});
  ASSERT_FALSE(status);
  EXPECT_FALSE(status.message().empty());
}

}  // namespace
}  // namespace kestry::app
