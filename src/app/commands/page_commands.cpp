// The pages: create, save, open, delete, rename, existence, recent pages, the ranked list,
// access counts and favourites. The bodies live in workspace/pages and reach the shell only to
// report a workspace that has gone.
#include "app/commands/registration.h"

#include "app/app_handle.h"
#include "workspace/pages/page_commands.h"

namespace kestry::app {
namespace {

// Registers the page commands as synchronous entries whose handlers pass decoded arguments to the
// workspace page functions. Calls that yield only a Status go through null_or, which turns a
// failure into the error and success into JSON null; calls that already yield a JSON result are
// returned as they are. Handlers that create, read, save, rename or delete a page also pass the
// platform shell, and the others leave the application handle unused.
Result<Json> null_or(const Status& status) {
  if (!status) return status.error();
  return Json(nullptr);
}

}  // namespace

void register_page_commands(CommandTable& t) {
  using namespace arg;
  namespace pages = workspace::pages;

  t.sync("check_page_exists", arguments(text("relativePath")), "boolean",
         [](AppHandle&, std::string path) { return pages::check_page_exists(path); });
  // Folders and pages share this command; the second argument tells create_page which of the two
  // is wanted.
  t.sync("create_note", arguments(text("relativePath"), boolean("isFolder")), "null",
         [](AppHandle& app, std::string path, bool is_folder) {
           return null_or(pages::create_page(app.platform.shell, path, is_folder));
         });
  t.sync("delete_note", arguments(text("relativePath")), "null",
         [](AppHandle& app, std::string path) {
           return null_or(pages::delete_page(app.platform.shell, path));
         });
  // The three arguments are optional and stay optional on the way through, so get_ranked_pages
  // itself decides what a missing list, flag or limit means.
  t.sync("get_ranked_pages",
         arguments(optional_text_list("favorites"), optional_boolean("excludeFavorites"),
                   optional_u64("limit")),
         "list of PageSummary",
         [](AppHandle&, std::optional<std::vector<std::string>> favorites,
            std::optional<bool> exclude, std::optional<uint64_t> limit) {
           return pages::get_ranked_pages(favorites, exclude, limit);
         });
  // No null_or here: the answer is the page content or null, so success has to carry the value
  // that read_page returns.
  t.sync("read_note", arguments(text("relativePath")), "PageContent or null",
         [](AppHandle& app, std::string path) {
           return pages::read_page(app.platform.shell, path);
         });
  t.sync("record_page_access", arguments(text("relativePath")), "null",
         [](AppHandle&, std::string path) { return pages::record_page_access(path); });
  // Both paths are plain strings, so the compiler can't catch a swap. The old path must come first
  // in the argument list, the handler and the call.
  t.sync("rename_note", arguments(text("oldRelativePath"), text("newRelativePath")), "null",
         [](AppHandle& app, std::string from, std::string to) {
           return null_or(pages::rename_page(app.platform.shell, from, to));
         });
  t.sync("save_note",
         arguments(text("relativePath"), optional_text("content"), optional_json_value("metadata")),
         "null",
         [](AppHandle& app, std::string path, std::optional<std::string> content,
            std::optional<Json> metadata) {
           // Missing content and missing metadata arrive as empty optionals, which keeps "not
           // sent" distinct from an empty text or an empty JSON object for save_page.
           return null_or(pages::save_page(app.platform.shell, path, content, metadata));
         });
  t.sync("set_page_favorite", arguments(text("relativePath"), boolean("isFavorite")), "null",
         [](AppHandle&, std::string path, bool favorite) {
           return null_or(pages::set_page_favorite(path, favorite));
         });
  t.sync("sync_page_favorites", arguments(text_list("favorites")), "null",
         [](AppHandle&, std::vector<std::string> favorites) {
           return pages::sync_page_favorites(favorites);
         });
  t.sync("verify_recent_pages", arguments(text_list("pageIds")), "list of texts",
         [](AppHandle&, std::vector<std::string> ids) { return pages::verify_recent_pages(ids); });
}

}  // namespace kestry::app
