// The workspace folder, notes and files: page tree, notes, images, dictionaries, exports,
// onboarding and the folder pickers.
#include "app/commands/registration.h"

namespace kestry::app {

void register_workspace_commands(CommandTable& t) {
  using namespace arg;
  constexpr auto sync = RunMode::sync;
  const auto two_paths = [] {
    return arguments(optional_text("workspacePath"), optional_text("vaultPath"));
  };

  t.unbuilt(sync, "add_dictionary_word", arguments(text("word")), "JSON value");
  t.unbuilt(sync, "check_workspace_folder_status", arguments(text("path")), "FolderStatus");
  t.unbuilt(sync, "close_onboarding_window", arguments(), "null");
  t.unbuilt(sync, "cmd_clear_database_pages", arguments(), "JSON value");
  t.unbuilt(sync, "cmd_reset_database", arguments(), "JSON value");
  t.unbuilt(sync, "complete_onboarding", arguments(), "null");
  t.unbuilt(sync, "create_note", arguments(text("relativePath"), boolean("isFolder")), "null");
  t.unbuilt(sync, "create_workspace_at_path",
            arguments(text("parentDirectory"), text("workspaceName")), "text");
  t.unbuilt(sync, "delete_custom_dictionary", arguments(text("id")), "JSON value");
  t.unbuilt(sync, "delete_image", arguments(text("imageId")), "boolean");
  t.unbuilt(sync, "delete_note", arguments(text("relativePath")), "null");
  t.unbuilt(sync, "export_to_pdf", arguments(record("payload", "PdfExportPayload")), "text");
  t.unbuilt(sync, "export_vault_zip", arguments(), "text");
  t.unbuilt(sync, "export_workspace_to_markdown", arguments(optional_text("targetDir")),
            "unsigned 32-bit integer");
  t.unbuilt(sync, "get_available_spellcheck_languages", arguments(), "JSON value");
  t.unbuilt(sync, "get_custom_dictionaries", arguments(), "JSON value");
  t.unbuilt(sync, "get_default_parent_directory", arguments(), "text");
  t.unbuilt(sync, "get_default_vault_path", arguments(), "text");
  t.unbuilt(sync, "get_default_workspace_path", arguments(), "text");
  t.unbuilt(sync, "get_dictionary_words", arguments(optional_text("dictionaryId")),
            "JSON value");
  t.unbuilt(sync, "get_image_library", arguments(), "list of ImageRecord");
  t.unbuilt(sync, "get_vault_path", arguments(), "text or null");
  t.unbuilt(sync, "get_vault_tree", arguments(), "JSON value");
  t.unbuilt(sync, "get_workspace_path", arguments(), "text or null");
  t.unbuilt(sync, "get_workspace_tree", arguments(), "JSON value");
  t.unbuilt(sync, "import_custom_dictionary",
            arguments(text("name"), optional_text("language"), text_list("words")),
            "JSON value");
  t.unbuilt(sync, "initialize_new_workspace", two_paths(), "null");
  t.unbuilt(sync, "initialize_workspace", two_paths(), "null");
  t.unbuilt(sync, "is_workspace_initialized", two_paths(), "boolean");
  t.unbuilt(sync, "open_onboarding_modal", arguments(), "null");
  t.unbuilt(sync, "optimize_workspace_storage", arguments(), "StorageOptimizationReport");
  t.unbuilt(sync, "remove_dictionary_word", arguments(text("word")), "JSON value");
  t.unbuilt(sync, "rename_note", arguments(text("oldRelativePath"), text("newRelativePath")),
            "null");
  t.unbuilt(sync, "save_image",
            arguments(text("filename"), text("mimeType"), text("data"), optional_u32("width"),
                      optional_u32("height"), optional_u64("sizeBytes")),
            "ImageRecord");
  t.unbuilt(sync, "save_note",
            arguments(text("relativePath"), optional_text("content"),
                      optional_json_value("metadata")),
            "null");
  t.unbuilt(sync, "select_export_folder", arguments(), "text or null");
  t.unbuilt(sync, "select_parent_directory", arguments(optional_text("defaultPath")),
            "text or null");
  t.unbuilt(sync, "select_vault_folder", arguments(), "text or null");
  t.unbuilt(sync, "select_workspace_folder", arguments(), "text or null");
  t.unbuilt(sync, "set_page_favorite", arguments(text("relativePath"), boolean("isFavorite")),
            "null");
  t.unbuilt(sync, "validate_workspace_path", arguments(text("path")), "text");
}

}  // namespace kestry::app
