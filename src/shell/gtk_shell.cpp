/*
 * Gathers events from any thread and passes them on in batches on the main thread, finds the main
 * window by its label and ends the process.
 */
#include "shell/gtk_shell.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "app/main_window.h"
#include "shell/main_thread.h"

namespace kestry::shell {

void GtkShell::emit(std::string_view event, const Json& payload) {
  bool first;
  {
    std::lock_guard lock(mutex_);
    first = pending_.empty();
    pending_.emplace_back(std::string(event), dump_json(payload));
  }
  // One drain per batch: a drain already queued takes this event along, in order.
  if (first) post_to_main([this] { drain(); });
}

void GtkShell::drain() {
  std::deque<std::pair<std::string, std::string>> batch;
  {
    std::lock_guard lock(mutex_);
    // The swap keeps the lock short. Delivery runs without it, so `deliver_` may emit again: that
    // event finds the queue empty and posts another drain.
    batch.swap(pending_);
  }
  for (auto& [event, payload] : batch) {
    if (deliver_) deliver_(event, payload);
  }
}

std::shared_ptr<platform::Window> GtkShell::window(std::string_view label) {
  bool present = call_on_main([this] { return main_window_ && !main_window_->destroyed(); });
  if (present && main_window_->label() == label) return main_window_;
  return nullptr;
}

std::vector<std::shared_ptr<platform::Window>> GtkShell::windows() {
  if (auto main = window(app::kMainWindowLabel)) return {main};
  return {};
}

void GtkShell::exit(int code) {
  // `_exit` runs no destructors or exit handlers and flushes no buffers, so pending output must go
  // out first.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::_exit(code);
}

}  // namespace kestry::shell
