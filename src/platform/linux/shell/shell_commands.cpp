/*
 * Answers the front end's commands by name, passing each to its function in app and handing the
 * result to the responder. Commands run on the calling thread, except for closing the splash
 * screen, which gets a thread of its own.
 */
#include "platform/linux/shell/shell_commands.h"

#include <iostream>
#include <thread>

#include "app/app_cache.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "app/system_theme.h"

namespace kestry::platform::linux::shell {
namespace {

// The caller picks the type test as a member pointer, such as &Json::is_string. Args that are no
// object, a missing key and a value of the wrong type all end in the same error.
Result<Json> arg_of(const Json& args, const std::string& command, const char* key,
                    bool (Json::*is)() const) {
  if (args.is_object()) {
    auto it = args.find(key);
    if (it != args.end() && ((*it).*is)()) return *it;
  }
  return fail("invalid args `" + std::string(key) + "` for command `" + command + "`");
}

}  // namespace

// The handler keeps a reference to the context, and so does the detached splash screen thread, so
// the context must outlive both.
CommandHandler shell_commands(ShellCommandContext& c) {
  return [&c](std::string name, Json args, Responder respond) -> bool {
    if (name == "close_splashscreen") {
      // Asynchronous: its window calls are carried out on the main thread meanwhile.
      std::thread([&c, respond] { respond(app::close_splashscreen(c.shell, std::cout)); }).detach();
    } else if (name == "close_app") {
      respond(app::close_app(c.shutdown));
    } else if (name == "get_system_theme") {
      respond(app::get_system_theme(c.theme));
    } else if (name == "set_window_title") {
      auto title = arg_of(args, name, "title", &Json::is_string);
      respond(title ? app::set_window_title(c.shell, title->get<std::string>())
                    : Result<Json>(title.error()));
    } else if (name == "set_efficiency_mode") {
      auto enabled = arg_of(args, name, "enabled", &Json::is_boolean);
      respond(enabled ? app::set_efficiency_mode(c.efficiency, enabled->get<bool>())
                      : Result<Json>(enabled.error()));
    } else if (name == "get_efficiency_mode") {
      respond(app::get_efficiency_mode(c.efficiency));
    } else if (name == "clear_app_cache") {
      respond(app::clear_app_cache(c.web_data));
    } else if (name == "get_app_version") {
      respond(Json(c.version));
    } else {
      // For an unknown name the responder has not been called, so the answer is left to the
      // caller.
      return false;
    }
    return true;
  };
}

}  // namespace kestry::platform::linux::shell
