// The dispatcher's running rules: names by exact bytes, one answer per call, synchronous
// commands in arrival order (a modal body holds the ones behind it), tasks answering in the
// order they finish, and the answer after the events the body emitted.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/commands/registration.h"
#include "support/app_harness.h"
#include "support/dispatch_harness.h"

namespace kestry::app {
namespace {

using test::DispatchHarness;

// The order is forced by signals, not by timing: slow is held on a promise that the test fulfils
// only after it has seen the answer of fast.
TEST(Dispatcher, TasksAnswerInTheOrderTheyFinish) {
  // "slow" is called first and waits on the blocking pool until the test has seen "fast"
  // answer; the answers must come in completion order, not call order.
  auto release = std::make_shared<std::promise<void>>();
  // A shared_future can be copied into the command's lambda and again into the blocking task; a
  // plain future can only be moved.
  auto released = release->get_future().share();
  CommandTable t;
  t.async("slow", arguments(), "", [released](AppHandle& app) -> asio::awaitable<Result<Json>> {
    // Waiting on the blocking pool suspends this coroutine instead of blocking the thread that
    // runs it, so fast can run meanwhile.
    int waited = co_await app.runtime.blocking([released] {
      released.wait();
      return 1;
    });
    co_return Json(waited);
  });
  t.async("fast", arguments(arg::text("tag")), "",
          [](AppHandle&, std::string tag) -> asio::awaitable<Result<Json>> { co_return Json(tag); });
  DispatchHarness h(std::move(t));

  ASSERT_TRUE(h.send("slow"));
  ASSERT_TRUE(h.send("fast", Json{{"tag", "f"}}));
  ASSERT_TRUE(h.pump_until_answers(1));
  release->set_value();
  ASSERT_TRUE(h.pump_until_answers(2));
  EXPECT_EQ(h.answers(), (std::vector<std::string>{"fast: ok \"f\"", "slow: ok 1"}));
}

TEST(Dispatcher, SynchronousCommandsWaitForAModalBodyBeforeThem) {
  // Stands for an open dialog: the body stores its reply here and returns without answering. It is
  // declared before the harness, so it outlives the table whose lambda refers to it.
  Reply held;
  CommandTable t;
  t.sync_deferred("pick", arguments(), "",
                  [&held](AppHandle&, Reply reply) { held = std::move(reply); });
  t.sync("after", arguments(), "", [](AppHandle&) -> Result<Json> { return Json("after"); });
  DispatchHarness h(std::move(t));

  ASSERT_TRUE(h.send("pick"));
  ASSERT_TRUE(h.send("after"));
  // Runs what the loop already holds; if after did not queue behind pick, it would answer here.
  h.loop.run_pending();
  ASSERT_TRUE(held);
  EXPECT_TRUE(h.answers().empty()) << "a later command ran while the dialog was open";
  held(Json("/chosen"));
  ASSERT_TRUE(h.pump_until_answers(2));
  EXPECT_EQ(h.answers(), (std::vector<std::string>{"pick: ok \"/chosen\"", "after: ok \"after\""}));
}

// Covers a second reply, a throw from a synchronous body and a throw inside a task. The first
// reply wins, and an exception becomes an error answer with the command's name and the exception's
// text.
TEST(Dispatcher, EveryCallIsAnsweredExactlyOnce) {
  CommandTable t;
  t.sync_deferred("twice", arguments(), "", [](AppHandle&, Reply reply) {
    reply(Json(1));
    reply(Json(2));
  });
  t.sync("throws", arguments(), "", [](AppHandle&) -> Result<Json> {
    throw std::runtime_error("boom");
  });
  // The co_return that is never reached still makes the lambda a coroutine, so the exception is
  // thrown while the task runs and not by the call that creates it.
  t.async("throws_later", arguments(), "", [](AppHandle&) -> asio::awaitable<Result<Json>> {
    throw std::runtime_error("bang");
    co_return Json(nullptr);
  });
  DispatchHarness h(std::move(t));

  EXPECT_EQ(h.call("twice"), "ok 1");
  EXPECT_EQ(h.call("throws"), "error Command throws failed: boom");
  EXPECT_EQ(h.call("throws_later"), "error Command throws_later failed: bang");
  // Gives a late second answer the chance to arrive before the answers are counted.
  h.loop.run_pending();
  EXPECT_EQ(h.answers().size(), 3u);
}

TEST(Dispatcher, AnUnknownNameIsLeftToTheShellUntouched) {
  DispatchHarness h(build_command_table());
  bool answered = false;
  for (const char* name : {"nope", "Get_settings", "get_settings ", ""}) {
    CommandRequest request{name, Json::object(), [&](Result<Json>) { answered = true; }};
    // std::move only casts; the handler must refuse the name before it moves anything out, so that
    // the caller still holds a request it can answer.
    EXPECT_FALSE(h.dispatcher.invoke_handler(std::move(request))) << name;
    EXPECT_EQ(request.name, name) << "the request was moved from";
    EXPECT_TRUE(request.respond);
  }
  h.loop.run_pending();
  EXPECT_FALSE(answered);
}

TEST(Dispatcher, EventsOfABodyArePostedBeforeItsAnswer) {
  CommandTable t;
  t.sync("announce", arguments(), "", [](AppHandle& app) -> Result<Json> {
    app.platform.shell.emit("first", Json(1));
    app.platform.shell.emit("second", Json(2));
    return Json(nullptr);
  });
  DispatchHarness h(std::move(t));
  std::vector<std::string> order;
  // As a shell does: events go to the page through the main loop.
  h.fakes.shell.set_event_listener([&](const platform::fake::RecordedEvent& e) {
    // The name is copied because the posted task runs after the listener has returned, when the
    // event may be gone.
    h.loop.post([&order, name = e.name] { order.push_back(name); });
  });
  h.dispatcher.invoke_handler(
      CommandRequest{"announce", Json::object(), [&](Result<Json>) { order.push_back("answer"); }});
  // The answer has to come behind both posted events. The five seconds only bound a failing run.
  ASSERT_TRUE(h.loop.run_until([&] { return order.size() == 3; }, std::chrono::seconds(5)));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "answer"}));
}

TEST(Dispatcher, ArgumentErrorsComeBeforeTheBody) {
  test::AppHarness h;
  EXPECT_EQ(test::answer_text(h.call("execute_workspace_tool", Json{{"tool", "a"}})),
            "error invalid args `parameters` for command `execute_workspace_tool`: command "
            "execute_workspace_tool missing required key parameters");
  // The three text keys that come before width in decoding order are supplied, so a missing one
  // cannot be reported in its place.
  EXPECT_EQ(test::answer_text(h.call("save_image", Json{{"filename", "f"},
                                                        {"mimeType", "image/png"},
                                                        {"data", "d"},
                                                        {"width", -1}})),
            "error invalid args `width` for command `save_image`: invalid value: integer `-1`, "
            "expected u32");
}

TEST(Dispatcher, CommandsWithoutArgumentsIgnoreWhatTheObjectHolds) {
  test::AppHarness h;
  EXPECT_EQ(test::answer_text(h.call("get_onboarding_mode", Json{{"x", 1}, {"y", {1, 2}}})),
            "ok \"standalone\"");
  auto settings = h.call("get_settings", Json{{"unrelated", true}});
  ASSERT_TRUE(settings) << settings.message();
  // Counts the top-level keys, so a new or dropped setting changes this number.
  EXPECT_EQ(settings->size(), 20u);
}

}  // namespace
}  // namespace kestry::app
