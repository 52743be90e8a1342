/*
 * Runs download_model_weights() against an HTTPS server on loopback and checks the answer, the
 * files, the progress events and the requests made. A test usually calls configure() to write the
 * sources file, sets the server's answer, then calls download(), which passes in callbacks that
 * record events, engine starts and sockets. Time comes from a counter that moves on each reading,
 * so throttling does not depend on real speed. The partial file, the final file and the app config
 * carry over between downloads within a test, and the recorded events and requests pile up in the
 * same way.
 */
#include "ai/model_download.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ai/download_flags.h"
#include "ai/model_files.h"
#include "ai/model_sources.h"
#include "ai/model_status.h"
#include "common/sha256.h"
#include "config/config_store.h"
#include "platform/fake/scripted_hardware.h"
#include "support/file_text.h"
#include "support/loopback_https.h"

namespace kestry::ai {
namespace {

namespace fs = std::filesystem;
using test::LoopbackHttpsServer;

// Must equal the catalogue's file name for toval, because final_path() and part_path() are built
// from it.
constexpr const char* kTovalFile = "google_gemma-3-4b-it-Q5_K_M.gguf";

// The fixed seed gives the same bytes on every run, so digests and sizes are repeatable. Writing
// "GGUF" over the start keeps the length as long as size is at least 4.
std::string random_model(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  bytes.replace(0, 4, "GGUF");
  return bytes;
}

using test::read_file_text;

// Creates the parent directories first, so a test can place a file before any download has run.
void write_all(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  test::write_file_text(path, bytes);
}

struct Event {
  Json payload;
  int64_t at_ms;  // the test clock when it was sent
};

// Toval's file served from loopback: the hub at "dl.hub.localhost", the maker's host at
// "maker.localhost", both on one server; the catalogue size is the test model's.
class ModelDownload : public testing::Test {
 protected:
  // evil.localhost is given to the server like the other names, but configure() does not write it
  // into the sources. The redirect test relies on that difference.
  ModelDownload()
      : server({"hub.localhost", "*.hub.localhost", "*.cdn.localhost", "cdn.localhost",
                "maker.localhost", "evil.localhost"}),
        model(random_model(300000 + 7)) {}

  std::string url(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(server.port()) + path;
  }
  std::string hub_url() const { return url("dl.hub.localhost", "/toval.gguf?download=true"); }
  std::string maker_url() const { return url("maker.localhost", "/gguf/") + kTovalFile; }

  // Writes model-sources.json; `download_url` and the digest may be overridden.
  void configure(std::optional<std::string> download_url = std::nullopt, bool with_maker = true,
                 std::optional<std::string> digest = std::nullopt) {
    // Without an override, the digest and size describe the test model. The size has to be
    // replaced, since the built-in entry expects 2829562272 bytes and the test model has 300007.
    Json sources = {{"modelHubDomain", "hub.localhost"},
                    {"modelHubCdnDomain", "cdn.localhost"},
                    {"makerModelHost", "maker.localhost"},
                    {"caFile", server.ca_file().string()},
                    {"models",
                     {{"toval",
                       {{"sha256", digest.value_or(sha256_hex(model))},
                        {"downloadUrl", download_url.value_or(hub_url())},
                        {"sizeBytes", size_override.value_or(model.size())}}}}}};
    // Leaving this key out makes the hub the only address, so a failure there is the final answer
    // instead of leading to a second try.
    if (with_maker) sources["makerModelBaseUrl"] = url("maker.localhost", "/gguf/");
    write_all(model_sources_path(), dump_json(sources));
  }

  // Serves the model at every path, honouring ranges.
  void serve_model() {
    // For "bytes=100000-", substr(6) leaves "100000-" and stoull stops at the dash, so the body
    // starts at byte 100000 with status 206. A start beyond the end of the model would make substr
    // throw.
    server.answer([this](const httplib::Request& request, httplib::Response& response) {
      const auto range = request.get_header_value("Range");
      if (range.empty()) return LoopbackHttpsServer::stream(response, 200, model);
      const auto from = std::stoull(range.substr(6));
      LoopbackHttpsServer::stream(response, 206, model.substr(from));
    });
  }

