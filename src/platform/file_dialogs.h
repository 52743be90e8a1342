// Native file and folder pickers. A dialog is modal: it answers later, on the main thread, and
// the command that asked for it answers only then (commands that arrive meanwhile wait).
//
// Thread-safety: `show` is called on the main thread; `done` is called once, on the main
// thread, after `show` has returned.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestry::platform {

enum class FileDialogKind { pick_folder, pick_file, save_file };

struct FileDialogFilter {
  std::string name;                     // "Markdown"
  std::vector<std::string> extensions;  // {"md", "markdown"}, without dots
};

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::pick_folder;
  std::string title;
  std::optional<std::string> start_folder;
  std::optional<std::string> file_name;  // suggested name of a file to save
  std::vector<FileDialogFilter> filters;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Shows the dialog; `done` gets the chosen path, or nothing when the user cancelled.
  virtual void show(const FileDialogRequest& request,
                    std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace kestry::platform
