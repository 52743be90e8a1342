/*
 * Decides whether a model address may be fetched by comparing its parsed host with the configured
 * sources. The redirect check first limits the number of hops and then applies the same host test
 * to the new location. An unset or empty source matches nothing, so a blank setting does not widen
 * the list.
 */
#include "ai/model_url_policy.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "common/https_client.h"

namespace kestry::ai {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool is_ip_literal(const std::string& host) {
  // A bracketed host is an IPv6 literal in URL form, which inet_pton would not accept with its
  // brackets.
  if (host.starts_with("[")) return true;
  in_addr v4{};
  in6_addr v6{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

bool is_subdomain_of(const std::string& host, const std::optional<std::string>& domain) {
  if (!domain || domain->empty()) return false;
  // The leading dot forces a match on a label boundary: for "hub.example", "cdn.hub.example"
  // passes but "myhub.example" does not.
  const std::string suffix = "." + lower(*domain);
  return host.size() > suffix.size() && host.ends_with(suffix);
}

bool equals(const std::string& host, const std::optional<std::string>& name) {
  return name && !name->empty() && host == lower(*name);
}

}  // namespace

bool is_allowlisted_model_url(const ModelSources& sources, const std::string& url) {
  const auto parts = url_host(url);
  if (!parts || parts->scheme != "https" || is_ip_literal(parts->host)) return false;
  const std::string& host = parts->host;
  return equals(host, sources.model_hub_domain) ||
         is_subdomain_of(host, sources.model_hub_domain) ||
         is_subdomain_of(host, sources.model_hub_cdn_domain) ||
         equals(host, sources.maker_model_host);
}

Status check_model_redirect(const ModelSources& sources, const std::string& location,
                            const std::vector<std::string>& visited) {
  // The count is tested before the address, so with ten visited entries even an allowlisted
  // location stops here.
  if (visited.size() >= 10) return fail("Too many HTTP redirects while resolving model weights");
  if (!is_allowlisted_model_url(sources, location)) {
    return fail("Redirect to non-allowlisted host blocked: " + location);
  }
  return {};
}

}  // namespace kestry::ai
