/*
 * Puts out each block and its flush under one mutex, and replaces user text with its byte count
 * unless content is shown.
 */
#include "ai/ai_console.h"

#include <fmt/format.h>

#include <cstdlib>

#include "ai/generation_texts.h"

namespace kestry::ai {

void AiConsole::write(std::string_view block) {
  std::lock_guard lock(mutex_);
  out_.write(block.data(), static_cast<std::streamsize>(block.size()));
  out_.flush();
}

std::string AiConsole::content(std::string_view text) const {
  if (show_content_) return std::string(text);
  return fmt::format(fmt::runtime(generation_texts::kWithheld), text.size());
}

bool ai_debug_requested() {
  // The null test comes first, since a string_view must not be built from a null pointer.
  const char* value = std::getenv("KESTRY_AI_DEBUG");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace kestry::ai
