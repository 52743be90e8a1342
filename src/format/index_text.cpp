/*
 * Reduces page text to what the index should hold by a fixed chain of substitutions, each working
 * on the result of the one before. Entities are decoded after the tags are gone, so that written
 * text such as "&lt;b&gt;" is kept and not removed as a tag.
 */
#include "format/index_text.h"

#include "common/regex.h"

namespace kestry::format {
namespace {

// One pass, left to right; replaced text is not looked at again.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  size_t at = s.find(from);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  size_t done = 0;
  for (; at != std::string::npos; at = s.find(from, done)) {
    out.append(s, done, at - done);
    out.append(to);
    done = at + from.size();
  }
  out.append(s, done, std::string::npos);
  s = std::move(out);
}

}  // namespace

std::string strip_page_text_for_index(std::string_view text) {
  static const Regex kInlineImage(R"(data:image/[a-zA-Z0-9.+_-]+;base64,[A-Za-z0-9+/=]+)");
  static const Regex kBlobRef(R"(blob_ref:[a-f0-9]{64})");
  static const Regex kTag(R"(<[^>]+>)");
  if (text.empty()) return {};
  std::string s(text);
  auto nothing = [](const RegexMatch&) { return std::string(); };
  // The plain search spares pages without inline images a regex pass.
  if (s.find("data:image/") != std::string::npos) s = kInlineImage.replace_all(s, nothing);
  if (s.find("blob_ref:") != std::string::npos) s = kBlobRef.replace_all(s, nothing);
  // A space keeps neighbouring words apart: "<p>one</p><p>two</p>" must not become "onetwo".
  s = kTag.replace_all(s, [](const RegexMatch&) { return std::string(" "); });
  replace_all(s, "&quot;", "\"");
  replace_all(s, "&apos;", "'");
  replace_all(s, "&amp;", "&");
  replace_all(s, "&lt;", "<");
  replace_all(s, "&gt;", ">");
  replace_all(s, "&nbsp;", " ");
  return s;
}

}  // namespace kestry::format
