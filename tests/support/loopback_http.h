// A plain-HTTP server on 127.0.0.1 that receives what the program posts: it counts the requests,
// keeps the last body and content type, and answers through the test's handler.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kestry::test {

// The constructor sends POST and GET requests, whatever their path, through one shared route and
// returns once a background thread is serving, so a test can use url() straight away. Requests
// arrive on the server's threads, not the test's: the count is atomic, the last body and type are
// guarded by a mutex, and a handler that touches test data must synchronise it itself.
class LoopbackReceiver {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  explicit LoopbackReceiver(Handler handler) : handler_(std::move(handler)) {
    auto route = [this](const httplib::Request& request, httplib::Response& response) {
      ++hits_;
      {
        // Released before the handler runs, so a handler may call last_body() or last_type()
        // without deadlocking.
        std::lock_guard lock(mutex_);
        last_body_ = request.body;
        last_type_ = request.get_header_value("Content-Type");
      }
      handler_(request, response);
    };
    server_.Post(".*", route);
    server_.Get(".*", route);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) std::abort();
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackReceiver() {
    // Stopping comes first because it makes listen_after_bind() return; the join would otherwise
    // wait forever.
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path = "/api/feedback") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }
  int hits() const { return hits_; }
  std::string last_body() const {
    std::lock_guard lock(mutex_);
    return last_body_;
  }
  std::string last_type() const {
    std::lock_guard lock(mutex_);
    return last_type_;
  }

 private:
  Handler handler_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> hits_{0};
  mutable std::mutex mutex_;
  std::string last_body_;
  std::string last_type_;
};

}  // namespace kestry::test
