// The table of commands: every name the front end may call, with its arguments, whether it
// runs on the main thread or as a task, what it answers, and the body behind it.
//
// Each subsystem fills the table in its own registration function (commands/registration.h),
// called by the application builder; there are no self-registering globals.
//
//   table.sync("install_module", arguments(arg::text("moduleId")), "JSON value",
//              [](AppHandle& app, std::string module_id) -> Result<Json> { ... });
//   table.async("unlock_with_password", arguments(arg::text("password")), "SecurityStatus",
//               [](AppHandle& app, std::string password) -> asio::awaitable<Result<Json>> {...});
//
// A synchronous body answers at once; one that must wait for the user (a modal dialog) is
// registered with `sync_deferred` and answers through its `Reply`, later but exactly once, and
// the commands behind it wait until it has. Asynchronous bodies are coroutines on the runtime
// and may move blocking work to its pool (`app.runtime.blocking`).
//
// Thread-safety: filled once while the application is built, read-only afterwards.
#pragma once

#include <asio/awaitable.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/command_args.h"
#include "common/json.h"
#include "common/result.h"

namespace kestry::app {

struct AppHandle;

enum class RunMode { sync, async };

struct CommandSpec {
  std::string name;
  RunMode mode = RunMode::sync;
  std::vector<ArgSpec> args;
  std::string result;  // what the body answers: "boolean", "AppConfig", "text or null", ...
};

// The one answer of a command; calling it a second time does nothing.
using Reply = std::function<void(Result<Json>)>;

struct Command {
  CommandSpec signature;
  // Decodes the arguments and runs the body on the main thread; answers through `reply`.
  std::function<void(AppHandle&, const Json& args, Reply reply)> run_sync;
  // Decodes the arguments and runs the body, as a task on the runtime.
  std::function<asio::awaitable<Result<Json>>(AppHandle&, Json args)> run_async;
};

template <class... Specs>
std::tuple<Specs...> arguments(Specs... specs) {
  return {std::move(specs)...};
}

namespace detail {

// Decodes every argument in order; the first error ends the decoding.
template <class... Specs>
Result<std::tuple<typename Specs::type...>> decode_all(const std::tuple<Specs...>& specs,
                                                       const Json& args,
                                                       std::string_view command) {
  std::tuple<std::optional<typename Specs::type>...> slots;
  std::optional<Error> error;
  auto decode_one = [&](const auto& signature, auto& slot) {
    if (error) return;
    auto value = signature.decode(args, command);
    if (value) {
      slot = std::move(*value);
    } else {
      error = value.error();
    }
  };
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (decode_one(std::get<I>(specs), std::get<I>(slots)), ...);
  }(std::index_sequence_for<Specs...>{});
  if (error) return *error;
  return std::apply(
      [](auto&... slot) { return std::tuple<typename Specs::type...>(std::move(*slot)...); },
      slots);
}

template <class... Specs>
std::vector<ArgSpec> arg_specs(const std::tuple<Specs...>& specs) {
  return std::apply([](const auto&... s) { return std::vector<ArgSpec>{s.signature()...}; }, specs);
}

template <class Body, class... Specs>
asio::awaitable<Result<Json>> run_async_body(AppHandle& app, std::string name,
                                             std::tuple<Specs...> specs, Body body, Json args) {
  auto decoded = decode_all(specs, args, name);
  if (!decoded) co_return decoded.error();
  co_return co_await std::apply(
      [&](auto&... values) { return body(app, std::move(values)...); }, *decoded);
}

}  // namespace detail

class CommandTable {
 public:
  // Body: Result<Json>(AppHandle&, Specs::type...)
  template <class... Specs, class Body>
  void sync(std::string name, std::tuple<Specs...> specs, std::string result, Body body) {
    Command command{{name, RunMode::sync, detail::arg_specs(specs), std::move(result)}, {}, {}};
    command.run_sync = [name, specs = std::move(specs), body = std::move(body)](
                           AppHandle& app, const Json& args, Reply reply) {
      auto decoded = detail::decode_all(specs, args, name);
      if (!decoded) return reply(decoded.error());
      reply(std::apply([&](auto&... values) -> Result<Json> {
        return body(app, std::move(values)...);
      }, *decoded));
    };
    add(std::move(command));
  }

  // Body: void(AppHandle&, Reply, Specs::type...); the body calls the Reply once, on any
  // thread, possibly after it has returned.
  template <class... Specs, class Body>
  void sync_deferred(std::string name, std::tuple<Specs...> specs, std::string result,
                     Body body) {
    Command command{{name, RunMode::sync, detail::arg_specs(specs), std::move(result)}, {}, {}};
    command.run_sync = [name, specs = std::move(specs), body = std::move(body)](
                           AppHandle& app, const Json& args, Reply reply) {
      auto decoded = detail::decode_all(specs, args, name);
      if (!decoded) return reply(decoded.error());
      std::apply([&](auto&... values) { body(app, reply, std::move(values)...); }, *decoded);
    };
    add(std::move(command));
  }

  // Body: asio::awaitable<Result<Json>>(AppHandle&, Specs::type...)
  template <class... Specs, class Body>
  void async(std::string name, std::tuple<Specs...> specs, std::string result, Body body) {
    Command command{{name, RunMode::async, detail::arg_specs(specs), std::move(result)}, {}, {}};
    command.run_async = [name, specs = std::move(specs), body = std::move(body)](
                            AppHandle& app, Json args) {
      return detail::run_async_body(app, name, specs, body, std::move(args));
    };
    add(std::move(command));
  }

  // The command with exactly this name (byte for byte), or null.
  const Command* find(std::string_view name) const;
  // Every command, in the order of registration.
  std::vector<const CommandSpec*> specs() const;
  std::size_t size() const { return commands_.size(); }

 private:
  // A name registered twice is a programming error and stops the program.
  void add(Command command);

  std::vector<std::unique_ptr<Command>> commands_;
  std::unordered_map<std::string, const Command*> by_name_;
};

}  // namespace kestry::app
