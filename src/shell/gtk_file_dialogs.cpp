/*
 * Turns a dialog request into a native GTK chooser and hands the outcome to the caller's callback.
 * `show` sets up the chooser and returns without waiting; the callback travels in a heap-allocated
 * `Pending` as the signal's data. `on_response` then takes over both the `Pending` and the
 * dialog's reference, and releases them.
 */
#include "shell/gtk_file_dialogs.h"

#include <memory>
#include <string>

#include "shell/gobject_ptr.h"

namespace kestry::shell {
namespace {

struct Pending {
  std::function<void(std::optional<std::string>)> done;
};

GtkFileChooserAction action_for(platform::FileDialogKind kind) {
  switch (kind) {
    case platform::FileDialogKind::pick_folder:
      return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case platform::FileDialogKind::save_file:
      return GTK_FILE_CHOOSER_ACTION_SAVE;
    case platform::FileDialogKind::pick_file:
      break;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

// GTK 3 matches patterns case-sensitively: "*.[zZ][iI][pP]" takes "notes.ZIP" too.
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = static_cast<char>(g_ascii_tolower(c));
    const char upper = static_cast<char>(g_ascii_toupper(c));
    // Digits, dots and bytes outside ASCII have no other case and go in bare: "7z" becomes
    // "*.7[zZ]".
    if (lower == upper) {
      pattern += c;
    } else {
      pattern += '[';
      pattern += lower;
      pattern += upper;
      pattern += ']';
    }
  }
  return pattern;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back what `show` released into the signal, so it is freed once the callback has run.
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The name is null when the choice has no local path; the caller then gets the same empty
    // answer as for a cancel.
    GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (path) chosen = path.get();
  }
  // Gives up the reference from gtk_file_chooser_native_new, which kept the dialog alive while it
  // was open. The path has been copied by now.
  g_object_unref(dialog);
  pending->done(std::move(chosen));
}

}  // namespace

void GtkFileDialogs::show(const platform::FileDialogRequest& request,
                          std::function<void(std::optional<std::string>)> done) {
  GtkFileChooserAction action = action_for(request.kind);
  const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Save" : "_Open";
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request.title.c_str(), parent_, action, accept, "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // GTK 3 replaces an existing file without asking unless this is set.
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE)
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (request.start_folder)
    gtk_file_chooser_set_current_folder(chooser, request.start_folder->c_str());
  if (request.file_name) gtk_file_chooser_set_current_name(chooser, request.file_name->c_str());
  for (const auto& filter : request.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, any_case_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
  auto pending = std::make_unique<Pending>(Pending{std::move(done)});
  // Connected before the dialog is shown, so that no response can come without a handler to free
  // `Pending`.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace kestry::shell
