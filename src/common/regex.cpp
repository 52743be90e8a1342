/*
 * Compiles patterns with PCRE2 and runs them over byte strings, giving matches as views into the
 * subject, which must outlive them. The public constructor and compile() share compile_pattern and
 * differ in what a bad pattern does: end the process or return an error. Searches go through
 * match_at; for_each_match repeats it from a moving start offset, and replace_all is built on that
 * loop. Each search creates its own match data, so the compiled code is only read.
 */
#include "common/regex.h"

#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

namespace kestry {

// Owns the compiled pattern and frees it together with its JIT code. Defining it here keeps PCRE2
// out of the header.
struct Regex::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

namespace {

struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;

constexpr std::uint32_t kOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;

PCRE2_SPTR code_units(std::string_view text) {
  return reinterpret_cast<PCRE2_SPTR>(text.data());
}

std::string compile_error(int code, PCRE2_SIZE offset) {
  PCRE2_UCHAR text[256];
  pcre2_get_error_message(code, text, sizeof text);
  return "Invalid regular expression at offset " + std::to_string(offset) + ": " +
         reinterpret_cast<const char*>(text);
}

// The caller must take ownership of the returned pattern. On failure the result is null and *error
// is set; on success *error is untouched.
pcre2_code* compile_pattern(std::string_view pattern, std::string* error) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled =
      pcre2_compile(code_units(pattern), pattern.size(), kOptions, &code, &offset, nullptr);
  if (compiled == nullptr) {
    *error = compile_error(code, offset);
    return nullptr;
  }
  // The JIT is an acceleration only; the interpreter serves when it is unavailable.
  pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
  return compiled;
}

// One search from `start`; fills the groups and the match position and returns true when
// something matched.
bool match_at(const pcre2_code* code, pcre2_match_data* data, std::string_view subject,
              std::size_t start, std::vector<std::string_view>& groups, std::size_t& position) {
  const int rc = pcre2_match(code, code_units(subject), subject.size(), start, 0, data, nullptr);
  if (rc <= 0) return false;  // no match, or an error, which ends the scan the same way
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  const std::uint32_t pairs = pcre2_get_ovector_count(data);
  // Resets what an earlier match left, because the loop skips groups that took no part. rc is one
  // more than the highest group that matched: for (a)|(b) pairs is 3; on "a" rc is 2 and group 2
  // is not visited, on "b" rc is 3 and group 1 is PCRE2_UNSET.
  groups.assign(pairs, std::string_view());
  for (std::uint32_t i = 0; i < pairs && i < static_cast<std::uint32_t>(rc); ++i) {
    if (ovector[2 * i] == PCRE2_UNSET) continue;
    groups[i] = subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]);
  }
  position = ovector[0];
  return true;
}

// The offset after the code point that starts at `i` (one byte for an ill-formed byte).
std::size_t next_character(std::string_view subject, std::size_t i) {
  ++i;
  while (i < subject.size() && (static_cast<unsigned char>(subject[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

std::string_view RegexMatch::group(std::size_t index) const {
  return index < groups_.size() ? groups_[index] : std::string_view();
}

Regex::Regex(std::string_view pattern) {
  std::string error;
  pcre2_code* compiled = compile_pattern(pattern, &error);
  if (compiled == nullptr) {
    std::fprintf(stderr, "%s in pattern %.*s\n", error.c_str(), static_cast<int>(pattern.size()),
                 pattern.data());
    std::abort();
  }
  code_ = std::make_unique<Code>();
  code_->code = compiled;
}

Regex::Regex(std::unique_ptr<Code> code) : code_(std::move(code)) {}
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

Result<Regex> Regex::compile(std::string_view pattern) {
  std::string error;
  pcre2_code* compiled = compile_pattern(pattern, &error);
  if (compiled == nullptr) return fail(std::move(error));
  auto code = std::make_unique<Code>();
  code->code = compiled;
  return Regex(std::move(code));
}

// The start may equal the subject's size, so that a pattern can still match empty at the end. With
// a* on "baa" the matches are empty at 0, "aa" at 1 and empty at 3; the next start is 4, which
// ends the loop. One RegexMatch is reused, so a callback must copy what it keeps.
void Regex::for_each_match(std::string_view subject,
                           const std::function<void(const RegexMatch&)>& on_match) const {
  MatchData data(pcre2_match_data_create_from_pattern(code_->code, nullptr));
  if (!data) return;
  RegexMatch match;
  std::size_t start = 0;
  while (start <= subject.size() &&
         match_at(code_->code, data.get(), subject, start, match.groups_, match.position_)) {
    on_match(match);
    const std::size_t end = match.position_ + match.groups_[0].size();
    // An empty match moves the scan on by one character so that it cannot stall.
    start = end > match.position_ ? end : next_character(subject, end);
  }
}

std::string Regex::replace_all(
    std::string_view subject,
    const std::function<std::string(const RegexMatch&)>& replacement) const {
  std::string out;
  out.reserve(subject.size());
  std::size_t copied = 0;
  for_each_match(subject, [&](const RegexMatch& m) {
    // Copies the gap since the previous match. Replacing \d+ by "x" in "a12b" appends "a", then
    // "x", sets copied to 3, and the final append adds "b".
    out.append(subject.substr(copied, m.position() - copied));
    out += replacement(m);
    copied = m.position() + m.text().size();
  });
  out.append(subject.substr(copied));
  return out;
}

// Without a match, *match keeps its former contents, so look at the result first.
bool Regex::search(std::string_view subject, RegexMatch* match) const {
  MatchData data(pcre2_match_data_create_from_pattern(code_->code, nullptr));
  if (!data) return false;
  RegexMatch local;
  RegexMatch& target = match != nullptr ? *match : local;
  return match_at(code_->code, data.get(), subject, 0, target.groups_, target.position_);
}

}  // namespace kestry
