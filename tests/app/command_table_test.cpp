// The whole command table, written out by hand: every name, its argument keys and kinds in
// decoding order, and how it runs. A command added, dropped, renamed, re-keyed or moved
// between the main thread and the runtime shows up here.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/commands/registration.h"

namespace kestry::app {
namespace {

// name  mode  key:kind ...   kinds: text text? bool bool? texts texts? u32? u64? json json?;
// any other kind is the name of a record.
constexpr const char* kExpected = R"(
clear_app_cache sync
close_app sync
close_splashscreen async
get_app_version sync
get_bootstrap_state sync
get_efficiency_mode sync
get_installed_modules sync
get_onboarding_mode sync
get_settings sync
get_startup_metrics sync
get_system_theme sync
get_user_profile sync
initialize_vault sync workspacePath:text? vaultPath:text?
install_module sync moduleId:text
save_settings sync settings:AppConfig
save_user_profile_command sync profile:UserProfile
set_efficiency_mode sync enabled:bool
set_window_title sync title:text
uninstall_module sync moduleId:text
add_dictionary_word sync word:text
check_workspace_folder_status sync path:text
close_onboarding_window sync
cmd_clear_database_pages sync
cmd_reset_database sync
complete_onboarding sync
create_workspace_at_path sync parentDirectory:text workspaceName:text
delete_custom_dictionary sync id:text
delete_image sync imageId:text
export_to_pdf sync payload:PdfExportPayload
export_vault_zip sync
export_workspace_to_markdown sync targetDir:text?
get_available_spellcheck_languages sync
get_custom_dictionaries sync
get_default_parent_directory sync
get_default_vault_path sync
get_default_workspace_path sync
get_dictionary_words sync dictionaryId:text?
get_image_library sync
get_vault_path sync
get_vault_tree sync
get_workspace_path sync
get_workspace_tree sync
import_custom_dictionary sync name:text language:text? words:texts
initialize_new_workspace sync workspacePath:text? vaultPath:text?
initialize_workspace sync workspacePath:text? vaultPath:text?
is_workspace_initialized sync workspacePath:text? vaultPath:text?
open_onboarding_modal sync
optimize_workspace_storage sync
remove_dictionary_word sync word:text
save_image sync filename:text mimeType:text data:text width:u32? height:u32? sizeBytes:u64?
select_export_folder sync
select_parent_directory sync defaultPath:text?
select_vault_folder sync
select_workspace_folder sync
validate_workspace_path sync path:text
check_page_exists sync relativePath:text
create_note sync relativePath:text isFolder:bool
delete_note sync relativePath:text
get_ranked_pages sync favorites:texts? excludeFavorites:bool? limit:u64?
read_note sync relativePath:text
record_page_access sync relativePath:text
rename_note sync oldRelativePath:text newRelativePath:text
save_note sync relativePath:text content:text? metadata:json?
set_page_favorite sync relativePath:text isFavorite:bool
sync_page_favorites sync favorites:texts
verify_recent_pages sync pageIds:texts
add_item_page sync itemId:text itemType:text pageId:text
add_item_tag sync itemId:text itemType:text tagId:text
create_calendar sync calendar:CreateCalendarPayload
create_scoped_event sync event:CreateEventPayload
create_scoped_task sync task:CreateTaskPayload
create_subtask sync subtask:CreateSubtaskPayload
create_tag sync payload:CreateTagPayload
delete_calendar sync id:text
delete_scoped_event sync id:text
delete_scoped_task sync id:text
delete_subtask sync id:text
delete_tag sync id:text
dismiss_notification sync itemType:text id:text
get_calendars sync
get_event_by_id sync id:text
get_item_pages sync itemId:text itemType:text
get_item_tags sync itemId:text itemType:text
get_pending_notifications sync
get_scope_tree async
get_scoped_context sync scopeNodeId:text?
get_scoped_events sync scopeNodeId:text? calendarId:text?
get_scoped_tasks sync scopeNodeId:text?
get_subtasks sync taskId:text
get_tagged_items sync tagId:text
get_tags sync
get_task_by_id sync id:text
mute_notification_for_today sync itemType:text id:text
remove_item_page sync itemId:text itemType:text pageId:text
remove_item_tag sync itemId:text itemType:text tagId:text
set_item_pages sync itemId:text itemType:text pageIds:texts
set_item_tags sync itemId:text itemType:text tagIds:texts
update_calendar sync calendar:UpdateCalendarPayload
update_scoped_event sync event:UpdateEventPayload
update_scoped_task sync task:UpdateTaskPayload
update_subtask sync subtask:UpdateSubtaskPayload
update_tag sync payload:UpdateTagPayload
get_workspace_sync_conflicts sync
resolve_workspace_sync_conflict sync conflictId:text resolvedContent:text?
sync_workspace_now sync
change_master_password async oldPass:text newPass:text
check_vault_status sync
check_workspace_status sync
disable_biometrics async
disable_passkey async
disable_vault_security async
disable_workspace_security async
enable_biometrics async
is_biometrics_available sync
is_passkey_available sync
lock_vault sync
lock_workspace sync
register_passkey async
security_debug_log sync message:text data:json?
setup_vault async masterPassword:text enableBiometrics:bool
setup_vault_advanced async payload:SetupVaultPayload
setup_workspace async masterPassword:text enableBiometrics:bool
setup_workspace_advanced async payload:SetupVaultPayload
unlock_with_biometrics async stepToken:text?
unlock_with_passkey async stepToken:text?
unlock_with_password async password:text
update_vault_security_settings async payload:UpdateSecuritySettingsPayload
update_workspace_security_settings async payload:UpdateSecuritySettingsPayload
verify_biometric_prompt async reason:text?
verify_password_step async password:text
ai_abort sync
ai_debug_log sync message:text data:json?
ai_generate sync payload:AiPayload
cancel_model_download async modelId:text?
delete_model_file async modelId:text
download_model_file async modelId:text allowOnboardingOverride:bool?
execute_workspace_tool sync tool:text parameters:json
get_ai_status sync
get_hardware_profile sync
initialize_ai_model_context async modelId:text force:bool?
cancel_import sync
execute_import async platform:text path:text targetSubfolder:text?
inspect_import_source sync platform:text path:text
select_import_source sync platform:text
apply_update async
check_for_updates async
check_network_connectivity async
download_update async
get_network_security_status sync
install_update async
refresh_network_security_status sync
submit_feedback async payload:FeedbackPayload
)";

// One row of the hand-written list, without its name. It holds the two properties compared with a
// CommandSpec: the run mode, and the arguments in decoding order.
struct Expected {
  RunMode mode;
  std::vector<ArgSpec> args;
};

// Splits one key:kind token at its first colon. moduleId:text gives the key moduleId,
// ArgKind::text and an empty record; settings:AppConfig gives the key settings, ArgKind::record
// and the record name AppConfig. The token must contain a colon: without one, find returns npos,
// npos + 1 wraps to 0, and key and kind both become the whole token.
ArgSpec parse_arg(const std::string& token) {
  // The question mark is part of the spelling, so text and text? are two entries and not one kind
  // with a flag. A new kind used in kExpected needs an entry here, or it is taken for a record
  // name.
  static const std::map<std::string, ArgKind> kinds = {
      {"text", ArgKind::text},           {"text?", ArgKind::optional_text},
      {"bool", ArgKind::boolean},        {"bool?", ArgKind::optional_boolean},
      {"texts", ArgKind::text_list},     {"texts?", ArgKind::optional_text_list},
      {"u32?", ArgKind::optional_u32},   {"u64?", ArgKind::optional_u64},
      {"json", ArgKind::json_value},     {"json?", ArgKind::optional_json_value},
  };
  const auto colon = token.find(':');
  const std::string key = token.substr(0, colon);
  const std::string kind = token.substr(colon + 1);
  // No error is raised for an unknown word. A misspelt kind such as txt falls through to the
  // record case below, and the mistake appears later as a mismatch against the real command's
  // arguments.
  if (auto it = kinds.find(kind); it != kinds.end()) return ArgSpec{key, it->second, {}};
  return ArgSpec{key, ArgKind::record, kind};
}

// Reads kExpected into a map by name, so the order of the rows does not matter while the order of
// the arguments within a row does.
std::map<std::string, Expected> expected_table() {
  std::map<std::string, Expected> table;
  std::istringstream lines(kExpected);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, mode, token;
    // The raw string opens with a line break, so its first line is blank; the extraction fails
    // there and the line is skipped. A row with a name but no mode is skipped the same way, which
    // then shows in the count of rows.
    if (!(words >> name >> mode)) continue;
    // The exact word async selects the task mode; anything else in the second column reads as
    // sync.
    Expected e{mode == "async" ? RunMode::async : RunMode::sync, {}};
    while (words >> token) e.args.push_back(parse_arg(token));
    // emplace leaves an existing entry alone, so a repeated name keeps its first row and is
    // reported here. The expectation is not fatal, so the rest of the list is still parsed.
    EXPECT_TRUE(table.emplace(name, e).second) << "listed twice: " << name;
  }
  return table;
}

