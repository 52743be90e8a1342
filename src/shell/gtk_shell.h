// The desktop shell over GTK: the main window, events to the page, the end of the process.
//
// Events may be emitted from any thread: they enter one queue in the order of the calls and
// are handed to the page on the main thread in that order.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/shell.h"
#include "shell/gtk_window.h"

namespace kestry::shell {

class GtkShell : public platform::Shell {
 public:
  // Hands one event (name, payload as JSON text) to the page; main thread.
  using Deliver = std::function<void(const std::string& event, const std::string& payload_json)>;

  void set_main_window(std::shared_ptr<GtkMainWindow> window) { main_window_ = std::move(window); }
  void set_deliver(Deliver deliver) { deliver_ = std::move(deliver); }
  const std::shared_ptr<GtkMainWindow>& main_window() const { return main_window_; }

  void emit(std::string_view event, const Json& payload) override;
  std::shared_ptr<platform::Window> window(std::string_view label) override;
  std::vector<std::shared_ptr<platform::Window>> windows() override;
  [[noreturn]] void exit(int code) override;

 private:
  void drain();

  std::shared_ptr<GtkMainWindow> main_window_;
  Deliver deliver_;
  std::mutex mutex_;
  std::deque<std::pair<std::string, std::string>> pending_;
};

}  // namespace kestry::shell
