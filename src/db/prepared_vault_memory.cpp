#include "db/prepared_vault_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <system_error>
#include <utility>

#include "common/aes_gcm.h"
#include "common/unique_fd.h"
#include "db/vault_image.h"
#include "db/workspace_location.h"

namespace kestry::db {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSealedFrame = kAesGcmNonceSize + kAesGcmTagSize;
// Filled this much at a time, so that a dropped preparation stops soon.
constexpr std::size_t kFillStep = std::size_t{4} << 20;

// The size of the sealed image in `file`; nothing for a missing, empty or plain file.
std::optional<std::size_t> sealed_image_size(const fs::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size <= kSealedFrame) return std::nullopt;
  std::array<std::uint8_t, 16> header{};
  if (::pread(fd.get(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()) ||
      is_plain_database(header)) {
    return std::nullopt;
  }
  return size;
}

std::optional<PreparedMemory> prepare(const fs::path& file, const std::atomic<bool>& stopped) {
  const std::optional<std::size_t> sealed = sealed_image_size(file);
  if (!sealed) return std::nullopt;
  auto memory = open_vault_memory_database();
  if (!memory) return std::nullopt;
  auto written = MemoryFile::of(memory->keeper);
  if (!written) return std::nullopt;
  // Each write past the end makes SQLite fill the gap before it with zeros.
  const std::size_t plain = *sealed - kSealedFrame;
  static constexpr std::array<std::uint8_t, 1> kZero{};
  // Stopped part way, what is filled still serves: the load fills the rest as it writes.
  for (std::size_t end = std::min(kFillStep, plain);
       !stopped.load(std::memory_order_relaxed); end = std::min(end + kFillStep, plain)) {
    if (!written->write(kZero, end - 1)) return std::nullopt;
    if (end == plain) break;
  }
  return PreparedMemory{file, *sealed, std::move(*memory)};
}

}  // namespace

PreparedVaultMemory PreparedVaultMemory::start(const std::optional<std::string>& workspace) {
  PreparedVaultMemory prepared;
  prepared.stopped_ = std::make_unique<std::atomic<bool>>(false);
  try {
    prepared.ready_ = std::async(std::launch::async, prepare, workspace_db_path(workspace),
                                 std::cref(*prepared.stopped_));
  } catch (const std::system_error&) {
    prepared.stopped_.reset();  // no thread: the load fills its memory itself
  }
  return prepared;
}

PreparedVaultMemory& PreparedVaultMemory::operator=(PreparedVaultMemory&& other) noexcept {
  if (this != &other) {
    stop();
    stopped_ = std::move(other.stopped_);
    ready_ = std::move(other.ready_);
  }
  return *this;
}

PreparedVaultMemory::~PreparedVaultMemory() { stop(); }

void PreparedVaultMemory::stop() {
  if (!ready_.valid()) return;
  stopped_->store(true, std::memory_order_relaxed);
  ready_.wait();
  ready_ = {};
}

void PreparedVaultMemory::wait() const {
  if (ready_.valid()) ready_.wait();
}

std::optional<PreparedMemory> PreparedVaultMemory::take() {
  if (!ready_.valid()) return std::nullopt;
  // What is left to fill costs no more in the load, where it overlaps the opening of the pieces.
  stopped_->store(true, std::memory_order_relaxed);
  return ready_.get();
}

}  // namespace kestry::db
