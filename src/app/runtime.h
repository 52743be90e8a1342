// The asynchronous runtime: an Asio `io_context` run by two threads for asynchronous commands
// and background tasks, and a pool of threads for blocking work (key derivation, hashing,
// scans, imports), which never runs on the io threads.
//
//   asio::awaitable<Result<Json>> body(AppHandle& app) {
//     auto digest = co_await app.runtime.blocking([] { return hash_everything(); });
//     co_return ...;
//   }
//
// Thread-safety: every member may be used from any thread. The destructor stops the io
// threads and waits for the pool's running jobs; it must not run on one of those threads.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

#include <cstddef>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestry::app {

class Runtime {
 public:
  static constexpr std::size_t kIoThreads = 2;
  static constexpr std::size_t kBlockingThreads = 4;

  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::io_context& io() { return io_; }
  asio::thread_pool& blocking_pool() { return pool_; }

  // Runs `fn` on the blocking pool and resumes the awaiting coroutine on its own executor with
  // fn's result. `fn` returns a value (use `Status` for "nothing or an error").
  template <class F>
  asio::awaitable<std::invoke_result_t<F&>> blocking(F fn);

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> io_threads_;
  asio::thread_pool pool_;
};

template <class F>
asio::awaitable<std::invoke_result_t<F&>> Runtime::blocking(F fn) {
  using R = std::invoke_result_t<F&>;
  static_assert(!std::is_void_v<R>, "blocking work returns a value; use Status");
  auto home = co_await asio::this_coro::executor;
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(R)>(
      [this, home](auto handler, F work) {
        asio::post(pool_, [home, work = std::move(work), handler = std::move(handler)]() mutable {
          R result = work();
          asio::post(home, [handler = std::move(handler), result = std::move(result)]() mutable {
            std::move(handler)(std::move(result));
          });
        });
      },
      asio::use_awaitable, std::move(fn));
}

}  // namespace kestry::app
