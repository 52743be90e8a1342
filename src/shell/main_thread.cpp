#include "shell/main_thread.h"

#include <glib.h>

#include <memory>
#include <thread>

namespace kestry::shell {
namespace {

std::thread::id g_main_thread;

gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void mark_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

// The task is owned by the GLib source and freed with it (the GDestroyNotify), so a raw
// pointer crosses the C boundary only for that hand-over.
void post_to_main(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, owned.release(), delete_task);
}

void post_to_main_after(unsigned milliseconds, std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, run_task, owned.release(), delete_task);
}

}  // namespace kestry::shell
