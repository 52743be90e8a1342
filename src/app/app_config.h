// Local stand-in for the application configuration record, kept only until it lands on main;
// the merge replaces this file with the real one.
#pragma once

#include <optional>
#include <string>

namespace kestry::app {

struct AppConfig {
  std::optional<std::string> workspace_path;
  std::optional<std::string> username;
};

}  // namespace kestry::app
