/*
 * Finds a command by name and routes it by its mode: asynchronous ones become coroutines on the
 * runtime, the others are posted to the main loop, queued and run one after another. Both paths
 * wrap the responder so that the first answer wins and is delivered by a further post to the main
 * loop. For queued commands that delivery also clears the running flag and starts the next, so the
 * queue moves on only after a reply.
 */
#include "app/dispatcher.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

namespace kestry::app {
namespace {

Error body_failed(const std::string& name, const char* what) {
  return fail("Command " + name + " failed: " + what);
}

// A Reply that answers once, on the main loop, and then runs `after` there.
Reply once_on_main_loop(platform::MainLoop& loop, Responder respond,
                        std::function<void()> after) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [&loop, answered, respond = std::move(respond),
          after = std::move(after)](Result<Json> answer) {
    // The exchange returns the old value, so of two racing replies one sees false; an exception
    // thrown after a reply is dropped here too.
    if (answered->exchange(true)) return;
    loop.post([respond, after, answer = std::move(answer)]() mutable {
      respond(std::move(answer));
      if (after) after();
    });
  };
}

// The request is taken by value so that it lives in the coroutine frame across the suspension; app
// and command are references and must outlive the task.
asio::awaitable<void> run_task(AppHandle& app, const Command& command, CommandRequest request) {
  Reply reply = once_on_main_loop(app.platform.main_loop, std::move(request.respond), nullptr);
  std::optional<Result<Json>> answer;
  try {
    answer.emplace(co_await command.run_async(app, std::move(request.args)));
  } catch (const std::exception& e) {
    answer.emplace(body_failed(command.signature.name, e.what()));
  } catch (...) {
    answer.emplace(body_failed(command.signature.name, "unknown exception"));
  }
  reply(std::move(*answer));
}

}  // namespace

bool Dispatcher::invoke_handler(CommandRequest&& request) {
  const Command* command = table_.find(request.name);
  // Decided before anything is moved out, so on false the caller still holds a usable responder.
  if (command == nullptr) return false;
  if (command->signature.mode == RunMode::async) {
    asio::co_spawn(app_.runtime.io(), run_task(app_, *command, std::move(request)),
                   asio::detached);
    return true;
  }
  app_.platform.main_loop.post(
      [this, command, request = std::move(request)]() mutable {
        queue_.push_back(Queued{command, std::move(request)});
        run_next();
      });
  return true;
}

void Dispatcher::run_next() {
  if (running_ || queue_.empty()) return;
  running_ = true;
  Queued next = std::move(queue_.front());
  queue_.pop_front();
  Reply reply = once_on_main_loop(app_.platform.main_loop, std::move(next.request.respond),
                                  [this] {
                                    running_ = false;
                                    run_next();
                                  });
  try {
    next.command->run_sync(app_, next.request.args, reply);
  } catch (const std::exception& e) {
    reply(body_failed(next.command->signature.name, e.what()));
  } catch (...) {
    reply(body_failed(next.command->signature.name, "unknown exception"));
  }
}

}  // namespace kestry::app