// Writes an argument list for a failure message, each entry as key:kind plus the record name if
// there is one, since two arguments can differ in nothing but their record. The space after each
// entry separates it from the words that follow in the message.
std::string describe(const std::vector<ArgSpec>& args) {
  std::string out;
  for (const auto& a : args) {
    out += a.key + ":" + std::string(arg_kind_name(a.kind)) + (a.record.empty() ? "" : " " + a.record) + " ";
  }
  return out;
}

// Compares the built table with the hand-written list in both directions: the first loop finds
// commands that are new or changed, the last finds those that are gone. The comparisons are not
// fatal, so one run can report several differences.
TEST(CommandTable, HoldsExactlyTheHundredAndFiftyTwoCommands) {
  const auto expected = expected_table();
  // Fatal, because a list that was parsed wrongly would make the comparisons below misleading.
  // When a command is added or dropped, this number, the one for the built table and the rows of
  // kExpected change together.
  ASSERT_EQ(expected.size(), 152u);
  const CommandTable table = build_command_table();
  EXPECT_EQ(table.size(), 152u);

  std::set<std::string> seen;
  for (const CommandSpec* signature : table.specs()) {
    seen.insert(signature->name);
    auto it = expected.find(signature->name);
    // The iterator is end() here, so the loop must move on before the comparisons below read
    // it->second.
    if (it == expected.end()) {
      ADD_FAILURE() << "unexpected command " << signature->name;
      continue;
    }
    EXPECT_EQ(signature->mode, it->second.mode) << signature->name;
    // Vectors compare element by element, so the same arguments in another order fail as well:
    // itemType before itemId in get_item_tags would not pass.
    EXPECT_EQ(signature->args, it->second.args)
        << signature->name << ": has " << describe(signature->args) << "expected "
        << describe(it->second.args);
  }
  for (const auto& [name, e] : expected) EXPECT_TRUE(seen.count(name)) << "missing " << name;
}