  DownloadEnvironment environment() {
    DownloadEnvironment env;
    env.emit_progress = [this](const Json& payload) {
      // Reads the clock without moving it, so recording an event does not disturb the spacing
      // being measured. The event is stored before on_event runs, so a hook that cancels still
      // leaves its event in the list.
      events.push_back({payload, clock_ms.load()});
      if (on_event) on_event(payload);
    };
    // Each reading moves time on by step_ms. At 30 ms the readings after a report come 30, 60, 90
    // and 120 ms later, so the fourth is the first to pass a 100 ms limit.
    env.now = [this] {
      return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock_ms += step_ms));
    };
    env.initialize_model = [this](const std::string& persona, bool force) {
      inits.push_back(persona + (force ? " forced" : " unforced"));
    };
    // Looks at the descriptor while it is open and notes whether it is marked close-on-exec, which
    // keeps it from being inherited by a program started during a download.
    env.on_socket = [this](int fd) {
      sockets_cloexec.push_back((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
    };
    return env;
  }

  // Folds success and failure into one string, so a single comparison checks both the outcome and
  // its exact path or message.
  std::string download(const std::string& id = "toval", bool override_air_gap = false) {
    const auto env = environment();
    const auto result = download_model_weights(env, id, override_air_gap);
    return result ? "ok " + *result : "error " + result.message();
  }

  std::vector<std::string> stages() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.payload["stage"]);
    return out;
  }

  fs::path final_path() const { return models_dir() / kTovalFile; }
  fs::path part_path() const { return models_dir() / (std::string(kTovalFile) + ".part"); }

  LoopbackHttpsServer server;
  std::string model;
  // Grows over every download in a test; clear it before checking the first event of a second run.
  std::vector<Event> events;
  std::function<void(const Json&)> on_event;
  std::vector<std::string> inits;
  std::vector<bool> sockets_cloexec;
  std::optional<uint64_t> size_override;  // a catalogue size other than the model's
  std::atomic<int64_t> clock_ms{0};
  // A step of 100 ms or more makes the throttle let every reading through.
  int64_t step_ms = 30;
};

TEST_F(ModelDownload, FreshDownloadReportsThrottledProgressThenVerifies) {
  configure();
  serve_model();
  EXPECT_EQ(download(), "ok " + final_path().string());
  EXPECT_EQ(read_file_text(final_path()), model);
  EXPECT_FALSE(fs::exists(part_path()));
  // A verified download leaves its digest in the config, where a later call can find it without
  // hashing the file.
  EXPECT_EQ(config::app_config_snapshot()->model_checksums->at("toval"), sha256_hex(model));
  EXPECT_EQ(inits, std::vector<std::string>{"toval forced"});
  ASSERT_FALSE(sockets_cloexec.empty());
  for (bool cloexec : sockets_cloexec) EXPECT_TRUE(cloexec);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].range, "");

  // Four events guarantee at least two downloading ones before "verifying" and "complete", which
  // keeps the index arithmetic below in range.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front().payload["downloadedBytes"], 0);
  EXPECT_EQ(events.front().payload["modelId"], "toval");
  EXPECT_EQ(events[events.size() - 2].payload["stage"], "verifying");
  EXPECT_EQ(events.back().payload, Json({{"modelId", "toval"},
                                         {"downloadedBytes", model.size()},
                                         {"totalBytes", model.size()},
                                         {"percent", 100.0},
                                         {"speedBytesPerSec", 0},
                                         {"etaSeconds", 0},
                                         {"stage", "complete"}}));
  // Downloading events grow, are 100 ms apart (the first and the last excepted), and are
  // fewer than the pieces that arrived.
  const std::size_t downloading = events.size() - 2;
  const auto& last = events[downloading - 1].payload;
  EXPECT_EQ(last["downloadedBytes"], model.size());
  // All bytes have arrived, yet the figure stays at 99.9. The full 100 is kept for the "complete"
  // event, after the digest has been checked.
  EXPECT_DOUBLE_EQ(last["percent"].get<double>(), 99.9);
  EXPECT_GT(last["speedBytesPerSec"].get<uint64_t>(), 0u);
  for (std::size_t i = 1; i + 1 < downloading; ++i) {
    EXPECT_EQ(events[i].payload["stage"], "downloading");
    EXPECT_GT(events[i].payload["downloadedBytes"], events[i - 1].payload["downloadedBytes"]);
    if (i > 1) {
      EXPECT_GE(events[i].at_ms - events[i - 1].at_ms, 100);
    }
  }
  // Dividing the clock by its step gives the number of readings taken, for example 3000 / 30 =
  // 100. Fewer events than readings means that some were held back.
  EXPECT_LT(static_cast<int64_t>(downloading), clock_ms.load() / step_ms);
}

