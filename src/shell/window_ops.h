// The window operations the page may ask for, and nothing else: minimize, toggleMaximize,
// startDragging, startResizing {edge}, setTitle {title}, show, hide, close, destroy,
// isMaximized, isFocused, openUrl {url}, revealItem {path}, notify {title, body} and
// appVersion. Any other name is refused with "Command <name> not allowed by ACL".
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "platform/opener.h"
#include "shell/gtk_window.h"
#include "shell/pointer_drag.h"

namespace kestry::shell {

struct WindowOpsContext {
  std::shared_ptr<GtkMainWindow> window;
  PointerDrag& drag;
  platform::Opener& opener;
  std::string version;
  // Shows a desktop notification; failures (no notification daemon) are ignored.
  std::function<void(const std::string& title, const std::string& body)> notify;
};

Result<Json> run_window_op(WindowOpsContext& context, const std::string& op, const Json& args);

}  // namespace kestry::shell
