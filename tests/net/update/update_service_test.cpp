/*
 * Runs the update check and the download against HTTP servers on loopback, with manifests signed
 * during the test. A typical test builds a host and a signer, derives settings from both, puts a
 * manifest on offer and then calls check_for_updates or download_pending_update. A download that
 * passes ends up in a PendingUpdate, from which the test takes it; a failed one is judged by the
 * start of its message and by what the PendingUpdate still holds. Two tests run their own server
 * because they need a chunked or a stalling body.
 */
#include "net/update/update_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_http.h"
#include "support/release_signing.h"

namespace kestry::net {
namespace {

using namespace std::chrono_literals;
using test::LoopbackReceiver;

// Tests look for this with rfind(text, 0) == 0, which is true just when the message starts with
// it, so the detail after it may vary.
const std::string kDownloadFailed = "Update download and signature verification failed: ";

// A release host on 127.0.0.1: the manifest at /manifest.json, packages by path.
struct ReleaseHost {
  // Guards manifest and packages, which the handler reads while answering and a test changes
  // through offer and serve.
  std::mutex mutex;
  std::string manifest;
  std::map<std::string, std::string> packages;
  // Declared after the data its handler uses, so it is built last and destroyed first. The handler
  // holds this, so the object has to stay where it was made.
  LoopbackReceiver server{[this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    if (request.path == "/manifest.json") {
      response.set_content(manifest, "application/json");
    } else if (auto it = packages.find(request.path); it != packages.end()) {
      response.set_content(it->second, "application/octet-stream");
    } else {
      response.status = 404;
    }
  }};

  // Replaces the manifest for later requests, which lets one host go through several releases in a
  // test.
  void offer(const Json& value) {
    std::lock_guard lock(mutex);
    manifest = dump_json(value);
  }
  // The path is matched whole against the request, so it starts with a slash; an unserved one
  // answers 404.
  void serve(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex);
    packages[path] = std::move(bytes);
  }
  std::string url(const std::string& path) const { return server.url(path); }
};

UpdateSettings settings_for(const ReleaseHost& host, const test::ReleaseSigner& signer) {
  UpdateSettings settings;
  settings.manifest_url = host.url("/manifest.json");
  settings.public_key = signer.public_key();
  settings.current_version = "0.3.8";
  settings.platform = "linux-x86_64";
  return settings;
}

TEST(UpdateCheck, NewerNoneAndWithoutNotesOrDate) {
  ReleaseHost host;
  test::ReleaseSigner signer;
  const auto settings = settings_for(host, signer);
  // signer.manifest leaves notes and pub_date out, so they are added here; the next offer goes
  // without them and shows the texts used in their place.
  Json offered = signer.manifest("0.3.9", "pkg", host.url("/p.tar"));
  offered["notes"] = "Faster search.";
  offered["pub_date"] = "2025-03-01T09:05:00Z";
  host.offer(offered);
  auto info = check_for_updates(false, settings);
  ASSERT_TRUE(info) << info.message();
  EXPECT_EQ(dump_json(*info),
            R"({"hasUpdate":true,"currentVersion":"0.3.8","latestVersion":"0.3.9",)"
            R"("releaseDate":"2025-03-01 9:05:00.0 +00:00:00","releaseNotes":"Faster search.",)"
            R"("isNetworkProhibited":false})");

  host.offer(signer.manifest("0.3.9", "pkg", host.url("/p.tar")));
  info = check_for_updates(false, settings);
  ASSERT_TRUE(info);
  EXPECT_EQ((*info)["releaseDate"], "Recent release");
  EXPECT_EQ((*info)["releaseNotes"], "Kestry v0.3.9 is now available.");

  host.offer(signer.manifest("0.3.8", "pkg", host.url("/p.tar")));
  info = check_for_updates(false, settings);
  ASSERT_TRUE(info);
  EXPECT_EQ(dump_json(*info),
            R"({"hasUpdate":false,"currentVersion":"0.3.8","latestVersion":"0.3.8",)"
            R"("releaseDate":"Current Build","releaseNotes":"Kestry v0.3.8 is the current stable )"
            R"(release. All cryptographic modules, local AI inference engines, and security )"
            R"(subsystems are up to date.","isNetworkProhibited":false})");
  // The download is given no result of the check; it reads the manifest still on offer, 0.3.8, and
  // finds nothing newer.
  PendingUpdate pending;
  EXPECT_EQ(download_pending_update(false, settings, pending, nullptr).message(),
            "No update available to download.");
}

