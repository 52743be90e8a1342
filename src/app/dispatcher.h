// The dispatcher: the shell hands it every command call of the page; it finds the command by
// its exact name, decodes the arguments and runs the body, and answers through the call's
// responder.
//
//   CommandRequest request{"get_settings", Json::object(), [](Result<Json> answer) { ... }};
//   if (!dispatcher.invoke_handler(std::move(request)))
//     request.respond(fail("Command " + request.name + " not found"));
//
// Synchronous commands run on the main loop one at a time, in the order of the calls; a body
// waiting for a modal dialog holds the ones behind it. Asynchronous commands run as tasks on
// the runtime and answer in the order in which they finish. Every answer is given on the main
// loop, after every event emitted before the body answered. Each request is answered exactly
// once, except `close_app`, which ends the process instead.
//
// Thread-safety: `invoke_handler` may be called from any thread (the shell calls it on the main
// thread). The queue of synchronous commands is only touched on the main loop.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "app/app_handle.h"
#include "app/command_table.h"
#include "common/json.h"
#include "common/result.h"

namespace kestry::app {

// Receives the one answer of a call: the body's JSON result, or an error text.
using Responder = std::function<void(Result<Json>)>;

struct CommandRequest {
  std::string name;
  Json args;  // an object by camelCase key; a binary value stands for a raw byte body
  Responder respond;
};

class Dispatcher {
 public:
  Dispatcher(AppHandle& app, const CommandTable& table) : app_(app), table_(table) {}
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // True when `request.name` is a command: the request is taken over and answered (now or
  // later). False for any other name: the request is not moved from, and the shell answers it
  // with "Command <name> not found".
  bool invoke_handler(CommandRequest&& request);

 private:
  struct Queued {
    const Command* command;
    CommandRequest request;
  };

  // Runs the first queued synchronous command when none is running. Main loop only.
  void run_next();

  AppHandle& app_;
  const CommandTable& table_;
  std::deque<Queued> queue_;
  bool running_ = false;
};

}  // namespace kestry::app
