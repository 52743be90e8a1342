#include "common/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace kestry {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

const std::uint8_t* bytes_of(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

// The code point starting at `i` (advancing `i` past it), or a negative value for an ill-formed
// sequence, in which case `i` has moved past its maximal subpart.
UChar32 next_code_point(std::string_view text, std::size_t& i) {
  const std::uint8_t* s = bytes_of(text);
  const std::size_t length = text.size();
  UChar32 c;
  U8_NEXT(s, i, length, c);
  return c;
}

bool is_white_space(UChar32 c) { return c >= 0 && u_isUWhiteSpace(c); }

}  // namespace

std::string_view trim_unicode_view(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back over trail bytes to the start of the last sequence, then decode it forwards so
    // that an ill-formed tail is judged exactly as the forward pass would judge it.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && U8_IS_TRAIL(static_cast<std::uint8_t>(text[start])))
      --start;
    std::size_t after = start;
    UChar32 c = next_code_point(text.substr(0, end), after);
    if (after != end || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string trim_unicode(std::string_view text) { return std::string(trim_unicode_view(text)); }

std::string_view trim_unicode_start_view(std::string_view text) {
  const std::string_view kept = trim_unicode_view(text);
  if (kept.empty()) return text.substr(text.size());
  return text.substr(static_cast<std::size_t>(kept.data() - text.data()));
}

std::string_view trim_unicode_end_view(std::string_view text) {
  const std::string_view kept = trim_unicode_view(text);
  if (kept.empty()) return text.substr(0, 0);
  return text.substr(0, static_cast<std::size_t>(kept.data() + kept.size() - text.data()));
}

bool is_blank(std::string_view text) { return trim_unicode_view(text).empty(); }

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (next_code_point(text, i) < 0) return false;
  }
  return true;
}

std::string sanitize_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    if (next_code_point(text, i) < 0) {
      out += kReplacement;
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

std::string to_lower_full(std::string_view text) {
  std::string valid;
  if (!is_valid_utf8(text)) {
    valid = sanitize_utf8(text);
    text = valid;
  }
  std::string out;
  out.reserve(text.size());
  icu::StringByteSink<std::string> sink(&out);
  // ICU takes 32-bit lengths; a longer text goes in pieces cut at code-point boundaries (only
  // a final sigma exactly at a cut could be judged differently).
  constexpr std::size_t kMaxPiece = std::numeric_limits<int32_t>::max() - 4;
  while (!text.empty()) {
    std::size_t piece = text.size();
    if (piece > kMaxPiece) {
      piece = kMaxPiece;
      while (U8_IS_TRAIL(static_cast<std::uint8_t>(text[piece]))) --piece;
    }
    const std::size_t written = out.size();
    UErrorCode status = U_ZERO_ERROR;
    // "" is the root locale: no Turkish or Lithuanian rules, whatever the process locale is.
    icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(piece)),
                              sink, nullptr, status);
    if (U_FAILURE(status)) {
      // Only an allocation failure can get here for valid input; keep the piece as it is.
      out.resize(written);
      out.append(text.substr(0, piece));
    }
    text.remove_prefix(piece);
  }
  return out;
}

std::string path_to_utf8(const std::filesystem::path& path) {
  // On Linux a path's native form is its bytes, whatever they are.
  const std::string& native = path.native();
  if (is_valid_utf8(native)) return native;
  return sanitize_utf8(native);
}

}  // namespace kestry
