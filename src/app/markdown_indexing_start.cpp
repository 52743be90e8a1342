/*
 * Reads the configured workspace path and, unless it is missing or empty, posts the indexing pass
 * to the blocking pool with its own copy of the path.
 */
#include "app/markdown_indexing_start.h"

#include <asio/post.hpp>

#include "config/config_store.h"
#include "workspace/markdown_indexing.h"

namespace kestry::app {

void start_markdown_indexing(AppHandle& app) {
  const auto root = config::app_config_snapshot()->workspace_path;
  if (!root || root->empty()) return;
  asio::post(app.runtime.blocking_pool(), [root = *root, &shell = app.platform.shell] {
    workspace::run_markdown_indexing_pass(root, shell);
  });
}

}  // namespace kestry::app
