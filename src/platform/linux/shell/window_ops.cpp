/*
 * Carries out one window or desktop operation chosen by its name and answers with a JSON value or
 * an error. Operations that need a text fetch it first and return early if it is missing, so a bad
 * argument changes nothing. Those with no result of their own answer null, and a name that matches
 * no operation is refused.
 */
#include "platform/linux/shell/window_ops.h"


namespace kestry::platform::linux::shell {
namespace {

// Args that are no object give the same error as a missing key or a value that is not a text, so
// callers need not check the shape first.
Result<std::string> text_arg(const std::string& op, const Json& args, const char* key) {
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end() && it->is_string()) return it->get<std::string>();
  }
  return fail("invalid args `" + std::string(key) + "` for command `" + op + "`: expected a text");
}

Result<Json> done(const Status& status) {
  if (!status) return status.error();
  return Json(nullptr);
}

}  // namespace

Result<Json> run_window_op(WindowOpsContext& context, const std::string& op, const Json& args) {
  // The window pointer is dereferenced before the name is looked at, so it must be set even for
  // operations such as "appVersion" that do not use it.
  GtkMainWindow& window = *context.window;
  if (op == "minimize") {
    window.minimize();
    return Json(nullptr);
  }
  if (op == "toggleMaximize") {
    window.toggle_maximize();
    return Json(nullptr);
  }
  if (op == "startDragging") return done(context.drag.start_move());
  if (op == "startResizing") {
    auto edge = text_arg(op, args, "edge");
    if (!edge) return edge.error();
    return done(context.drag.start_resize(*edge));
  }
  if (op == "setTitle") {
    auto title = text_arg(op, args, "title");
    if (!title) return title.error();
    return done(window.set_title(*title));
  }
  if (op == "show") {
    window.show();
    return Json(nullptr);
  }
  if (op == "hide") {
    window.hide();
    return Json(nullptr);
  }
  if (op == "close") {
    window.close();
    return Json(nullptr);
  }
  if (op == "destroy") {
    window.destroy();
    return Json(nullptr);
  }
  if (op == "isMaximized") return Json(window.is_maximized());
  if (op == "isFocused") return Json(window.is_focused());
  if (op == "openUrl") {
    auto url = text_arg(op, args, "url");
    if (!url) return url.error();
    return done(context.opener.open_url(*url));
  }
  if (op == "revealItem") {
    auto path = text_arg(op, args, "path");
    if (!path) return path.error();
    return done(context.opener.reveal_item(*path));
  }
  if (op == "notify") {
    auto title = text_arg(op, args, "title");
    if (!title) return title.error();
    std::string body;
    // The title is required but the body is not: if it is missing or no text, the notification
    // goes out with an empty one.
    if (args.is_object() && args.contains("body") && args["body"].is_string()) body = args["body"];
    // Without a notify callback nothing is shown, and the operation still answers null.
    if (context.notify) context.notify(*title, body);
    return Json(nullptr);
  }
  if (op == "appVersion") return Json(context.version);
  return fail("Command " + op + " not allowed by ACL");
}

}  // namespace kestry::platform::linux::shell
