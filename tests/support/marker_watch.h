// The markers a vault test plants in what the user writes, and a watch that reads every file
// below some folders again and again while the commands run, noting any file in which a marker
// appears in the clear.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kestry::test {

inline const std::vector<std::string> kMarkers = {
    "PlantedPageWords",
    "PlantedCoverLink",
    "PlantedTaskTitle",
    "PlantedEventTitle",
    "PlantedImageBytes",
    "plantedwordofmine",
    // The image as the front end sends it: "PlantedImageBytes" in base64.
    "UGxhbnRlZEltYWdlQnl0ZXM",
};

// Every file below the folders, read again and again until stopped; what it found, as
// "marker in file".
class MarkerWatch {
 public:
  explicit MarkerWatch(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {
    thread_ = std::thread([this] {
      while (!stop_) scan();
    });
  }
  ~MarkerWatch() { stop(); }

  std::set<std::string> stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
    }
    scan();
    std::lock_guard lock(mutex_);
    return found_;
  }

 private:
  void scan() {
    for (const std::filesystem::path& folder : folders_) {
      std::error_code ec;
      for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
           it.increment(ec)) {
        std::error_code type_error;
        if (!it->is_regular_file(type_error)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        for (const std::string& marker : kMarkers) {
          if (bytes.find(marker) == std::string::npos) continue;
          std::lock_guard lock(mutex_);
          found_.insert(marker + " in " + it->path().string());
        }
      }
    }
  }

  std::vector<std::filesystem::path> folders_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::set<std::string> found_;
  std::thread thread_;
};

}  // namespace kestry::test
