/*
 * Fetches a persona's model file over HTTPS into a ".part" file, checks its SHA-256 digest and
 * renames it to its final name. download_model_weights makes the checks that need no transfer,
 * then hands the addresses to ModelDownload. There run tries them in turn: attempt picks the
 * resume point, transfer makes the requests and follows redirects, and verify checks and renames.
 * The partial file on disk is what carries over from one address, or one call, to the next. The
 * persona's cancel flag is polled between and during transfers.
 */
#include "ai/model_download.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>
#include <vector>

#include "ai/download_flags.h"
#include "ai/model_catalogue.h"
#include "ai/model_digest.h"
#include "ai/model_files.h"
#include "ai/model_sources.h"
#include "ai/model_url_policy.h"
#include "ai/persona.h"
#include "common/atomic_file.h"
#include "common/https_client.h"
#include "common/sha256.h"
#include "common/unicode.h"
#include "common/unique_fd.h"
#include "config/config_store.h"
#include "platform/disk_space.h"

namespace kestry::ai {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kCancelled = "Model download cancelled by user.";
constexpr uint64_t kSafetyMargin = 536870912;

std::string errno_text() {
  return describe_os_error(std::error_code(errno, std::system_category()));
}

uint64_t length_or_zero(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

void remove_quietly(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void emit_progress(const DownloadEnvironment& env, const std::string& persona, uint64_t total,
                   uint64_t downloaded, double percent, uint64_t speed, uint64_t eta,
                   const char* stage) {
  if (!env.emit_progress) return;
  Json payload = Json::object();
  payload["modelId"] = persona;
  payload["downloadedBytes"] = downloaded;
  payload["totalBytes"] = total;
  payload["percent"] = percent;
  payload["speedBytesPerSec"] = speed;
  payload["etaSeconds"] = eta;
  payload["stage"] = stage;
  env.emit_progress(payload);
}

// What ends a download at once (success with the digest, or a final error); an attempt that
// returns nothing has recorded its error and the next address is tried.
using AttemptEnd = std::optional<Result<std::string>>;

class ModelDownload {
 public:
  ModelDownload(const DownloadEnvironment& env, std::string persona, ModelSpec model,
                ModelSources sources, HttpsClient client)
      : env_(env),
        persona_(std::move(persona)),
        model_(std::move(model)),
        sources_(std::move(sources)),
        client_(std::move(client)),
        cancel_(download_flags(persona_).cancel_requested),
        final_path_(models_dir() / model_.filename),
        part_path_(models_dir() / (model_.filename + ".part")) {}

  // The addresses in order, each tried until one ends the download.
  Result<std::string> run(const std::vector<std::string>& addresses) {
    // Each failed attempt overwrites last_error_, so the caller sees the error of the last address
    // tried.
    for (const auto& address : addresses) {
      if (auto end = attempt(address)) return std::move(*end);
    }
    if (last_error_.empty())
      return fail("Failed to download model weights from allowlisted endpoints.");
    return fail(last_error_);
  }

 private:
  void emit(uint64_t downloaded, double percent, uint64_t speed, uint64_t eta,
            const char* stage) const {
    emit_progress(env_, persona_, model_.size_bytes, downloaded, percent, speed, eta, stage);
  }

  AttemptEnd attempt(const std::string& address) {
    bool restarted = false;
    while (true) {
      if (cancel_.load()) return Result<std::string>(fail(kCancelled));
      // The length is read from disk on each pass, so a second address goes on from what the first
      // one left. With 100 bytes expected, a partial file of 40 asks for the rest, one of 100 goes
      // straight to verify, and one of 120 cannot be a beginning of the file and is deleted.
      uint64_t offset = length_or_zero(part_path_);
      if (offset > model_.size_bytes) {
        remove_quietly(part_path_);
        offset = 0;
      }
      if (offset < model_.size_bytes) {
        const auto outcome = transfer(address, offset);
        // One fresh start is allowed per address. After it the offset is normally 0 and transfer
        // no longer answers `restart`; `restarted` ends the loop should the partial file have
        // resisted removal.
        if (outcome == Outcome::restart && !restarted) {
          remove_quietly(part_path_);
          restarted = true;
          continue;
        }
        if (outcome == Outcome::restart) {
          last_error_ = fmt::format("Server returned HTTP 416 for {}", address);
          return std::nullopt;
        }
        if (outcome == Outcome::finished) return std::move(final_);
        if (outcome == Outcome::next) return std::nullopt;
      }
      return verify();
    }
  }

  // `next` leaves its reason in last_error_, `finished` leaves its result in final_, and `restart`
  // asks for a request without a range.
  enum class Outcome { complete, next, restart, finished };

  // One GET of the remaining bytes, redirects followed by hand. `complete` when the partial
  // file now holds every byte.
  Outcome transfer(const std::string& address, uint64_t offset) {
    std::vector<std::string> visited = {address};
    std::string location = address;
    std::vector<std::string> headers = {"User-Agent: Kestry-Workspace/1.0"};
    if (offset > 0) headers.push_back(fmt::format("Range: bytes={}-", offset));
    const HttpsRequest request_base{"", headers, sources_.ca_file.value_or(""),
                                    std::chrono::seconds(20)};
    while (true) {
      // Every hop gets its own Stream, so the status of a redirect is not mistaken for that of the
      // final answer. The handlers hold references to it and must not be used after this pass.
      Stream stream;
      stream.offset = offset;
      HttpsRequest request = request_base;
      request.url = location;
      HttpsHandlers handlers;
      handlers.on_socket = env_.on_socket;
      handlers.on_head = [&](long status) {
        stream.head = true;
        stream.status = status;
        if (is_redirect(status)) return false;
        open_partial(stream, status);
        return true;
      };
      handlers.on_body = [&](std::string_view chunk) { return take_chunk(stream, address, chunk); };
      handlers.keep_going = [&] {
        if (cancel_.load()) stream.cancelled = true;
        return !stream.cancelled;
      };
      auto response = client_.get(request, handlers);
      // The file is closed before the outcome is judged, so a later rename, deletion or length
      // check finds it finished.
      close_partial(stream);
      // What the handlers recorded comes first: they may have broken the transfer off themselves,
      // and the response would then not name the real cause.
      if (stream.fatal) {
        final_ = std::move(stream.fatal);
        return Outcome::finished;
      }
      if (stream.cancelled) {
        final_ = Result<std::string>(fail(kCancelled));
        return Outcome::finished;
      }
      if (!stream.head || (!response && is_redirect(stream.status))) {
        last_error_ = fmt::format("Connection to {} failed: {}", address,
                                  response ? "no response" : response.message());
        return Outcome::next;
      }
      if (response && is_redirect(stream.status) && response->redirect_url) {
        // Each target is checked before it is requested, and `visited` gives the check the
        // addresses already used.
        if (auto allowed = check_model_redirect(sources_, *response->redirect_url, visited);
            !allowed) {
          last_error_ = fmt::format("Connection to {} failed: {}", address, allowed.message());
          return Outcome::next;
        }
        location = *response->redirect_url;
        visited.push_back(location);
        continue;
      }
      // 416 means the server cannot serve the requested range. At offset 0 no range was sent, so
      // it then counts as an ordinary HTTP error.
      if (stream.status == 416 && offset > 0) return Outcome::restart;
      if (stream.status < 200 || stream.status > 299) {
        last_error_ = fmt::format("Server returned HTTP {} for {}", stream.status, address);
        return Outcome::next;
      }
      if (!stream.error.empty()) {
        last_error_ = stream.error;
      } else if (!response) {
        last_error_ = "Network stream interrupted: " + response.message();
      } else if (stream.downloaded == model_.size_bytes) {
        // There is a hash only when the body was written from byte 0; after a resume verify has to
        // read the file.
        if (stream.hash) streamed_digest_ = stream.hash->finish_hex();
        return Outcome::complete;
      } else {
        // The body ended early without an error. The partial file stays, so the next address can
        // resume it.
        last_error_ = fmt::format("Incomplete download from {}: received {} of {} bytes.", address,
                                  stream.downloaded, model_.size_bytes);
      }
      return Outcome::next;
    }
  }

  struct Stream {
    uint64_t offset = 0;  // bytes already in the partial file when the request was sent
    bool head = false;
    long status = 0;
    UniqueFd file;
    uint64_t start_bytes = 0;  // bytes present when the body began
    uint64_t downloaded = 0;
    Clock::time_point started;
    Clock::time_point last_event;
    std::string error;  // what ended this attempt's body
    bool oversize = false;
    bool cancelled = false;
    AttemptEnd fatal;
    // The digest of the body as written, when the file was begun from nothing: the check
    // after the transfer then needs no second read of the whole file.
    std::optional<Sha256Stream> hash;
  };

  void open_partial(Stream& stream, long status) {
    if (status < 200 || status > 299) return;
    // Only 206 means that the body starts at the offset. With 40 bytes on disk, a 206 appends and
    // counts on from 40, while a 200 sends the whole file again, so the old bytes are cut off and
    // counting starts at 0.
    const bool resume = status == 206 && stream.offset > 0;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (resume ? O_APPEND : O_TRUNC);
    stream.file = UniqueFd(::open(part_path_.c_str(), flags, 0644));
    if (!stream.file.valid()) {
      stream.fatal =
          Result<std::string>(fail((resume ? "Failed to open temporary model file for resume: "
                                           : "Failed to create temporary model file: ") +
                                   errno_text()));
      return;
    }
    stream.start_bytes = stream.downloaded = resume ? stream.offset : 0;
    if (!resume) stream.hash.emplace();
    stream.started = env_.now();
    // Set back 200 ms, past the 100 ms limit in take_chunk, so the first chunk reports progress at
    // once.
    stream.last_event = stream.started - std::chrono::milliseconds(200);
    emit(stream.downloaded, percent_of(stream.downloaded), 0, 0, "downloading");
  }

  bool take_chunk(Stream& stream, const std::string& address, std::string_view chunk) {
    // Without an open file, as after an error status, the body is refused, so an error page never
    // reaches the partial file.
    if (!stream.file.valid() || stream.fatal) return false;
    if (cancel_.load()) {
      stream.cancelled = true;
      return false;
    }
    const uint64_t total = stream.downloaded > std::numeric_limits<uint64_t>::max() - chunk.size()
                               ? std::numeric_limits<uint64_t>::max()
                               : stream.downloaded + chunk.size();
    // Tested before the write, so no byte past the expected size reaches the disk. The sum above
    // stops at the maximum, as a wrapped one would look small and pass.
    if (total > model_.size_bytes) {
      stream.error =
          fmt::format("Download stream from {} exceeded expected model size ({} > {} bytes).",
                      address, total, model_.size_bytes);
      stream.oversize = true;
      return false;
    }
    for (std::size_t written = 0; written < chunk.size();) {
      const ssize_t n = ::write(stream.file.get(), chunk.data() + written, chunk.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        stream.error = "Disk write error while downloading model: " + errno_text();
        return false;
      }
      written += static_cast<std::size_t>(n);
    }
    // Added only after the whole chunk is written, so the digest covers just the bytes handed to
    // the file.
    if (stream.hash) stream.hash->add(chunk);
    stream.downloaded = total;
    const auto now = env_.now();
    if (now - stream.last_event >= std::chrono::milliseconds(100) ||
        stream.downloaded == model_.size_bytes) {
      // At least a millisecond, so the division below is never by zero.
      const double elapsed =
          std::max(0.001, std::chrono::duration<double>(now - stream.started).count());
      // Only the bytes of this transfer count. Resumed at 400 and now at 1000 after 2 s, the rate
      // is 600 / 2 = 300; with 2500 expected, 1500 / 300 gives 5 s to go.
      const double rate = static_cast<double>(stream.downloaded - stream.start_bytes) / elapsed;
      // Converting a double beyond the integer's range is undefined, so rates near 2^64, about
      // 1.84e19, are clamped first.
      const uint64_t speed = rate <= 0        ? 0
                             : rate >= 1.8e19 ? std::numeric_limits<uint64_t>::max()
                                              : static_cast<uint64_t>(rate);
      const uint64_t eta = speed > 0 ? (model_.size_bytes - stream.downloaded) / speed : 0;
      emit(stream.downloaded, percent_of(stream.downloaded), speed, eta, "downloading");
      stream.last_event = now;
    }
    return true;
  }

  void close_partial(Stream& stream) {
    if (!stream.file.valid()) return;
    ::fdatasync(stream.file.get());
    stream.file.reset();
    // After an oversize body the partial file is dropped, so the next address starts from nothing
    // and does not build on it.
    if (stream.oversize) remove_quietly(part_path_);
  }

  AttemptEnd verify() {
    emit(model_.size_bytes, 99.9, 0, 0, "verifying");
    auto digest = streamed_digest_ ? match_model_digest(*streamed_digest_, model_.sha256)
                                   : verify_model_sha256(part_path_, model_.sha256, cancel_);
    // Used once. Left in place, it would stand for a file that a later address has changed.
    streamed_digest_.reset();
    if (!digest) {
      // A cancelled check keeps the partial file for a later resume; any other failure deletes it,
      // as resuming would only keep the wrong bytes.
      if (cancel_.load()) return Result<std::string>(digest.error());
      remove_quietly(part_path_);
      last_error_ = digest.message();
      return std::nullopt;
    }
    remove_quietly(final_path_);
    if (auto renamed = rename_replace(part_path_, final_path_)) {
      return Result<std::string>(
          fail("Failed to finalize verified model file: " + describe_os_error(renamed)));
    }
    (void)fsync_directory(models_dir());
    emit(model_.size_bytes, 100.0, 0, 0, "complete");
    return digest;
  }

  double percent_of(uint64_t downloaded) const {
    // Avoids a division by zero. The cap of 99.9 leaves 100 to the "complete" event, so 50 of 200
    // bytes gives 25.0 and 200 of 200 gives 99.9.
    if (model_.size_bytes == 0) return 99.9;
    return std::min(
        99.9, static_cast<double>(downloaded) / static_cast<double>(model_.size_bytes) * 100.0);
  }

  // Members are initialised in this order: cancel_ needs persona_, and the two paths need model_.
  const DownloadEnvironment& env_;
  std::string persona_;
  ModelSpec model_;
  ModelSources sources_;
  HttpsClient client_;
  std::atomic<bool>& cancel_;
  fs::path final_path_;
  fs::path part_path_;
  std::string last_error_;
  AttemptEnd final_;
  std::optional<std::string> streamed_digest_;
};

// An already complete final file: the stored digest, else a fresh check.
Result<bool> final_file_complete(const fs::path& final_path, const ModelSpec& model,
                                 const std::string& persona, const std::atomic<bool>& cancel) {
  std::error_code ec;
  const auto size = fs::file_size(final_path, ec);
  if (ec || size != model.size_bytes) return false;
  const auto config = config::app_config_snapshot();
  std::optional<std::string> stored;
  if (config->model_checksums) {
    if (auto found = config->model_checksums->find(persona);
        found != config->model_checksums->end()) {
      stored = found->second;
    }
  }
  // A matching size and recorded digest save reading the whole file again.
  if (stored_checksum_matches(stored, model)) return true;
  auto digest = verify_model_sha256(final_path, model.sha256, cancel);
  // Only a cancel is an error. A mismatch or a failed read gives false, and the caller then
  // fetches the file anew.
  if (!digest && cancel.load()) return digest.error();
  return digest.ok();
}

}  // namespace

Result<uint64_t> check_disk_space(uint64_t missing, std::optional<uint64_t> free_bytes) {
  // Unknown free space does not block the download; it counts as unlimited.
  if (!free_bytes) return std::numeric_limits<uint64_t>::max();
  const uint64_t required = missing > std::numeric_limits<uint64_t>::max() - kSafetyMargin
                                ? std::numeric_limits<uint64_t>::max()
                                : missing + kSafetyMargin;
  // With 1 GiB missing, 1073741824 + 536870912 = 1610612736 bytes are required, shown as 1.50 GB.
  if (*free_bytes >= required) return *free_bytes;
  constexpr double kGiB = 1073741824.0;
  return fail(fmt::format(
      "Insufficient disk space to download model weights. Required: {:.2f} GB (including 512 MB "
      "safety buffer), Available: {:.2f} GB.",
      static_cast<double>(required) / kGiB, static_cast<double>(*free_bytes) / kGiB));
}

Result<std::string> download_model_weights(const DownloadEnvironment& env,
                                           std::string_view model_id,
                                           bool allow_onboarding_override) {
  const auto persona = parse_persona(model_id);
  if (!persona) return fail("Invalid model identifier. Expected 'oskel' or 'toval'.");
  auto model = builtin_model_spec(*persona);
  if (!model) return fail("Model '" + *persona + "' not found in models.json manifest.");

  // The override exists for the first-run set-up only; once onboarding is done the air-gap
  // setting holds without exception.
  const auto config = config::app_config_snapshot();
  const bool onboarding = !config->has_completed_onboarding.value_or(false);
  if (config->network_prohibited.value_or(false) && !(allow_onboarding_override && onboarding)) {
    return fail(
        "Network connectivity is disabled. Enable network connectivity in Settings > "
        "Network & AI to download models.");
  }
  auto sources = load_model_sources();
  if (!sources)
    return fail("Model download is unavailable: model-sources.json: " + sources.message());
  apply_model_source(*sources, *model);
  if (model->download_url.empty() || model->sha256.empty()) {
    return fail("Model download is unavailable: no model source is configured.");
  }

  auto claim = DownloadClaim::take(*persona);
  if (!claim) {
    return fail("A download for " + persona_display_name(*persona) + " is already in progress.");
  }
  auto& cancel = download_flags(*persona).cancel_requested;
  // Cleared only once the claim is held; earlier, a second call would wipe the cancel request of
  // the download already running.
  cancel.store(false);

  const fs::path folder = models_dir();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("Failed to create models directory: " + describe_os_error(ec));
  const fs::path final_path = folder / model->filename;
  const fs::path part_path = folder / (model->filename + ".part");
  (void)is_gguf_file(final_path, model->size_bytes);

  auto complete = final_file_complete(final_path, *model, *persona, cancel);
  if (!complete) return complete.error();  // cancelled while re-checking: the file stays
  if (*complete) {
    emit_progress(env, *persona, model->size_bytes, model->size_bytes, 100.0, 0, 0, "complete");
    if (!allow_onboarding_override && env.initialize_model) env.initialize_model(*persona, false);
    return path_to_utf8(final_path);
  }
  // Removed before the space check, so the room it took can count as free.
  remove_quietly(final_path);

  uint64_t partial = length_or_zero(part_path);
  // attempt repeats this test, but here it also keeps the subtraction below from wrapping around.
  if (partial > model->size_bytes) {
    remove_quietly(part_path);
    partial = 0;
  }
  if (auto space =
          check_disk_space(model->size_bytes - partial, platform::free_bytes_for_user(folder));
      !space) {
    return space.error();
  }

  std::vector<std::string> addresses = {model->download_url};
  if (sources->maker_model_base_url) {
    // The base and the file name are joined as they are, so the base must bring its own trailing
    // slash.
    std::string second = *sources->maker_model_base_url + model->filename;
    if (second != addresses.front()) addresses.push_back(std::move(second));
  }
  // All addresses are checked before the first request, so one refused address stops the download
  // even if another is allowed.
  for (const auto& address : addresses) {
    if (!is_allowlisted_model_url(*sources, address)) {
      return fail("Blocked outbound request to unapproved host in URL: " + address);
    }
  }
  auto client = HttpsClient::create();
  if (!client) return fail("Failed to initialize HTTPS client: " + client.message());

  auto digest = ModelDownload(env, *persona, *model, *sources, std::move(*client)).run(addresses);
  if (!digest) return digest.error();
  (void)config::update_app_config([&](config::AppConfig& c) {
    // The recorded digest lets final_file_complete skip hashing next time; if the save fails, the
    // next call merely hashes again.
    if (!c.model_checksums) c.model_checksums.emplace();
    (*c.model_checksums)[*persona] = *digest;
  });
  if (!allow_onboarding_override && env.initialize_model) env.initialize_model(*persona, true);
  return path_to_utf8(final_path);
}

}  // namespace kestry::ai
