/*
 * Keeps commands in registration order and indexes them by name; the vector owns them and the map
 * holds plain pointers.
 */
#include "app/command_table.h"

#include <cstdio>
#include <cstdlib>

namespace kestry::app {

// Each command has its own heap allocation, so the pointers in `by_name_` stay valid when
// `commands_` grows.
void CommandTable::add(Command command) {
  auto owned = std::make_unique<Command>(std::move(command));
  if (!by_name_.emplace(owned->signature.name, owned.get()).second) {
    std::fprintf(stderr, "[Kestry Commands] command %s registered twice\n",
                 owned->signature.name.c_str());
    std::abort();
  }
  commands_.push_back(std::move(owned));
}

const Command* CommandTable::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

std::vector<const CommandSpec*> CommandTable::specs() const {
  std::vector<const CommandSpec*> out;
  out.reserve(commands_.size());
  for (const auto& c : commands_) out.push_back(&c->signature);
  return out;
}

}  // namespace kestry::app