TEST(UpdateCheck, RefusalsAndSettingsComeBeforeTheNetwork) {
  ReleaseHost host;
  test::ReleaseSigner signer;
  auto settings = settings_for(host, signer);
  PendingUpdate pending;
  EXPECT_EQ(check_for_updates(true, settings).message(),
            "Network connectivity is disabled. Enable network connectivity in Settings > Network "
            "to check for updates.");
  EXPECT_EQ(download_pending_update(true, settings, pending, nullptr).message(),
            "Network connectivity is disabled. Enable network connectivity in Settings > Network "
            "to download updates.");
  // With a manifest URL set, the bad key is what stops the check. Once the URL is cleared as well,
  // the key is still bad, yet the missing manifest is the reason reported.
  settings.public_key = std::string(152, 'A');
  EXPECT_EQ(check_for_updates(false, settings).message().rfind("Failed to initialize updater: ", 0),
            0u);
  settings.manifest_url.clear();
  EXPECT_EQ(check_for_updates(false, settings).message(),
            "Failed to initialize updater: no release manifest is configured");
  // The host counts requests, so zero here covers all the refusals above.
  EXPECT_EQ(host.server.hits(), 0);
  // The default build names no manifest, and an ordinary start takes no override.
  EXPECT_EQ(configured_update_settings(false, [](std::string_view) {
              return std::optional<std::string>("http://127.0.0.1:1/");
            }).manifest_url,
            "");
  // The first argument decides whether the lookup is used: with false even a getter that answers
  // any name leaves the URL empty, with true KESTRY_UPDATE_MANIFEST supplies it.
  EXPECT_EQ(configured_update_settings(true, [](std::string_view name) -> std::optional<std::string> {
              if (name == "KESTRY_UPDATE_MANIFEST") return "http://127.0.0.1:1/m";
              return std::nullopt;
            }).manifest_url,
            "http://127.0.0.1:1/m");
}

TEST(UpdateDownload, VerifiedPackageBecomesPending) {
  ReleaseHost host;
  test::ReleaseSigner signer;
  const auto settings = settings_for(host, signer);
  const std::string package(1000, 'p');
  host.serve("/p.tar", package);
  host.offer(signer.manifest("0.3.9", package, host.url("/p.tar")));
  PendingUpdate pending;
  std::vector<DownloadProgress> events;
  auto done = download_pending_update(false, settings, pending,
                                      [&](const DownloadProgress& p) { events.push_back(p); });
  ASSERT_TRUE(done) << done.message();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().downloaded_bytes, 1000u);
  EXPECT_EQ(events.back().total_bytes, 1000u);
  EXPECT_EQ(events.back().percent, 100u);
  auto update = pending.take();
  ASSERT_TRUE(update);
  EXPECT_EQ(std::string(update->package.begin(), update->package.end()), package);
  EXPECT_EQ(update->descriptor["version"], "0.3.9");
}

TEST(UpdateDownload, ProgressPercent) {
  // 333, 333 and 334 of 1,000 bytes.
  EXPECT_EQ(download_percent(333, 1000), 33u);
  // 66.6 gives 67, so the result is rounded and not cut off.
  EXPECT_EQ(download_percent(666, 1000), 67u);
  EXPECT_EQ(download_percent(1000, 1000), 100u);
  EXPECT_EQ(download_percent(5, 10), 50u);
  EXPECT_EQ(download_percent(1, 200), 1u);  // 0.5 rounds away from zero
  // A total of zero gives 0 instead of a division, an unknown total gives no percentage, and a
  // quotient too large for 32 bits stops at UINT32_MAX.
  EXPECT_EQ(download_percent(7, 0), 0u);
  EXPECT_EQ(download_percent(7, std::nullopt), std::nullopt);
  EXPECT_EQ(download_percent(UINT64_MAX, 1), UINT32_MAX);
  EXPECT_EQ(dump_json(to_json({333, 1000, 33})),
            R"({"downloadedBytes":333,"totalBytes":1000,"percent":33})");
  EXPECT_EQ(dump_json(to_json({333, std::nullopt, std::nullopt})),
            R"({"downloadedBytes":333,"totalBytes":null,"percent":null})");
}

TEST(UpdateDownload, ChunkedWithoutLengthGivesNulls) {
  test::ReleaseSigner signer;
  const std::string package(70000, 'c');
  // Captured by reference and filled in further down, because the package URL needs the port of a
  // server that already runs. No request is made before that.
  std::string manifest;
  LoopbackReceiver server([&](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/manifest.json") return response.set_content(manifest, "application/json");
    response.set_chunked_content_provider(
        "application/octet-stream", [&](size_t offset, httplib::DataSink& sink) {
          // httplib calls the provider again with the offset reached so far: 70000 bytes go out as
          // 20000, 20000, 20000 and 10000, and the call at 70000 ends the body through done().
          if (offset >= package.size()) {
            sink.done();
            return true;
          }
          return sink.write(package.data() + offset, std::min<size_t>(20000, package.size() - offset));
        });
  });
  manifest = dump_json(signer.manifest("0.3.9", package, server.url("/p.tar")));
  UpdateSettings settings;
  settings.manifest_url = server.url("/manifest.json");
  settings.public_key = signer.public_key();
  settings.current_version = "0.3.8";
  settings.platform = "linux-x86_64";
  PendingUpdate pending;
  std::vector<DownloadProgress> events;
  auto done = download_pending_update(false, settings, pending,
                                      [&](const DownloadProgress& p) { events.push_back(p); });
  ASSERT_TRUE(done) << done.message();
  ASSERT_FALSE(events.empty());
  uint64_t last = 0;
  for (const auto& event : events) {
    // A chunked response has no Content-Length, so total and percent stay empty. Starting from 0,
    // the strict comparison below also rules out an event that brings no new bytes.
    EXPECT_EQ(event.total_bytes, std::nullopt);
    EXPECT_EQ(event.percent, std::nullopt);
    EXPECT_GT(event.downloaded_bytes, last);
    last = event.downloaded_bytes;
  }
  EXPECT_EQ(last, package.size());
}

