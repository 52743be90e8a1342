// One registration function per subsystem; the application builder calls each once, in this
// order. A subsystem's file names every one of its commands, with a body or as not built yet.
#pragma once

#include "app/command_table.h"

namespace kestry::app {

void register_app_commands(CommandTable& table);
void register_workspace_commands(CommandTable& table);
void register_page_commands(CommandTable& table);
void register_planner_commands(CommandTable& table);
void register_sync_commands(CommandTable& table);
void register_vault_commands(CommandTable& table);
void register_ai_commands(CommandTable& table);
void register_import_commands(CommandTable& table);
void register_net_commands(CommandTable& table);

// Every subsystem's commands.
CommandTable build_command_table();

}  // namespace kestry::app
