/*
 * Builds a page's content-security policy by finding the scripts written into the HTML, hashing
 * each one and listing the hashes in script-src. The scan, the digest and the header text are
 * separate steps, and content_security_policy_for_html runs them in that order. The scan returns
 * views into the caller's HTML, so that text must stay alive while they are used.
 */
#include "platform/content_policy.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace kestry::platform {
namespace {

// Only the text is lowered, so the prefix must already be in lower case.
bool starts_with_nocase(std::string_view text, size_t at, std::string_view prefix) {
  if (at + prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
  }
  return true;
}

size_t find_nocase(std::string_view text, size_t from, std::string_view needle) {
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (starts_with_nocase(text, i, needle)) return i;
  }
  return std::string_view::npos;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Scans the attributes of a start tag from `pos` (just after the tag name) to its '>'.
// Returns the position after '>' and whether a src attribute was present.
std::pair<size_t, bool> scan_attributes(std::string_view html, size_t pos) {
  bool has_src = false;
  while (pos < html.size()) {
    while (pos < html.size() && (is_space(html[pos]) || html[pos] == '/')) ++pos;
    if (pos >= html.size()) break;
    if (html[pos] == '>') return {pos + 1, has_src};
    size_t name_start = pos;
    while (pos < html.size() && !is_space(html[pos]) && html[pos] != '=' && html[pos] != '>' &&
           html[pos] != '/') {
      ++pos;
    }
    std::string name;
    for (size_t i = name_start; i < pos; ++i) {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[i])));
    }
    // The name alone decides: src without a value, or with an empty one, still counts as present.
    if (name == "src") has_src = true;
    while (pos < html.size() && is_space(html[pos])) ++pos;
    if (pos < html.size() && html[pos] == '=') {
      ++pos;
      while (pos < html.size() && is_space(html[pos])) ++pos;
      if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
        // Inside quotes a '>' belongs to the value, so the tag runs on to the first one after the
        // closing quote.
        char quote = html[pos++];
        while (pos < html.size() && html[pos] != quote) ++pos;
        if (pos < html.size()) ++pos;
      } else {
        while (pos < html.size() && !is_space(html[pos]) && html[pos] != '>') ++pos;
      }
    }
  }
  // An unfinished tag ends with the text, which leaves the caller an empty body.
  return {html.size(), has_src};
}

}  // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  size_t pos = 0;
  while (pos < html.size()) {
    size_t lt = html.find('<', pos);
    if (lt == std::string_view::npos) break;
    if (html.compare(lt, 4, "<!--") == 0) {
      size_t end = html.find("-->", lt + 4);
      // An unclosed comment swallows the rest of the document.
      pos = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    // The character after the 7 matched ones must end the tag name, so a tag called scripts is not
    // taken for a script.
    if (!starts_with_nocase(html, lt, "<script") || lt + 7 >= html.size() ||
        !(is_space(html[lt + 7]) || html[lt + 7] == '>' || html[lt + 7] == '/')) {
      pos = lt + 1;
      continue;
    }
    auto [body_start, has_src] = scan_attributes(html, lt + 7);
    size_t close = find_nocase(html, body_start, "</script");
    // Without a closing tag the body runs to the end of the document.
    size_t body_end = close == std::string_view::npos ? html.size() : close;
    if (!has_src) scripts.push_back(html.substr(body_start, body_end - body_start));
    // Resumes just past the 8 characters matched; the rest of the closing tag is passed over by
    // the next search for '<'.
    pos = close == std::string_view::npos ? html.size() : close + 8;
  }
  return scripts;
}

std::string script_digest_source(std::string_view script) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(script.data(), script.size(), digest.data(), &length, EVP_sha256(), nullptr);
  // Base64 turns 3 bytes into 4 characters and EVP_EncodeBlock adds a NUL, so the 64-byte maximum
  // needs 4 * 22 + 1 = 89. The 32 bytes of SHA-256 give 44 characters; the NUL is not counted in
  // written.
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> encoded{};
  int written = EVP_EncodeBlock(encoded.data(), digest.data(), static_cast<int>(length));
  return "'sha256-" +
         std::string(reinterpret_cast<char*>(encoded.data()), static_cast<size_t>(written)) + "'";
}

std::string content_security_policy(const std::vector<std::string>& script_sources) {
  std::string script_src = "'self' 'wasm-unsafe-eval'";
  for (const auto& source : script_sources) script_src += " " + source;
  return "default-src 'self'; script-src " + script_src +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
         "connect-src 'self'; frame-src 'none'; object-src 'none'; base-uri 'self'";
}

std::string content_security_policy_for_html(std::string_view html) {
  std::vector<std::string> sources;
  for (auto script : inline_scripts(html)) {
    auto source = script_digest_source(script);
    // Equal scripts have equal digests, so a repeat would lengthen the header and allow nothing
    // more.
    if (std::find(sources.begin(), sources.end(), source) == sources.end())
      sources.push_back(source);
  }
  return content_security_policy(sources);
}

}  // namespace kestry::platform
