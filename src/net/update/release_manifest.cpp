/*
 * Reads the release manifest's JSON into plain structs and offers the helpers that interpret its
 * texts. Parsing goes through private record types that carry the JSON field names, and the result
 * is copied into the public types, so callers do not depend on the JSON layer. The version and
 * date are kept as written; they are examined only when the comparison or the date formatter is
 * called on them.
 */
#include "net/update/release_manifest.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "common/json_record.h"

namespace kestry::net {
namespace {

struct ManifestPackageRecord {
  std::string url;
  uint64_t size = 0;
  std::string sha256;
  std::string signature;
  static const json::RecordReader<ManifestPackageRecord>& json_reader() {
    using R = ManifestPackageRecord;
    // A function-local static is built on the first call and shared afterwards, and the language
    // makes that first construction safe across threads.
    static const auto reader = json::RecordReader<R>("ReleasePackage")
                                   .required("url", &R::url)
                                   .required("size", &R::size)
                                   .required("sha256", &R::sha256)
                                   .required("signature", &R::signature);
    return reader;
  }
};

struct ManifestRecord {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::map<std::string, ManifestPackageRecord> platforms;
  static const json::RecordReader<ManifestRecord>& json_reader() {
    using R = ManifestRecord;
    static const auto reader = json::RecordReader<R>("ReleaseManifest")
                                   .required("version", &R::version)
                                   .optional("notes", &R::notes)
                                   .optional("pub_date", &R::pub_date)
                                   .required("platforms", &R::platforms);
    return reader;
  }
};

std::optional<std::vector<uint64_t>> version_parts(std::string_view text) {
  std::vector<uint64_t> parts;
  while (true) {
    const auto dot = text.find('.');
    const auto part = text.substr(0, dot);
    uint64_t value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The number must fill the whole part, so "1..2", "1.2-beta", "v1.2" and a value too large for
    // 64 bits are all refused. An empty text fails here too, as its only part is empty.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) {
      return std::nullopt;
    }
    parts.push_back(value);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
}

// Expects text that is_digits has accepted; anything unreadable would come back as 0 without an
// error.
int number(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace

Result<ReleaseManifest> parse_release_manifest(std::string_view text) {
  auto record = ManifestRecord::json_reader().parse(text);
  if (!record) return fail("invalid release manifest: " + record.message());
  ReleaseManifest manifest{record->version, record->notes, record->pub_date, {}};
  for (auto& [platform, package] : record->platforms) {
    manifest.platforms[platform] =
        ReleasePackage{package.url, package.size, package.sha256, package.signature};
  }
  return manifest;
}

// Chosen at compile time. The text is looked up as a key of the manifest's platforms and goes into
// the signed text, so it must match what the release side writes.
std::string running_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

Result<bool> is_newer_version(std::string_view candidate, std::string_view current) {
  auto ours = version_parts(current);
  auto theirs = version_parts(candidate);
  if (!theirs) return fail(fmt::format("invalid release version \"{}\"", candidate));
  if (!ours) return fail(fmt::format("invalid application version \"{}\"", current));
  const std::size_t length = std::max(ours->size(), theirs->size());
  // Vector comparison ranks a longer vector above its own prefix, so without the padding "1.2.0"
  // would count as newer than "1.2". Parts compare as numbers, which puts 0.10.0 above 0.9.1.
  ours->resize(length, 0);
  theirs->resize(length, 0);
  return *theirs > *ours;
}

Result<std::string> format_release_date(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)
  const auto invalid = [&] { return fail(fmt::format("invalid release date \"{}\"", text)); };
  // Date and time take 19 characters and the zone at least one more. Testing the length first
  // keeps the fixed positions used below inside the text.
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' ||
      text[16] != ':') {
    return invalid();
  }
  // Start positions of year, month, day, hour, minute and second; only the year has four digits.
  for (std::size_t at : {0, 5, 8, 11, 14, 17}) {
    if (!is_digits(text.substr(at, at == 0 ? 4 : 2))) return invalid();
  }
  std::string_view rest = text.substr(19);
  std::string fraction = "0";
  if (rest.starts_with('.')) {
    const auto end = rest.find_first_not_of("0123456789", 1);
    // The search starts after the point, so the digit run is end - 1 long: for ".250Z" end is 4
    // and the fraction is "250".
    fraction = std::string(rest.substr(1, end == std::string_view::npos ? rest.size() - 1 : end - 1));
    if (fraction.empty()) return invalid();
    // Must come before the zeros are trimmed, because it relies on the fraction's length as
    // written.
    rest.remove_prefix(1 + fraction.size());
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
  }
  std::string offset;
  if (rest == "Z" || rest == "z") {
    offset = "+00:00:00";
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':' &&
             is_digits(rest.substr(1, 2)) && is_digits(rest.substr(4, 2))) {
    // A zero offset is always written with a plus, so "-00:00" becomes "+00:00:00".
    const bool zero = rest.substr(1) == "00:00";
    offset = fmt::format("{}{}:{}:00", rest[0] == '-' && !zero ? '-' : '+', rest.substr(1, 2),
                         rest.substr(4, 2));
  } else {
    return invalid();
  }
  // Only the hour passes through number, which drops its leading zero:
  // "2026-03-01T09:05:00.250-05:30" gives "2026-03-01 9:05:00.25 -05:30:00".
  return fmt::format("{} {}:{}:{}.{} {}", text.substr(0, 10), number(text.substr(11, 2)),
                     text.substr(14, 2), text.substr(17, 2), fraction, offset);
}

}  // namespace kestry::net