TEST_F(ModelDownload, ResumesWithRangeAndRestartsOnAFullAnswer) {
  configure();
  serve_model();
  // A true prefix of the model, so the old bytes and the 206 body join into a file with the right
  // digest.
  write_all(part_path(), model.substr(0, 100000));
  EXPECT_EQ(download(), "ok " + final_path().string());
  EXPECT_EQ(server.requests().at(0).range, "bytes=100000-");
  EXPECT_EQ(events.front().payload["downloadedBytes"], 100000);
  EXPECT_EQ(read_file_text(final_path()), model);

  // A server that ignores the range: the partial file starts again from nothing.
  fs::remove(final_path());
  (void)config::update_app_config([](config::AppConfig& c) { c.model_checksums.reset(); });
  // These bytes are not from the model. If any were kept in front of the full answer, the digest
  // and the final comparison would both fail.
  write_all(part_path(), std::string(120000, 'x'));
  server.answer([this](const httplib::Request&, httplib::Response& response) {
    LoopbackHttpsServer::stream(response, 200, model);
  });
  events.clear();
  EXPECT_EQ(download(), "ok " + final_path().string());
  // Index 1, because the server still holds the request from the first download.
  EXPECT_EQ(server.requests().at(1).range, "bytes=120000-");
  EXPECT_EQ(events.front().payload["downloadedBytes"], 0);
  EXPECT_EQ(read_file_text(final_path()), model);
}

TEST_F(ModelDownload, RangeNotSatisfiableRestartsOnceThenTheNextAddress) {
  configure();
  server.answer([this](const httplib::Request& request, httplib::Response& response) {
    // The Host header also carries the port, so only its start is compared.
    if (request.get_header_value("Host").starts_with("dl.hub.localhost")) {
      response.status = 416;
      return;
    }
    LoopbackHttpsServer::stream(response, 200, model);
  });
  // Some partial data is needed for the first request to carry a range. The 416 then causes one
  // retry without a range, and a second 416 moves the download on to the maker's address.
  write_all(part_path(), model.substr(0, 5000));
  EXPECT_EQ(download(), "ok " + final_path().string());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].range, "bytes=5000-");
  EXPECT_EQ(requests[1].range, "");  // the same address again, from the start
  EXPECT_TRUE(requests[1].host.starts_with("dl.hub.localhost"));
  EXPECT_TRUE(requests[2].host.starts_with("maker.localhost"));
}

