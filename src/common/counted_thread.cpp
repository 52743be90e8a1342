#include "common/counted_thread.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace kestry {
namespace {

struct ThreadCount {
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t running = 0;

  void add() {
    std::lock_guard lock(mutex);
    ++running;
  }
  void remove() {
    {
      std::lock_guard lock(mutex);
      --running;
    }
    idle.notify_all();
  }
};

ThreadCount& thread_count() {
  // Never destroyed: a counted thread may end while static objects are being torn down.
  static ThreadCount* count = std::make_unique<ThreadCount>().release();
  return *count;
}

// Counts the thread from before it starts until its body is done, or gives the count back
// when the thread never started.
class CountedRun {
 public:
  explicit CountedRun(std::function<void()> body) : body_(std::move(body)) { thread_count().add(); }
  CountedRun(CountedRun&& other) noexcept : body_(std::move(other.body_)), owns_(other.owns_) {
    other.owns_ = false;
  }
  CountedRun(const CountedRun&) = delete;
  CountedRun& operator=(const CountedRun&) = delete;
  CountedRun& operator=(CountedRun&&) = delete;
  ~CountedRun() {
    body_ = nullptr;  // what the body holds goes before the thread counts as ended
    if (owns_) thread_count().remove();
  }

  void operator()() {
    try {
      body_();
    } catch (...) {
    }
  }

 private:
  std::function<void()> body_;
  bool owns_ = true;
};

}  // namespace

Status start_counted_thread(std::function<void()> body) {
  try {
    std::thread(CountedRun(std::move(body))).detach();
  } catch (const std::system_error& error) {
    return fail(std::string("Failed to start a thread: ") + error.what());
  }
  return {};
}

void wait_for_counted_threads() {
  ThreadCount& count = thread_count();
  std::unique_lock lock(count.mutex);
  count.idle.wait(lock, [&count] { return count.running == 0; });
}

}  // namespace kestry
