// Lets a test outlive the recording shell's exit: the exit handler throws `ShellExited` with
// the status, so the test sees it and goes on. `exits`, when given, counts the exits.
#pragma once

#include <atomic>

#include "platform/fake/recording_shell.h"

namespace kestry::test {

struct ShellExited {
  int code;
};

inline void throw_on_exit(platform::fake::RecordingShell& shell, std::atomic<int>* exits = nullptr) {
  shell.set_exit_handler([exits](int code) {
    if (exits) ++*exits;
    throw ShellExited{code};
  });
}

}  // namespace kestry::test