// Names the async commands a second time, apart from the mode column of kExpected, so a change of
// mode has to be made in both places. Comparing whole sets catches a command that became async as
// well as one that ceased to be.
TEST(CommandTable, CommandsThatWaitOrTakeLongRunAsTasks) {
  const std::set<std::string> async_names = {
      "close_splashscreen", "change_master_password", "disable_biometrics", "disable_passkey",
      "disable_vault_security", "disable_workspace_security", "enable_biometrics",
      "register_passkey", "setup_vault", "setup_vault_advanced", "setup_workspace",
      "setup_workspace_advanced", "unlock_with_biometrics", "unlock_with_passkey",
      "unlock_with_password", "update_vault_security_settings",
      "update_workspace_security_settings", "verify_biometric_prompt", "verify_password_step",
      "cancel_model_download", "delete_model_file", "download_model_file",
      "initialize_ai_model_context", "execute_import", "apply_update", "check_for_updates",
      "download_update", "install_update", "submit_feedback",
      // The probe waits for connections, so it runs on the blocking pool, not the main thread.
      "check_network_connectivity",
      // A large workspace's scope tree takes seconds; the window keeps drawing meanwhile.
      "get_scope_tree"};
  // A set drops duplicates silently; the count shows when a name was entered twice or lost from
  // the list.
  ASSERT_EQ(async_names.size(), 31u);
  const CommandTable table = build_command_table();
  std::set<std::string> actual;
  for (const CommandSpec* signature : table.specs()) {
    if (signature->mode == RunMode::async) actual.insert(signature->name);
  }
  EXPECT_EQ(actual, async_names);
}

// The lookup must not fold case, trim spaces or swap separators. The first expectation shows that
// the true spelling is found, so the refusals after it are not due to an absent command.
TEST(CommandTable, FindsNamesByExactBytesOnly) {
  const CommandTable table = build_command_table();
  EXPECT_NE(table.find("read_note"), nullptr);
  for (const char* near_miss : {"Read_note", "read_note ", " read_note", "READ_NOTE", "read-note",
                                "read_note\n", "", "nope"}) {
    EXPECT_EQ(table.find(near_miss), nullptr) << '"' << near_miss << '"';
  }
  // The explicit length of 10 takes in the nine characters of read_note and the zero byte after
  // them. Passed as a plain C string, the text would end at that byte and match.
  EXPECT_EQ(table.find(std::string_view("read_note\0", 10)), nullptr);
}

}  // namespace
}  // namespace kestry::app
