// The assistant's console: where its banners and report lines go (standard output in the
// program, standard error in the headless host), one write per block under one lock so that
// concurrent jobs never interleave inside a block. The console of a desktop program ends up in
// the persistent journal, outside the vault, so what the user wrote (prompts, tool parameters
// with page text, the front end's debug data) is shown only with KESTRY_AI_DEBUG=1, and
// otherwise as its size.
//
// Thread-safety: `write` may be called from any thread.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace kestry::ai {

class AiConsole {
 public:
  AiConsole(std::ostream& out, bool show_content) : out_(out), show_content_(show_content) {}

  // Writes and flushes the whole block at once.
  void write(std::string_view block);

  // `text` itself when content is shown, else "<N bytes>".
  std::string content(std::string_view text) const;

  bool shows_content() const { return show_content_; }

 private:
  std::mutex mutex_;
  std::ostream& out_;
  bool show_content_;
};

// True when the environment has KESTRY_AI_DEBUG set to exactly "1".
bool ai_debug_requested();

}  // namespace kestry::ai
