// Result<T>: the value of a fallible operation, or one English error text.
//
// Errors that reach a caller are values, never exceptions; a command body's error text reaches
// the front end unchanged. `Result<void>` carries only success or the text.
//
//   Result<int> parse(std::string_view s);
//   auto r = parse("12");
//   if (!r) return r.error();          // the Error converts to any Result
//   use(*r);
//
// Thread-safety: a plain value type; distinct objects may be used from distinct threads.
#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kestry {

// One error text. Built in place, often with a cause appended after ": ".
struct Error {
  std::string message;
};

// Builds an Error; reads well at return sites: `return fail("Page not found");`.
inline Error fail(std::string message) { return Error{std::move(message)}; }

// `E` is the error type: `Error` everywhere but in layers that keep more than a text (the
// database keeps SQLite's codes); it must have a `message` text member.
template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result(const T& value) : state_(std::in_place_index<0>, value) {}
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class U,
            std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                 !std::is_same_v<std::decay_t<U>, Result> &&
                                 !std::is_same_v<std::decay_t<U>, E> &&
                                 !std::is_same_v<std::decay_t<U>, T>,
                             int> = 0>
  Result(U&& value) : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(state_); }
  const T& value() const& { assert(ok()); return std::get<0>(state_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // The error, to pass on: `if (!r) return r.error();`.
  const E& error() const { assert(!ok()); return std::get<1>(state_); }
  const std::string& message() const { return error().message; }

  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, E> state_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const { assert(failed_); return error_; }
  const std::string& message() const { return error().message; }

 private:
  E error_;
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace kestry
