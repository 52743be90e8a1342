/*
 * Registers each subsystem's commands in one table and builds the application around it.
 */
#include "app/application.h"

#include "app/commands/registration.h"
#include "app/network_security.h"

namespace kestry::app {

CommandTable build_command_table() {
  CommandTable table;
  register_app_commands(table);
  register_workspace_commands(table);
  register_page_commands(table);
  register_planner_commands(table);
  register_sync_commands(table);
  register_vault_commands(table);
  register_ai_commands(table);
  register_import_commands(table);
  register_net_commands(table);
  return table;
}

Application::Application(PlatformServices services)
    : table_(build_command_table()), handle_(services), dispatcher_(handle_, table_) {
  // Runs once the members are built, because the scan works on handle_ and needs its state and
  // runtime ready.
  start_initial_network_scan(handle_);
}

}  // namespace kestry::app
