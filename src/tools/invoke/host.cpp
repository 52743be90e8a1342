/*
 * Feeds JSON lines to the command dispatcher with one line in flight at a time. The reader thread
 * raises waiting_, posts handle_line to the loop and sleeps on answered_; line_answered lowers the
 * flag and wakes it. So each path through handle_line has to end in line_answered, directly or
 * through the request's respond callback, or the reader waits forever. Events are posted to the
 * same loop, and finish ends the process once the input is used up.
 */
#include "tools/invoke/host.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "app/subsystem_seams.h"
#include "common/counted_thread.h"
#include "common/unicode.h"
#include "platform/linux/inotify_notifier.h"
#include "workspace/watcher.h"

namespace kestry::tools {
namespace {

// Filled by position, so the order here must follow the member order of app::PlatformServices.
app::PlatformServices services_of(platform::fake::FakePlatform& fakes,
                                  platform::MainLoop& loop) {
  // Standard output carries the JSON lines only; the program's own lines go to standard error.
  return app::PlatformServices{
      fakes.shell,       loop,        fakes.dialogs,   fakes.theme,     fakes.biometrics,
      fakes.credentials, fakes.clock, fakes.processes, fakes.throttler, fakes.web_view,
      std::cerr,         fakes.pdf,   fakes.network_inventory, fakes.connector, fakes.resolver,
      fakes.hardware,    fakes.installer, /*update_overrides=*/true};
}

Json error_line(const std::string& text, const std::optional<Json>& id) {
  Json line = Json::object();
  line["ok"] = false;
  line["error"] = text;
  if (id) line["id"] = *id;
  return line;
}

}  // namespace

// The initialisers use loop_ and fakes_, so the class must declare both before app_. Construct the
// host on the thread that calls run(), as main_thread_ is taken here.
Host::Host(bool watch_files)
    : fakes_(loop_), app_(services_of(fakes_, loop_)), main_thread_(std::this_thread::get_id()) {
  app::install_subsystem_seams();
  if (watch_files) {
    workspace::install_file_notifier_factory(
        std::make_shared<platform::InotifyNotifierFactory>());
  }
  fakes_.shell.set_keep_events(false);
  fakes_.shell.set_event_listener([this](const platform::fake::RecordedEvent& event) {
    // Captures a copy, since the event reference need not outlive this call.
    loop_.post([this, event] {
      Json line = Json::object();
      line["event"] = event.name;
      line["payload"] = event.payload;
      write_line(line);
    });
  });
  // A body that ends the process (close_app) first writes what the loop still holds.
  fakes_.shell.set_exit_handler([this](int) {
    // Only the loop's own thread may drain it; an exit from another thread skips this.
    if (std::this_thread::get_id() == main_thread_) loop_.run_pending();
  });
}

void Host::run() {
  std::thread reader([this] { read_lines(); });
  reader.detach();
  loop_.run();
  std::abort();  // the loop only ends through finish()
}

void Host::read_lines() {
  std::string line;
  while (std::getline(std::cin, line)) {
    {
      // Raised before the post; raised after it, the flag could overwrite an answer already given
      // and the wait would not end.
      std::lock_guard lock(mutex_);
      waiting_ = true;
    }
    loop_.post([this, line] { handle_line(line); });
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return !waiting_; });
  }
  // Background runs a command started (the engine initialisation) still write their events.
  wait_for_counted_threads();
  loop_.post([this] { finish(); });
}

void Host::line_answered() {
  {
    std::lock_guard lock(mutex_);
    waiting_ = false;
  }
  answered_.notify_one();
}

void Host::write_line(const Json& value) {
  const std::string text = dump_json(value) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed per line because a piped standard output is otherwise buffered in blocks.
  std::fflush(stdout);
}

void Host::handle_line(const std::string& raw) {
  // No output, but the reader still needs its release.
  if (is_blank(raw)) return line_answered();
  auto parsed = parse_json(raw);
  if (!parsed) {
    write_line(error_line("Malformed input line: " + parsed.message(), std::nullopt));
    return line_answered();
  }
  Json& input = *parsed;
  if (!input.is_object()) {
    write_line(error_line("Malformed input line: expected a JSON object", std::nullopt));
    return line_answered();
  }
  // A given null id is kept and echoed as null; an absent id adds no key.
  std::optional<Json> id;
  if (auto it = input.find("id"); it != input.end()) id = *it;

  // Checked before "cmd", so a line with both only scripts the fakes.
  if (auto fake = input.find("fake"); fake != input.end()) {
    if (auto applied = fakes_.apply_script(*fake); !applied) {
      write_line(error_line(applied.message(), id));
    } else {
      Json ok = Json::object();
      ok["ok"] = true;
      if (id) ok["id"] = *id;
      write_line(ok);
    }
    return line_answered();
  }

  auto cmd = input.find("cmd");
  if (cmd == input.end() || !cmd->is_string()) {
    write_line(error_line("Malformed input line: \"cmd\" must be a text", id));
    return line_answered();
  }
  app::CommandRequest request;
  request.name = cmd->get<std::string>();
  if (auto args = input.find("args"); args != input.end()) {
    request.args = std::move(*args);
  } else {
    request.args = Json::object();
  }
  // Holds its own copy of id, as an answer may come after handle_line has returned.
  request.respond = [this, id](Result<Json> answer) {
    Json line = Json::object();
    line["ok"] = answer.ok();
    if (answer) {
      line["value"] = std::move(*answer);
    } else {
      line["error"] = answer.message();
    }
    if (id) line["id"] = *id;
    write_line(line);
    line_answered();
  };
  if (!app_.invoke_handler(std::move(request))) {
    write_line(error_line("Command " + request.name + " not found", id));
    line_answered();
  }
}

void Host::finish() {
  loop_.run_pending();
  std::fflush(stdout);
  // _Exit runs no destructors and need not flush stdio, hence the flush above.
  std::_Exit(0);
}

}  // namespace kestry::tools
