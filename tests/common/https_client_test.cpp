/*
 * Checks how a URL is split into scheme and host, then runs the client against a local TLS server.
 * The server counts requests and the head callback records statuses, so a refused call can be told
 * from one that got through.
 */
#include "common/https_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/loopback_https.h"

namespace kestry {
namespace {

using test::LoopbackHttpsServer;

TEST(UrlHost, SchemeAndLowerCasedHost) {
  EXPECT_EQ(url_host("https://DL.Hub.LOCALHOST:8443/a?b=c")->host, "dl.hub.localhost");
  EXPECT_EQ(url_host("http://x.localhost/")->scheme, "http");
  // An IPv6 host keeps its brackets, while the port and path are dropped.
  EXPECT_EQ(url_host("https://[::1]:1/")->host, "[::1]");
  EXPECT_EQ(url_host("not a url"), std::nullopt);
  // A file URL gives no result, just like text that is no URL.
  EXPECT_EQ(url_host("file:///etc/passwd"), std::nullopt);
}

TEST(HttpsClient, VerifiesPeersAndSpeaksHttpsOnly) {
  LoopbackHttpsServer server({"site.localhost"});
  // Each request gets a redirect, so a client that followed it would raise the request count above
  // one.
  server.answer([](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
    response.set_header("Location", "/next");
  });
  const std::string url = "https://site.localhost:" + std::to_string(server.port()) + "/first";
  auto client = HttpsClient::create();
  ASSERT_TRUE(client);
  std::vector<long> heads;
  HttpsHandlers handlers;
  handlers.on_head = [&](long status) {
    heads.push_back(status);
    return true;
  };
  // Trusted through the given certificate: one answer, the redirect not followed.
  auto response = client->get({url, {}, server.ca_file().string()}, handlers);
  ASSERT_TRUE(response) << response.message();
  EXPECT_EQ(response->status, 302);
  // The relative Location comes back as a full URL, resolved against the address that was asked
  // for.
  EXPECT_EQ(response->redirect_url,
            "https://site.localhost:" + std::to_string(server.port()) + "/next");
  EXPECT_EQ(heads, std::vector<long>{302});
  EXPECT_EQ(server.requests().size(), 1u);
  // The same server without its certificate trusted, and a plain-text address: refused.
  EXPECT_FALSE(client->get({url, {}, ""}, handlers));
  EXPECT_FALSE(client->get({"http://site.localhost:" + std::to_string(server.port()) + "/", {}, ""},
                           handlers));
  // Both counts still stand at one from the first call: the refused calls sent no request and
  // reported no status.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(heads.size(), 1u);
}

}  // namespace
}  // namespace kestry
