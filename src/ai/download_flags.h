// Per-persona download state, process-wide: whether a download runs and whether it was asked
// to stop. A download holds its persona through a `DownloadClaim`, so every way out of it lets
// the persona go again.
//
// Thread-safety: atomic flags; any thread.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace kestry::ai {

struct PersonaDownloadFlags {
  std::atomic<bool> in_progress{false};
  std::atomic<bool> cancel_requested{false};
};

// The flags of "oskel" or "toval" (any other id gives Toval's: callers pass parsed ids).
PersonaDownloadFlags& download_flags(std::string_view persona);

// Sets the cancel flag of the persona `model_id` names, or of both when it names none.
void request_model_download_cancel(const std::optional<std::string>& model_id);

class DownloadClaim {
 public:
  // Claims the persona; nothing when a download of it already runs.
  static std::optional<DownloadClaim> take(std::string_view persona);
  DownloadClaim(DownloadClaim&& other) noexcept : flags_(other.flags_) { other.flags_ = nullptr; }
  DownloadClaim(const DownloadClaim&) = delete;
  DownloadClaim& operator=(const DownloadClaim&) = delete;
  DownloadClaim& operator=(DownloadClaim&&) = delete;
  ~DownloadClaim() {
    if (flags_ != nullptr) flags_->in_progress.store(false);
  }

 private:
  explicit DownloadClaim(PersonaDownloadFlags& flags) : flags_(&flags) {}
  PersonaDownloadFlags* flags_;
};

}  // namespace kestry::ai
