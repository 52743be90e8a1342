#include "app/shutdown.h"

#include "ai/generation_job.h"
#include "db/page_indexer.h"
#include "db/wal_keeper.h"

namespace kestry::app {

AppShutdown::AppShutdown(platform::Shell& shell, VaultPersistence& vault)
    : shell_(shell), vault_(vault) {}

void AppShutdown::set_token(std::shared_ptr<ShutdownToken> token) {
  std::lock_guard lock(token_mutex_);
  token_ = std::move(token);
}

void AppShutdown::run() {
  if (started_.exchange(true)) return;
  for (auto& window : shell_.windows()) window->hide();
  std::shared_ptr<ShutdownToken> token;
  {
    std::lock_guard lock(token_mutex_);
    token = token_;
  }
  if (token) token->cancel();
  // Running replies end at their next slice instead of streaming into closed windows.
  ai::raise_generation_abort();
  // Pages left to index stay recorded for the next start; the vault's last image keeps that.
  db::stop_page_indexer();
  vault_.at_shutdown();
  // The process ends with `_exit`: fold the write-ahead log back while it still can.
  db::release_wal_keeper();
  for (auto& window : shell_.windows()) window->destroy();
  shell_.exit(0);
}

Result<Json> close_app(AppShutdown& shutdown) {
  shutdown.run();
  return Json(nullptr);
}

}  // namespace kestry::app
