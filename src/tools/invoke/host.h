// The headless host: the program's dispatcher over the platform fakes, driven by JSON lines.
//
// Input, one JSON value per line on standard input:
//   {"cmd": "<name>", "args": {...}, "id": <any>}    a command call ("args", "id" optional)
//   {"fake": {...}}                                  scripts the fakes (fake_platform.h)
// Output, one line each, written and flushed at once:
//   {"ok": true, "value": <result>, "id": <id>}      a command's result ("id" when given)
//   {"ok": false, "error": "<text>", "id": <id>}     its error, or a malformed line's
//   {"ok": true}                                     a fake line applied
//   {"event": "<name>", "payload": <payload>}        an event, in the order of emission
// Nothing else reaches standard output: the program's own lines (the cold start-up line) go to
// standard error.
//
// The main thread runs the host's loop, as the GLib loop runs in the program; a reader thread
// posts each line to it and waits for the line's answer before it reads the next, so an
// asynchronous command has answered before the next line is read, and events emitted while a
// command runs are written before its answer. At the end of input the host waits for the
// counted background threads (common/counted_thread.h), writes what is still queued and exits
// with status 0.
//
// By default the host gets no file-change notification, so nothing it did not ask for happens
// while a script runs. `--watch-files` gives the workspace watcher inotify, as the program
// does, for tests where another installation changes the folder under a running host.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "app/application.h"
#include "common/json.h"
#include "platform/fake/fake_platform.h"
#include "platform/queue_main_loop.h"

namespace kestry::tools {

class Host {
 public:
  explicit Host(bool watch_files = false);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Reads standard input to its end and exits the process; never returns.
  [[noreturn]] void run();

 private:
  void read_lines();                          // reader thread
  void handle_line(const std::string& line);  // main loop
  void write_line(const Json& value);         // main loop
  void line_answered();                       // main loop
  [[noreturn]] void finish();                 // main loop

  platform::QueueMainLoop loop_;
  platform::fake::FakePlatform fakes_;
  app::Application app_;
  std::thread::id main_thread_;

  std::mutex mutex_;
  std::condition_variable answered_;
  bool waiting_ = false;
};

}  // namespace kestry::tools
