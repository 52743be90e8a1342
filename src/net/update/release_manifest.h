// Our release manifest: the newest release's version, notes and date, and per platform the
// package's address, size, SHA-256 and Ed25519 signature.
//
//   {"version":"0.3.9","notes":"…","pub_date":"2026-03-01T09:05:00Z",
//    "platforms":{"linux-x86_64":{"url":"https://…","size":123,"sha256":"…","signature":"…"}}}
//
// Thread-safety: pure.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace kestry::net {

struct ReleasePackage {
  std::string url;
  uint64_t size = 0;
  std::string sha256;     // 64 lower-case hexadecimal digits
  std::string signature;  // Base64 of the 64-byte Ed25519 signature
};

struct ReleaseManifest {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;  // RFC 3339
  std::map<std::string, ReleasePackage> platforms;
};

Result<ReleaseManifest> parse_release_manifest(std::string_view text);

// "linux-x86_64" on this build's machine.
std::string running_platform();

// True when `candidate` is a strictly greater version than `current`: dotted decimal numbers
// compared part by part (a missing part counts as 0). Fails for anything else.
Result<bool> is_newer_version(std::string_view candidate, std::string_view current);

// "2025-03-01 9:05:00.0 +00:00:00" from "2025-03-01T09:05:00Z": the release's own offset
// kept, hours without a leading zero, the fraction without trailing zeros (at least one
// digit), the offset with seconds.
Result<std::string> format_release_date(std::string_view rfc3339);

}  // namespace kestry::net
