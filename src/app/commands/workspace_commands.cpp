// The workspace folder and its files: page tree, images, dictionaries, exports, storage,
// onboarding and the folder pickers.
#include "app/commands/registration.h"

#include "app/app_handle.h"
#include "common/path_presence.h"
#include "config/config_store.h"
#include "db/workspace_location.h"
#include "platform/file_dialogs.h"
#include "workspace/activation.h"
#include "workspace/dictionary_commands.h"
#include "workspace/export/export_commands.h"
#include "workspace/export/markdown_export.h"
#include "workspace/image_commands.h"
#include "workspace/page_tree.h"
#include "workspace/storage_optimization.h"
#include "workspace/workspace_folder.h"
#include "workspace/workspace_reset.h"
#include "workspace/workspace_setup.h"

namespace kestry::app {
namespace {

// Registers the workspace commands and holds the helpers that shape their answers: a Status
// becomes null or an error, a text result becomes JSON text or an error, and a path becomes JSON
// text. Most handlers are synchronous and forward to a workspace function. Commands that open a
// dialog are deferred: they receive a Reply, pass it along and return, and the answer is sent
// later from the dialog's callback. Several vault and workspace names lead to the same code.
Result<Json> null_or(const Status& status) {
  if (!status) return status.error();
  return Json(nullptr);
}

// The text is read only after the error check, so a failed result is passed on and never
// dereferenced.
Result<Json> text_or(const Result<std::string>& text) {
  if (!text) return text.error();
  return Json(*text);
}

// Answers with the configured path only if it is set and the folder is an initialized workspace;
// otherwise the answer is null and not an error. A path that is configured but whose folder has
// since gone therefore looks the same to the caller as no path at all.
Result<Json> workspace_path() {
  // One snapshot serves both the check and the answer, so a configuration change in between can't
  // make the command return a path it hasn't checked.
  const auto config = config::app_config_snapshot();
  if (config->workspace_path && db::is_initialized_workspace_dir(*config->workspace_path))
    return Json(*config->workspace_path);
  return Json(nullptr);
}

// Shows a folder picker; the command answers once the user has closed it.
void pick_folder(AppHandle& app, Reply reply, std::string title,
                 std::optional<std::string> start_folder, bool resolve_root) {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogKind::pick_folder;
  request.title = std::move(title);
  request.start_folder = std::move(start_folder);
  // The callback may run after pick_folder has returned, so it captures the reply and the flag by
  // value. Capturing a parameter or the request by reference would leave it dangling.
  app.platform.dialogs.show(request, [reply, resolve_root](std::optional<std::string> chosen) {
    // Closing the picker without a choice answers null, so the waiting command still gets its
    // answer.
    if (!chosen) return reply(Json(nullptr));
    // With resolve_root set, the chosen folder is first mapped to its workspace root; otherwise
    // the path goes back exactly as picked.
    reply(Json(resolve_root ? db::resolve_workspace_root(*chosen).string() : *chosen));
  });
}

// Has the plain handler shape of application handle and reply, so it can be registered directly
// under two names. It gives no start folder and asks for the workspace root.
void pick_workspace_folder(AppHandle& app, Reply reply) {
  pick_folder(app, std::move(reply), "Select Kestry Workspace Folder", std::nullopt, true);
}

// Wraps a path that can't fail to be produced, so there is no error branch; the path is turned
// into a plain string for JSON.
Result<Json> folder_result(const std::filesystem::path& path) { return Json(path.string()); }

}  // namespace

void register_workspace_commands(CommandTable& t) {
  using namespace arg;
  // Makes a fresh list for each command that accepts the path under either name. Both are optional
  // and both are passed on, so the choice between them is left to the workspace function.
  const auto two_paths = [] {
    return arguments(optional_text("workspacePath"), optional_text("vaultPath"));
  };

  t.sync("add_dictionary_word", arguments(text("word")), "JSON value",
         [](AppHandle&, std::string word) { return workspace::add_dictionary_word(word); });
  t.sync("check_workspace_folder_status", arguments(text("path")), "FolderStatus",
         [](AppHandle&, std::string path) -> Result<Json> {
           return workspace::to_json(workspace::check_workspace_folder_status(path));
         });
  t.sync("close_onboarding_window", arguments(), "null",
         [](AppHandle&) -> Result<Json> { return Json(nullptr); });
  t.sync("cmd_clear_database_pages", arguments(), "JSON value",
         [](AppHandle&) { return workspace::clear_database_pages(); });
  t.sync("cmd_reset_database", arguments(), "JSON value",
         [](AppHandle&) { return workspace::reset_database(); });
  t.sync("complete_onboarding", arguments(), "null", [](AppHandle&) -> Result<Json> {
    // The change is made by a function applied to the configuration, so only this flag is touched
    // and the other settings keep their values. Setting it again has no further effect.
    auto saved =
        config::update_app_config([](config::AppConfig& c) { c.has_completed_onboarding = true; });
    // If the configuration can't be saved the caller gets the error, not null, and must not take
    // onboarding as recorded.
    if (!saved) return saved.error();
    return Json(nullptr);
  });
  t.sync("create_workspace_at_path", arguments(text("parentDirectory"), text("workspaceName")),
         "text", [](AppHandle& app, std::string parent, std::string name) {
           return text_or(workspace::create_workspace_at_path(app.platform.shell, parent, name));
         });
  t.sync("delete_custom_dictionary", arguments(text("id")), "JSON value",
         [](AppHandle&, std::string id) { return workspace::delete_custom_dictionary(id); });
  t.sync("delete_image", arguments(text("imageId")), "boolean",
         [](AppHandle&, std::string id) { return workspace::delete_image(id); });
  t.sync_deferred(
      "export_to_pdf",
      arguments(record("payload", "PdfExportPayload", &workspace::read_pdf_export_payload)), "text",
      [](AppHandle& app, Reply reply, workspace::PdfExportPayload payload) {
        // The reply is moved into the export, which from then on is responsible for answering;
        // this handler has nothing left to answer with.
        workspace::export_to_pdf(app.platform.dialogs, app.platform.pdf, payload, std::move(reply));
      });
  t.sync_deferred("export_vault_zip", arguments(), "text", [](AppHandle& app, Reply reply) {
    // The time is read when the command starts, before the user has dealt with the dialog, and
    // passed as milliseconds since the Unix epoch.
    workspace::export_vault_zip(app.platform.dialogs, app.platform.clock.now_unix_ms(),
                                std::move(reply));
  });
  t.sync("export_workspace_to_markdown", arguments(optional_text("targetDir")),
         "unsigned 32-bit integer",
         [](AppHandle&, std::optional<std::string> target) -> Result<Json> {
           // The result holds a count, so null_or doesn't fit; the error is passed on first and
           // the number is wrapped only on success.
           auto written = workspace::export_workspace_to_markdown(target);
           if (!written) return written.error();
           return Json(*written);
         });
  t.sync(
      "get_available_spellcheck_languages", arguments(), "JSON value",
      [](AppHandle&) -> Result<Json> { return workspace::get_available_spellcheck_languages(); });
  t.sync("get_custom_dictionaries", arguments(), "JSON value",
         [](AppHandle&) { return workspace::get_custom_dictionaries(); });
  t.sync("get_default_parent_directory", arguments(), "text",
         [](AppHandle&) { return folder_result(workspace::documents_dir()); });
  // This and the workspace name below return the same default folder, so a change to one has to be
  // made to the other as well.
  t.sync("get_default_vault_path", arguments(), "text",
         [](AppHandle&) { return folder_result(workspace::default_workspace_dir()); });
  t.sync("get_default_workspace_path", arguments(), "text",
         [](AppHandle&) { return folder_result(workspace::default_workspace_dir()); });
  t.sync("get_dictionary_words", arguments(optional_text("dictionaryId")), "JSON value",
         [](AppHandle&, std::optional<std::string> id) {
           return workspace::get_dictionary_words(id);
         });
  t.sync("get_image_library", arguments(), "list of ImageRecord",
         [](AppHandle&) { return workspace::get_image_library(); });
  // Shares workspace_path with get_workspace_path, so both names apply the same check for an
  // initialized folder.
  t.sync("get_vault_path", arguments(), "text or null",
         [](AppHandle&) { return workspace_path(); });
  t.sync("get_vault_tree", arguments(), "JSON value", [](AppHandle& app) -> Result<Json> {
    return workspace::load_workspace_tree(app.platform.shell);
  });
  t.sync("get_workspace_path", arguments(), "text or null",
         [](AppHandle&) { return workspace_path(); });
  t.sync("get_workspace_tree", arguments(), "JSON value", [](AppHandle& app) -> Result<Json> {
    return workspace::load_workspace_tree(app.platform.shell);
  });
  // The language may be left out, but the word list may not; an empty list is still a list and is
  // passed on as one.
  t.sync("import_custom_dictionary",
         arguments(text("name"), optional_text("language"), text_list("words")), "JSON value",
         [](AppHandle&, std::string name, std::optional<std::string> language,
            std::vector<std::string> words) {
           return workspace::import_custom_dictionary(name, language, words);
         });
  // Calls create_workspace_layout, whereas initialize_workspace below calls activate_workspace.
  // The two take the same arguments and differ only in that call, so they are easily mixed up.
  t.sync("initialize_new_workspace", two_paths(), "null",
         [](AppHandle& app, std::optional<std::string> w, std::optional<std::string> v) {
           return null_or(workspace::create_workspace_layout(app.platform.shell, w, v));
         });
  t.sync("initialize_workspace", two_paths(), "null",
         [](AppHandle& app, std::optional<std::string> w, std::optional<std::string> v) {
           return null_or(workspace::activate_workspace(app.platform.shell, w, v));
         });
  t.sync("is_workspace_initialized", two_paths(), "boolean",
         [](AppHandle&, std::optional<std::string> w, std::optional<std::string> v)
             -> Result<Json> { return Json(workspace::is_configured_path_initialized(w, v)); });
  t.sync("open_onboarding_modal", arguments(), "null",
         [](AppHandle&) -> Result<Json> { return Json(nullptr); });
  t.sync("optimize_workspace_storage", arguments(), "StorageOptimizationReport",
         [](AppHandle&) -> Result<Json> {
           // The configured path is handed over as an optional, without the check that
           // workspace_path makes, so the storage function has to deal with an unset path itself.
           auto report = workspace::migrate_inline_images_and_vacuum(
               config::app_config_snapshot()->workspace_path);
           // The report exists only on success, so the error must be returned before it is
           // converted.
           if (!report) return report.error();
           return workspace::to_json(*report);
         });
  t.sync("remove_dictionary_word", arguments(text("word")), "JSON value",
         [](AppHandle&, std::string word) { return workspace::remove_dictionary_word(word); });
  t.sync("save_image",
         arguments(text("filename"), text("mimeType"), text("data"), optional_u32("width"),
                   optional_u32("height"), optional_u64("sizeBytes")),
         "ImageRecord",
         [](AppHandle&, std::string filename, std::string mime_type, std::string data,
            std::optional<uint32_t> width, std::optional<uint32_t> height,
            std::optional<uint64_t> size_bytes) {
           // The braces fill the record by position, so this order must match its field order.
           // File name, MIME type and data are all strings and would swap without a compiler
           // error, as would width and height. The strings are moved, which avoids copying the
           // image data again.
           return workspace::save_image({std::move(filename), std::move(mime_type), std::move(data),
                                         width, height, size_bytes});
         });
  t.sync_deferred("select_export_folder", arguments(), "text or null",
                  [](AppHandle& app, Reply reply) {
                    workspace::select_export_folder(app.platform.dialogs, std::move(reply));
                  });
  t.sync_deferred("select_parent_directory", arguments(optional_text("defaultPath")),
                  "text or null",
                  [](AppHandle& app, Reply reply, std::optional<std::string> default_path) {
                    // A start folder that no longer exists is dropped, so the picker is asked to
                    // open without one. For example, a remembered path on a removed drive ends up
                    // the same as no defaultPath at all.
                    if (default_path && !entry_exists(*default_path)) default_path.reset();
                    // The last argument is false because the user is choosing the parent of a
                    // workspace, not a workspace; resolving it to a root could return a different
                    // folder from the one picked.
                    pick_folder(app, std::move(reply), "Select Workspace Parent Folder",
                                std::move(default_path), false);
                  });
  t.sync_deferred("select_vault_folder", arguments(), "text or null", pick_workspace_folder);
  t.sync_deferred("select_workspace_folder", arguments(), "text or null", pick_workspace_folder);
  // Success answers with the text that validate_workspace_dir returns rather than a boolean, and a
  // path it rejects comes back as an error. Callers should use the returned text, which need not
  // equal what they sent.
  t.sync("validate_workspace_path", arguments(text("path")), "text",
         [](AppHandle&, std::string path) {
           return text_or(workspace::validate_workspace_dir(path));
         });
}

}  // namespace kestry::app