TEST(UpdateDownload, FailuresLeaveThePendingUpdateAsItWas) {
  ReleaseHost host;
  test::ReleaseSigner signer;
  test::ReleaseSigner other;
  const auto settings = settings_for(host, signer);
  const std::string package(1000, 'p');
  host.serve("/p.tar", package);
  std::string flipped = package;
  // One byte differs and the length does not, so a size check alone would let this body through.
  // /long.tar is the opposite case, 1005 bytes where the package has 1000.
  flipped[500] = 'q';
  host.serve("/flipped.tar", flipped);
  host.serve("/long.tar", package + "extra");

  Json bad_signature = signer.manifest("0.3.9", package, host.url("/p.tar"));
  // A real signature by the right key, but over another text.
  bad_signature["platforms"]["linux-x86_64"]["signature"] = signer.sign("something else");
  Json wrong_size = signer.manifest("0.3.9", package, host.url("/long.tar"));
  const struct Case {
    const char* name;
    Json manifest;
  } cases[] = {
      {"bad signature", bad_signature},
      {"another key", other.manifest("0.3.9", package, host.url("/p.tar"))},
      {"flipped byte", signer.manifest("0.3.9", package, host.url("/flipped.tar"))},
      {"older signed version", signer.manifest("0.3.9", package, host.url("/p.tar"), "0.3.7")},
      {"oversized body", wrong_size},
      {"missing package", signer.manifest("0.3.9", package, host.url("/absent.tar"))},
  };
  PendingUpdate pending;
  // An earlier update is stored first and shared by all cases, so a failure that cleared or
  // replaced it would show up, at the latest when the content is compared after the loop.
  pending.put({Json("earlier"), {1, 2, 3}});
  for (const auto& c : cases) {
    host.offer(c.manifest);
    auto done = download_pending_update(false, settings, pending, nullptr);
    ASSERT_FALSE(done) << c.name;
    EXPECT_EQ(done.message().rfind(kDownloadFailed, 0), 0u) << c.name << ": " << done.message();
    ASSERT_TRUE(pending.has_update()) << c.name;
  }
  auto kept = pending.take();
  EXPECT_EQ(kept->descriptor, Json("earlier"));
  EXPECT_EQ(kept->package, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(UpdateDownload, ForeignRedirectAndStalledPackage) {
  test::ReleaseSigner signer;
  // Target of the redirect, under another host name. It counts requests, so hits() of 0 shows that
  // the redirect was not followed.
  LoopbackReceiver foreign([](const httplib::Request&, httplib::Response& response) {
    response.status = 200;
  });
  const std::string package(4000, 's');
  std::string manifest;
  LoopbackReceiver server([&](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/away.json") {
      response.status = 302;
      response.set_header("Location",
                          "http://other.localhost:" + std::to_string(foreign.port()) + "/");
    } else if (request.path == "/manifest.json") {
      response.set_content(manifest, "application/json");
    } else {
      // Half the package, then nothing.
      response.set_content_provider(
          package.size(), "application/octet-stream",
          [&](size_t offset, size_t, httplib::DataSink& sink) {
            // 2000 of the 4000 promised bytes go out, then the handler sleeps for 4 s. The
            // low-speed window of 1 s is shorter, so the client gives up before the server ends
            // the response.
            if (offset == 0) return sink.write(package.data(), package.size() / 2);
            std::this_thread::sleep_for(4s);
            return false;
          });
    }
  });
  UpdateSettings settings;
  settings.public_key = signer.public_key();
  settings.current_version = "0.3.8";
  settings.platform = "linux-x86_64";
  settings.limits.low_speed_window = 1s;
  settings.manifest_url = server.url("/away.json");
  auto redirected = check_for_updates(false, settings);
  ASSERT_FALSE(redirected);
  EXPECT_EQ(redirected.message().rfind("Error checking for updates: ", 0), 0u)
      << redirected.message();
  EXPECT_EQ(foreign.hits(), 0);

  manifest = dump_json(signer.manifest("0.3.9", package, server.url("/p.tar")));
  settings.manifest_url = server.url("/manifest.json");
  PendingUpdate pending;
  auto stalled = download_pending_update(false, settings, pending, nullptr);
  ASSERT_FALSE(stalled);
  EXPECT_EQ(stalled.message().rfind(kDownloadFailed, 0), 0u) << stalled.message();
  // Half a package must not become pending.
  EXPECT_FALSE(pending.has_update());
}

}  // namespace
}  // namespace kestry::net
