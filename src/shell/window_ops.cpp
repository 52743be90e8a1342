/*
 * Looks up a requested operation by name in a fixed table and runs its handler, so a name outside
 * the table reaches neither the window nor the opener nor the notifier. The handlers share one
 * signature: they take the context, the operation's name and its JSON arguments, and answer with a
 * JSON value or an error. Those that need a text argument check it before they act, and those that
 * only act answer null.
 */
#include "shell/window_ops.h"

#include <string_view>
#include <unordered_map>

namespace kestry::shell {
namespace {

using Op = Result<Json> (*)(WindowOpsContext&, const std::string& op, const Json& args);

// Arguments that are no object, an absent key and a value of another type all give the same error:
// `startResizing` with edge 3 answers "invalid args `edge` for command `startResizing`: expected a
// text". An empty text passes.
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

// Runs `action` on the window and answers null.
template <void (GtkMainWindow::*action)()>
Result<Json> window_action(WindowOpsContext& c, const std::string&, const Json&) {
  ((*c.window).*action)();
  return Json(nullptr);
}

// Runs `with` on one text argument `key`.
template <class F>
Result<Json> with_text(const std::string& op, const Json& args, const char* key, F with) {
  auto value = text_arg(op, args, key);
  // `with` runs only once the argument is known to be a text, so a malformed request has no
  // effect.
  if (!value) return value.error();
  return with(*value);
}

// The access list: exactly these operations, nothing else.
const std::unordered_map<std::string_view, Op>& operations() {
  // Built at the first call and kept for the process. The keys are views, so each must point at
  // text that lives as long as the table, as string literals do.
  static const std::unordered_map<std::string_view, Op> table = {
      {"minimize", window_action<&GtkMainWindow::minimize>},
      {"toggleMaximize", window_action<&GtkMainWindow::toggle_maximize>},
      {"show", window_action<&GtkMainWindow::show>},
      {"hide", window_action<&GtkMainWindow::hide>},
      {"close", window_action<&GtkMainWindow::close>},
      {"destroy", window_action<&GtkMainWindow::destroy>},
      {"startDragging", [](WindowOpsContext& c, const std::string&,
                           const Json&) { return done(c.drag.start_move()); }},
      {"startResizing",
       [](WindowOpsContext& c, const std::string& op, const Json& args) {
         return with_text(op, args, "edge",
                          [&](const std::string& edge) { return done(c.drag.start_resize(edge)); });
       }},
      {"setTitle",
       [](WindowOpsContext& c, const std::string& op, const Json& args) {
         return with_text(op, args, "title", [&](const std::string& title) {
           return done(c.window->set_title(title));
         });
       }},
      {"isMaximized",
       [](WindowOpsContext& c, const std::string&, const Json&) -> Result<Json> {
         return Json(c.window->is_maximized());
       }},
      {"isFocused",
       [](WindowOpsContext& c, const std::string&, const Json&) -> Result<Json> {
         return Json(c.window->is_focused());
       }},
      {"openUrl",
       [](WindowOpsContext& c, const std::string& op, const Json& args) {
         return with_text(op, args, "url",
                          [&](const std::string& url) { return done(c.opener.open_url(url)); });
       }},
      {"revealItem",
       [](WindowOpsContext& c, const std::string& op, const Json& args) {
         return with_text(op, args, "path", [&](const std::string& path) {
           return done(c.opener.reveal_item(path));
         });
       }},
      {"notify",
       [](WindowOpsContext& c, const std::string& op, const Json& args) {
         return with_text(op, args, "title", [&](const std::string& title) -> Result<Json> {
           std::string body;
           // The body is optional: when missing or not a text it stays empty and the notification
           // still goes out. `args` is known to be an object here, since the title was found in
           // it.
           if (args.contains("body") && args["body"].is_string()) body = args["body"];
           // Calling an empty std::function would throw, so an unset notifier is passed over and
           // the page still gets null.
           if (c.notify) c.notify(title, body);
           return Json(nullptr);
         });
       }},
      {"appVersion",
       [](WindowOpsContext& c, const std::string&, const Json&) -> Result<Json> {
         return Json(c.version);
       }},
  };
  return table;
}

}  // namespace

// The match is exact, case included: "minimize" runs, "Minimize" is refused.
Result<Json> run_window_op(WindowOpsContext& context, const std::string& op, const Json& args) {
  auto it = operations().find(op);
  if (it == operations().end()) return fail("Command " + op + " not allowed by ACL");
  return it->second(context, op, args);
}

}  // namespace kestry::shell