TEST_F(ModelDownload, OversizeAndMismatchDropThePartialFile) {
  configure(std::nullopt, /*with_maker=*/false);
  server.answer([this](const httplib::Request&, httplib::Response& response) {
    // Ten bytes too many: 300017 against the configured 300007.
    LoopbackHttpsServer::stream(response, 200, model + "0123456789");
  });
  EXPECT_EQ(download(), "error Download stream from " + hub_url() +
                            " exceeded expected model size (" + std::to_string(model.size() + 10) +
                            " > " + std::to_string(model.size()) + " bytes).");
  EXPECT_FALSE(fs::exists(part_path()));

  // Wrong bytes from both addresses: the second's mismatch is the answer.
  configure();
  std::string wrong = model;
  // Flips one bit and keeps the length, so the size check passes and only the digest can tell the
  // files apart.
  wrong.back() ^= 1;
  server.answer([&wrong](const httplib::Request&, httplib::Response& response) {
    LoopbackHttpsServer::stream(response, 200, wrong);
  });
  EXPECT_EQ(download(), "error SHA-256 checksum mismatch: expected " + sha256_hex(model) +
                            ", got " + sha256_hex(wrong) + ".");
  EXPECT_FALSE(fs::exists(part_path()));
  EXPECT_FALSE(fs::exists(final_path()));
  // The count covers the whole test: one request for the oversized answer, then one to each of the
  // two addresses.
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(ModelDownload, CancelKeepsThePartialFileForTheNextRun) {
  configure();
  serve_model();
  step_ms = 1000;  // every piece reports
  // The first event reports 0 bytes, so the cancel waits for a later one. That way some data is
  // already in the partial file when the transfer stops.
  on_event = [](const Json& payload) {
    if (payload["downloadedBytes"].get<uint64_t>() > 0) request_model_download_cancel("toval");
  };
  EXPECT_EQ(download(), "error Model download cancelled by user.");
  const auto kept = fs::file_size(part_path());
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, model.size());
  EXPECT_TRUE(inits.empty());

  // Without this the hook would cancel the second run too. The earlier cancel request needs no
  // clean-up here, as a new download clears the flag when it starts.
  on_event = nullptr;
  EXPECT_EQ(download(), "ok " + final_path().string());
  EXPECT_EQ(server.requests().back().range, "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(read_file_text(final_path()), model);
}

TEST_F(ModelDownload, CancelReachesATransferThatWaitsForTheServer) {
  configure();
  // Headers, then nothing until the test lets go.
  auto release = std::make_shared<std::atomic<bool>>(false);
  // The handler and the body provider hold their own copies of the shared flag, so it stays valid
  // even if the server is still using it after the test body ends.
  server.answer([release](const httplib::Request&, httplib::Response& response) {
    response.status = 200;
    response.set_chunked_content_provider("application/octet-stream",
                                          [release](size_t, httplib::DataSink& sink) {
                                            while (!release->load()) std::this_thread::yield();
                                            sink.done();
                                            return true;
                                          });
  });
  // Passing no persona still stops the toval transfer, so the request is not tied to a name.
  on_event = [](const Json&) { request_model_download_cancel(std::nullopt); };
  EXPECT_EQ(download(), "error Model download cancelled by user.");
  // Set only after download() has returned, which proves that the cancel did not need the server
  // to send anything. Without it the provider would loop for ever.
  release->store(true);
  EXPECT_EQ(stages(), std::vector<std::string>{"downloading"});
  // The partial file is there even though no body byte arrived.
  EXPECT_TRUE(fs::exists(part_path()));
}

TEST_F(ModelDownload, RefusedAddressesAndRedirects) {
  // "/hop/" is five characters long, so substr(5) yields the hop number: /hop/1 leads to /hop/2,
  // and so on without end. Only the client's own limit can stop the chain.
  server.answer([this](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/off-list") {
      response.status = 302;
      response.set_header("Location", url("evil.localhost", "/toval.gguf"));
    } else if (request.path.starts_with("/hop/")) {
      response.status = 307;
      response.set_header(
          "Location",
          url("a.cdn.localhost", "/hop/" + std::to_string(std::stoi(request.path.substr(5)) + 1)));
    } else {
      response.status = 404;
    }
  });
  struct Case {
    std::string address;
    std::string error;
    std::size_t requests;  // reaching the server in this case
  };
  // The hop case makes requests for /hop/1 to /hop/10, and the redirect in the tenth answer is not
  // followed. A count of 0 means the address was refused before any connection. The bare
  // cdn.localhost is refused as a starting address, although a.cdn.localhost is accepted as a
  // redirect target.
  const std::vector<Case> cases = {
      {url("dl.hub.localhost", "/off-list"),
       "Connection to " + url("dl.hub.localhost", "/off-list") +
           " failed: Redirect to non-allowlisted host blocked: " +
           url("evil.localhost", "/toval.gguf"),
       1},
      {url("dl.hub.localhost", "/hop/1"),
       "Connection to " + url("dl.hub.localhost", "/hop/1") +
           " failed: Too many HTTP redirects while resolving model weights",
       10},
      {"http://dl.hub.localhost:" + std::to_string(server.port()) + "/toval.gguf",
       "Blocked outbound request to unapproved host in URL: http://dl.hub.localhost:" +
           std::to_string(server.port()) + "/toval.gguf",
       0},
      {url("127.0.0.1", "/toval.gguf"),
       "Blocked outbound request to unapproved host in URL: " + url("127.0.0.1", "/toval.gguf"), 0},
      {url("cdn.localhost", "/toval.gguf"),
       "Blocked outbound request to unapproved host in URL: " + url("cdn.localhost", "/toval.gguf"),
       0},
  };
  // The server's list keeps growing, so each case counts only what was added since the previous
  // one.
  std::size_t seen = 0;
  for (const auto& c : cases) {
    configure(c.address, /*with_maker=*/false);
    EXPECT_EQ(download(), "error " + c.error) << c.address;
    const auto requests = server.requests();
    EXPECT_EQ(requests.size() - seen, c.requests) << c.address;
    seen = requests.size();
  }
}

