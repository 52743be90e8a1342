/*
 * Writes a front-end message and its optional JSON data to the log, passing the message through
 * escaping and the data through a recursive, redacting copy before either reaches the stream.
 */
#include "auth/security_debug_log.h"

#include <array>
#include <cstdio>

#include "common/unicode.h"

namespace kestry::auth {
namespace {

// Matches substrings, so it errs on the wide side: "shipping" holds "pin" and "keyboard" holds
// "key", and both are redacted.
bool names_a_secret(const std::string& key) {
  const std::string lower = to_lower_full(key);
  for (const char* word : {"pass", "pin", "token", "key"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where `char` is signed, UTF-8 bytes from 0x80 up are negative and would pass the `< 0x20`
    // test below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
      out += escaped.data();
    } else {
      out += c;
    }
  }
  return out;
}

Json redact_secrets(const Json& data) {
  if (data.is_array()) {
    Json out = Json::array();
    for (const Json& item : data) out.push_back(redact_secrets(item));
    return out;
  }
  if (!data.is_object()) return data;
  Json out = Json::object();
  for (const auto& [key, value] : data.items()) {
    // A secret key's value is replaced whole, even when it is an object or array; other values are
    // searched further down.
    out[key] = names_a_secret(key) ? Json("[redacted]") : redact_secrets(value);
  }
  return out;
}

void security_debug_log(std::ostream& log, const std::string& time, std::string_view message,
                        const Json& data) {
  log << "[Kestry Security | " << time << "] " << escape_control_characters(message) << "\n";
  if (!data.is_null()) log << dump_json(redact_secrets(data)) << "\n";
  log << std::flush;
}

}  // namespace kestry::auth
