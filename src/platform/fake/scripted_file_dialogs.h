// File and folder pickers that answer from a script: each folder request takes the next
// scripted folder answer, each file request (open or save) the next scripted file answer; with
// nothing scripted the user is taken to have cancelled. Every request is recorded.
//
// Thread-safety: every member may be called from any thread. Answers are posted to the main
// loop, so a command that shows a dialog answers after `show` has returned, as a real one does.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"
#include "platform/main_loop.h"

namespace kestry::platform::fake {

class ScriptedFileDialogs final : public FileDialogs {
 public:
  explicit ScriptedFileDialogs(MainLoop& loop) : loop_(loop) {}

  void show(const FileDialogRequest& request,
            std::function<void(std::optional<std::string>)> done) override;

  // The answer of the next folder or file dialog; nothing means "cancelled".
  void push_folder_answer(std::optional<std::string> path);
  void push_file_answer(std::optional<std::string> path);
  std::vector<FileDialogRequest> requests() const;

 private:
  MainLoop& loop_;
  mutable std::mutex mutex_;
  std::deque<std::optional<std::string>> folder_answers_;
  std::deque<std::optional<std::string>> file_answers_;
  std::vector<FileDialogRequest> requests_;
};

}  // namespace kestry::platform::fake
