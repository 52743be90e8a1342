// Folder and file pickers over GtkFileChooserNative (the desktop portal's dialog where there
// is one), modal to the main window.
//
// Main thread only; the answer comes later, on the main thread.
#pragma once

#include <gtk/gtk.h>

#include "platform/file_dialogs.h"

namespace kestry::shell {

class GtkFileDialogs final : public platform::FileDialogs {
 public:
  explicit GtkFileDialogs(GtkWindow* parent) : parent_(parent) {}
  void show(const platform::FileDialogRequest& request,
            std::function<void(std::optional<std::string>)> done) override;

 private:
  GtkWindow* parent_;  // the main window, owned by GTK
};

}  // namespace kestry::shell
