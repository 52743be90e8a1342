/*
 * Answers dialog requests from two queues, one for folders and one shared by both file kinds.
 * `show` records the request and takes the front answer under the lock, then posts the callback
 * after letting the lock go. The push methods append, so answers come out in the order they were
 * scripted.
 */
#include "platform/fake/scripted_file_dialogs.h"

#include <utility>

namespace kestry::platform::fake {

void ScriptedFileDialogs::show(const FileDialogRequest& request,
                               std::function<void(std::optional<std::string>)> done) {
  std::optional<std::string> answer;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    auto& answers =
        request.kind == FileDialogKind::pick_folder ? folder_answers_ : file_answers_;
    // A scripted nullopt is used up like a path; with an empty queue `answer` simply stays
    // nullopt, so `done` hears a cancel either way.
    if (!answers.empty()) {
      answer = std::move(answers.front());
      answers.pop_front();
    }
  }
  loop_.post([done = std::move(done), answer = std::move(answer)]() mutable {
    done(std::move(answer));
  });
}

void ScriptedFileDialogs::push_folder_answer(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  folder_answers_.push_back(std::move(path));
}

void ScriptedFileDialogs::push_file_answer(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  file_answers_.push_back(std::move(path));
}

std::vector<FileDialogRequest> ScriptedFileDialogs::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace kestry::platform::fake