TEST_F(ModelDownload, CompleteFileAnswersAtOnce) {
  configure();
  serve_model();
  write_all(final_path(), model);
  // The file has the right size and its digest is on record, so the download can answer without
  // hashing or connecting.
  ASSERT_TRUE(config::update_app_config([this](config::AppConfig& c) {
    c.model_checksums = std::map<std::string, std::string>{{"toval", sha256_hex(model)}};
  }));
  EXPECT_EQ(download("gemma3"), "ok " + final_path().string());
  EXPECT_EQ(stages(), std::vector<std::string>{"complete"});
  EXPECT_TRUE(server.requests().empty());
  // The alias "gemma3" has become the persona id by this point. The start is unforced, unlike the
  // one after a fresh download.
  EXPECT_EQ(inits, std::vector<std::string>{"toval unforced"});
}

TEST_F(ModelDownload, CancelDuringTheRecheckKeepsTheFile) {
  // No stored digest: the present file is hashed again. A cancel repeated until the download
  // answers lands inside the hashing of a 1 GiB file (the download clears the flag as it
  // starts).
  size_override = 1ull << 30;
  // size_override must be set before this call, which writes it into the sources. The digest of 64
  // letters is not that of the file, so a recheck that missed the cancel could not end in success.
  configure(std::nullopt, true, std::string(64, 'a'));
  // Only four bytes are written; the resize then extends the file with zeros to the size the
  // sources expect.
  write_all(final_path(), "GGUF");
  fs::resize_file(final_path(), *size_override);
  std::atomic<bool> done{false};
  std::thread canceller([&done] {
    while (!done.load()) download_flags("toval").cancel_requested.store(true);
  });
  const auto answer = download();
  // Must come before join(), since the thread loops until it sees this flag.
  done.store(true);
  canceller.join();
  EXPECT_EQ(answer, "error Model download cancelled during verification.");
  // A cancelled check says nothing about the content, so the file must survive at its full size.
  EXPECT_EQ(fs::file_size(final_path()), *size_override);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ModelDownload, AirGapAndTheOnboardingOverride) {
  configure();
  serve_model();
  const std::string refused =
      "error Network connectivity is disabled. Enable network connectivity in Settings > "
      "Network & AI to download models.";
  // The override is honoured only while onboarding is unfinished, so both settings are fixed
  // before the first call.
  ASSERT_TRUE(config::update_app_config([](config::AppConfig& c) {
    c.network_prohibited = true;
    c.has_completed_onboarding = false;
  }));
  EXPECT_EQ(download("toval", false), refused);
  EXPECT_EQ(download("toval", true), "ok " + final_path().string());
  EXPECT_TRUE(inits.empty());  // no engine start with the override
  // Takes the finished file away so that the last call cannot be answered from it and has to face
  // the air gap again.
  fs::remove(final_path());
  ASSERT_TRUE(
      config::update_app_config([](config::AppConfig& c) { c.has_completed_onboarding = true; }));
  EXPECT_EQ(download("toval", true), refused);
  // Only the call with the accepted override reached the server; both refusals came before any
  // connection.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ModelDownload, OneDownloadPerPersona) {
  configure();
  serve_model();
  // The test holds the claim itself, which looks to download() like another download in progress,
  // with no second thread needed.
  auto claim = DownloadClaim::take("toval");
  ASSERT_TRUE(claim);
  EXPECT_EQ(download("toval"), "error A download for Toval is already in progress.");
  EXPECT_FALSE(DownloadClaim::take("toval"));
  // Claims are kept per persona, so a held toval does not block oskel.
  EXPECT_TRUE(DownloadClaim::take("oskel"));
  // Giving up the claim frees the persona for the next taker.
  claim.reset();
  EXPECT_TRUE(DownloadClaim::take("toval"));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ModelDownload, NothingConfiguredConnectsNowhere) {
  // The server is ready to answer although configure() is not called, so an empty request list
  // shows that the download did not try.
  serve_model();
  // A file of the catalogue's size placed by hand stays and is listed.
  write_all(final_path(), "GGUF");
  // With no sources file, the built-in size applies, so the file is stretched to exactly that many
  // bytes to be listed.
  fs::resize_file(final_path(), 2829562272);
  EXPECT_EQ(download(), "error Model download is unavailable: no model source is configured.");
  EXPECT_TRUE(fs::exists(final_path()));
  platform::fake::ScriptedHardware hardware;
  hardware.set({});
  const auto status = get_ai_status(hardware);
  EXPECT_EQ(status["tovalPath"], final_path().string());
  EXPECT_EQ(status["tovalSizeBytes"], 2829562272u);

  // A field of the wrong type makes the whole file unreadable. The download then reports the
  // reading error instead of claiming that nothing is configured.
  write_all(model_sources_path(), R"({"caFile": 7})");
  EXPECT_EQ(download(),
            "error Model download is unavailable: model-sources.json: invalid type: "
            "integer `7`, expected a string");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(sockets_cloexec.empty());
  // The broken sources file is still in place, yet the answer is about the identifier, so the name
  // is checked first.
  EXPECT_EQ(download("nope"), "error Invalid model identifier. Expected 'oskel' or 'toval'.");
}

TEST(ModelDiskSpace, MessageInGigabytesWithTwoDecimals) {
  // A gigabyte here is 2^30 bytes. 2829562272 plus the buffer of 536870912 is 3366433184, which
  // divided by 1073741824 is about 3.135 and prints as 3.14.
  EXPECT_EQ(check_disk_space(2829562272, 1073741824).message(),
            "Insufficient disk space to download model weights. Required: 3.14 GB (including 512 "
            "MB safety buffer), Available: 1.00 GB.");
  EXPECT_EQ(check_disk_space(8774965728, 0).message(),
            "Insufficient disk space to download model weights. Required: 8.67 GB (including 512 "
            "MB safety buffer), Available: 0.00 GB.");
  // Space that exactly covers the model and the buffer is enough; the limit is inclusive.
  EXPECT_EQ(*check_disk_space(100, 536870912 + 100), 536870912u + 100);
  // Unknown free space does not block a download, even for a size to which the buffer could not be
  // added without overflow.
  EXPECT_TRUE(check_disk_space(UINT64_MAX, std::nullopt));
}

}  // namespace
}  // namespace kestry::ai
