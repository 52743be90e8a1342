// An update through the headless host: the manifest and key from the environment (honoured
// there only), the download from a loopback release host, the install through the fake
// installer, which ends the process with status 0.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "kestry_version.h"
#include "support/invoke_host.h"
#include "support/loopback_http.h"
#include "support/release_signing.h"

namespace kestry {
namespace {

// Drives the update commands through a host process against a local HTTP server, whose address and
// signing key go into the environment before the host starts. One test follows check, download and
// apply to the end; the other prohibits the network first and uses the server's hit count to show
// that nothing was requested.
TEST(UpdateHost, DownloadsVerifiesAndInstallsThroughTheFake) {
  test::ReleaseSigner signer;
  const std::string package(5000, 'u');
  std::string manifest;
  // The manifest is captured by reference because it must contain the server's own address, which
  // is known only once the server exists. It is filled in below, before the host can ask for it.
  test::LoopbackReceiver host([&](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/manifest.json") {
      response.set_content(manifest, "application/json");
    } else {
      response.set_content(package, "application/octet-stream");
    }
  });
  manifest = dump_json(signer.manifest("99.0.0", package, host.url("/p.tar")));
  ::setenv("KESTRY_UPDATE_MANIFEST", host.url("/manifest.json").c_str(), 1);
  ::setenv("KESTRY_UPDATE_KEY", signer.public_key().c_str(), 1);

  auto run = test::run_host(R"({"cmd":"check_for_updates"})"
                            "\n"
                            R"({"cmd":"download_update"})"
                            "\n"
                            R"({"cmd":"apply_update"})"
                            "\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  // Stops the test here, since indexing the lines below needs them to exist.
  ASSERT_GE(run.lines.size(), 3u) << run.errors;
  EXPECT_EQ(run.lines[0]["value"]["latestVersion"], "99.0.0");
  EXPECT_EQ(run.lines[0]["value"]["currentVersion"], kVersion);
  // Progress events share the output with the answers, so all lines are searched rather than one
  // fixed position.
  bool progressed = false;
  for (const auto& line : run.lines) {
    if (line.value("event", "") == "update-download-progress") {
      progressed = true;
      EXPECT_EQ(line["payload"]["totalBytes"], 5000);
    }
    // apply_update ends the process before it answers.
    EXPECT_FALSE(line.contains("ok") && line["ok"] == false) << dump_json(line);
  }
  EXPECT_TRUE(progressed);
}

TEST(UpdateHost, AirGapRefusalsTouchNoServer) {
  test::LoopbackReceiver host([](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
  });
  ::setenv("KESTRY_UPDATE_MANIFEST", host.url("/manifest.json").c_str(), 1);
  ::setenv("KESTRY_UPDATE_KEY", test::ReleaseSigner().public_key().c_str(), 1);
  auto run = test::run_host(
      R"({"cmd":"save_settings","args":{"settings":{"networkProhibited":true}}})"
      "\n"
      R"({"cmd":"check_for_updates"})"
      "\n"
      R"({"cmd":"download_update"})"
      "\n"
      R"({"cmd":"install_update"})"
      "\n");
  // Keeping only lines with "ok" drops events, so an answer's index equals its command's place in
  // the script: 0 saves the setting, 3 installs.
  std::vector<Json> answers;
  for (const auto& line : run.lines) {
    if (line.contains("ok")) answers.push_back(line);
  }
  ASSERT_EQ(answers.size(), 4u) << run.errors;
  EXPECT_EQ(answers[0]["ok"], true) << dump_json(answers[0]);
  EXPECT_EQ(answers[1]["error"],
            "Network connectivity is disabled. Enable network connectivity in Settings > Network "
            "to check for updates.");
  // Installing is refused with the same text as downloading.
  for (int i : {2, 3}) {
    EXPECT_EQ(answers[i]["error"],
              "Network connectivity is disabled. Enable network connectivity in Settings > "
              "Network to download updates.");
  }
  // The error texts alone would not rule out a request sent before the refusal.
  EXPECT_EQ(host.hits(), 0);
}

}  // namespace
}  // namespace kestry
