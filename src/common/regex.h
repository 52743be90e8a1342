// Regular expressions: PCRE2 in UTF mode with Unicode properties (\s, \d and \w are the Unicode
// classes; "^" and "$" anchor at the ends of the whole subject unless the pattern says (?m)).
//
//   static const Regex kTag(R"((?:^|\s)#(\w+))");
//   kTag.for_each_match(text, [&](const RegexMatch& m) { names.push_back(m.group(1)); });
//   std::string out = kTag.replace_all(text, [](const RegexMatch& m) { return "x"; });
//
// Subjects that are not valid UTF-8 are still searched: ill-formed bytes never match anything,
// and matches never contain them.
//
// Thread-safety: a compiled Regex is immutable; one object may be used by many threads at once
// (each search has its own match data).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kestry {

// One match: the whole match and its capture groups, as views into the subject.
class RegexMatch {
 public:
  // Group 0 is the whole match; a group that did not take part is empty.
  std::string_view group(std::size_t index) const;
  std::string_view text() const { return group(0); }
  // Byte offset of the whole match in the subject.
  std::size_t position() const { return position_; }

 private:
  friend class Regex;
  std::vector<std::string_view> groups_;
  std::size_t position_ = 0;
};

class Regex {
 public:
  // Compiles a pattern fixed in the program; a pattern that does not compile is a programming
  // error and ends the process with its message.
  explicit Regex(std::string_view pattern);
  // Compiles a pattern that comes from outside; fails with PCRE2's message and offset.
  static Result<Regex> compile(std::string_view pattern);

  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  ~Regex();

  // Calls `on_match` for every match, leftmost first, never overlapping, scanning once.
  void for_each_match(std::string_view subject,
                      const std::function<void(const RegexMatch&)>& on_match) const;

  // `subject` with every match replaced by what `replacement` gives for it; the text between
  // matches is copied unchanged.
  std::string replace_all(std::string_view subject,
                          const std::function<std::string(const RegexMatch&)>& replacement) const;

  // The first match, if any.
  bool search(std::string_view subject, RegexMatch* match = nullptr) const;

 private:
  struct Code;
  explicit Regex(std::unique_ptr<Code> code);
  std::unique_ptr<Code> code_;
};

}  // namespace kestry
