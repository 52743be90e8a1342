/*
 * Keeps a map from inotify watch descriptors to folder paths and turns raw events into notices
 * with full paths. `start` watches the whole tree first and only then starts the reader thread,
 * which from there on is the one user of the map, so it needs no lock. The reader sleeps in `poll`
 * on two descriptors, inotify and the eventfd, and calls the handler on its own thread. The
 * destructor signals the eventfd and joins the reader before the members are destroyed.
 */
#include "platform/linux/inotify_notifier.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

namespace kestry::platform {
namespace {

namespace fs = std::filesystem;

// The last three flags shape the watch instead of choosing events: refuse anything but a folder,
// do not follow a symlink, and send no more events for files already unlinked but still open.
constexpr uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                 IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                 IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string system_error_text(int error) { return std::strerror(error); }

std::string watch_error_text(int error) {
  // inotify_add_watch reports a used-up watch limit as ENOSPC, whose standard text speaks of disk
  // space, so the setting is named here.
  if (error == ENOSPC)
    return "inotify watch limit reached (fs.inotify.max_user_watches): " + system_error_text(error);
  return "Failed to watch folder: " + system_error_text(error);
}

class InotifyNotifier final : public FileNotifier {
 public:
  InotifyNotifier(std::string root, SkipFolder skip, FileNoticeHandler handler)
      : root_(std::move(root)),
        skip_(std::move(skip)),
        handler_(std::move(handler)),
        inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
        stop_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

  ~InotifyNotifier() override {
    // The thread is not joinable when `start` failed early. The join also means the notifier must
    // not be destroyed from within its own handler.
    if (reader_.joinable()) {
      const uint64_t one = 1;
      (void)!::write(stop_.get(), &one, sizeof one);
      reader_.join();
    }
  }

  Status start() {
    if (inotify_.get() < 0) return fail("Failed to start inotify: " + system_error_text(errno));
    if (stop_.get() < 0) return fail("Failed to create eventfd: " + system_error_text(errno));
    if (auto watched = add_tree(root_, nullptr); !watched) return watched;
    reader_ = std::thread([this] { run(); });
    return {};
  }

 private:
  // Watches `dir` and every folder below it that is not skipped; `found` collects what the new
  // folders already hold. Folders that vanish meanwhile are passed over; only the root's own
  // failure and the watch limit are errors.
  Status add_tree(const std::string& dir, std::vector<std::string>* found) {
    // The watch is set before the folder is listed, so a file that appears in between is seen at
    // least once, perhaps twice. A folder already watched gives back the same descriptor, and the
    // map then takes its newest path.
    const int wd = ::inotify_add_watch(inotify_.get(), dir.c_str(), kFolderMask);
    if (wd < 0) {
      const int error = errno;
      if (error == ENOSPC || dir == root_) return fail(watch_error_text(error));
      return {};
    }
    folders_[wd] = dir;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
      const std::string path = it->path().string();
      // Added before the skip test, so a skipped folder is itself reported, though nothing below
      // it is.
      if (found) found->push_back(path);
      std::error_code kind_ec;
      // `is_directory` follows symlinks, so links are ruled out separately; otherwise a link to a
      // parent folder could lead the walk in circles.
      if (!it->is_directory(kind_ec) || it->is_symlink(kind_ec) || skip_(path)) continue;
      if (auto below = add_tree(path, found); !below) return below;
    }
    return {};
  }

  void run() {
    pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        handler_(FileNotice{{}, "Failed to wait for file changes: " + system_error_text(errno)});
        return;
      }
      // Stopping is looked at before reading, so events still queued at that point are dropped.
      if (fds[1].revents) return;
      const ssize_t length = ::read(inotify_.get(), buffer, sizeof buffer);
      if (length < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        handler_(FileNotice{{}, "Failed to read file changes: " + system_error_text(errno)});
        return;
      }
      for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        handle(*event);
        // Records vary in length: the 16-byte header is followed by `len` bytes of padded name, so
        // a record with `len` 16 moves the offset by 32.
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

  void handle(const inotify_event& event) {
    // Must come before the map lookup: an overflow event carries descriptor -1, which no folder
    // has, and would be dropped there.
    if (event.mask & IN_Q_OVERFLOW) {
      handler_(FileNotice{});
      return;
    }
    auto folder = folders_.find(event.wd);
    if (folder == folders_.end()) return;
    // The kernel sends this last event once a watch is gone, for instance after its folder was
    // deleted.
    if (event.mask & IN_IGNORED) {
      folders_.erase(folder);
      return;
    }
    std::string path = folder->second;
    // An event about the watched folder itself has no name, and its path is then the folder's own.
    if (event.len > 0 && event.name[0] != '\0') path += "/" + std::string(event.name);

    FileNotice notice{{path}, std::nullopt};
    const bool new_folder = (event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO));
    if (new_folder && !skip_(path)) {
      // A folder renamed inside the tree also comes through here, which replaces the old paths of
      // it and its subfolders in the map. On failure the error goes out first, then the notice
      // with the paths gathered so far.
      if (auto watched = add_tree(path, &notice.paths); !watched) {
        handler_(FileNotice{{}, watched.message()});
      }
    }
    handler_(notice);
  }

  const std::string root_;
  const SkipFolder skip_;
  const FileNoticeHandler handler_;
  Fd inotify_;
  Fd stop_;
  std::map<int, std::string> folders_;  // watch descriptor -> folder; the reader's own once started
  std::thread reader_;
};

}  // namespace

Result<std::unique_ptr<FileNotifier>> InotifyNotifierFactory::watch(const std::string& root,
                                                                    SkipFolder skip_folder,
                                                                    FileNoticeHandler handler) {
  // Calling an empty std::function throws, so a missing filter becomes one that skips nothing.
  if (!skip_folder) skip_folder = [](const std::string&) { return false; };
  auto notifier =
      std::make_unique<InotifyNotifier>(root, std::move(skip_folder), std::move(handler));
  if (auto started = notifier->start(); !started) return started.error();
  return std::unique_ptr<FileNotifier>(std::move(notifier));
}

}  // namespace kestry::platform
