/*
 * Starts the io threads and ends them before joining the blocking pool.
 */
#include "app/runtime.h"

namespace kestry::app {

// The work guard keeps `run()` from returning while nothing is queued.
Runtime::Runtime() : work_(asio::make_work_guard(io_)), pool_(kBlockingThreads) {
  for (std::size_t i = 0; i < kIoThreads; ++i) {
    io_threads_.emplace_back([this] { io_.run(); });
  }
}

Runtime::~Runtime() {
  work_.reset();
  // Makes `run()` return even with timers or handlers pending, so the joins can finish.
  io_.stop();
  for (auto& t : io_threads_) t.join();
  pool_.join();
}

}  // namespace kestry::app
