// The front end's debug line: one line whatever the text holds, and no secret in the data.
#include "auth/security_debug_log.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestry::auth {
namespace {

TEST(SecurityDebugLog, OneLineAndNoSecrets) {
  const std::pair<std::string, std::string> messages[] = {
      {"plain text", "plain text"},
      {"two\nlines", "two\\nlines"},
      {"tab\tand\rreturn", "tab\\tand\\rreturn"},
      {"\x1b[31mred", "\\u001b[31mred"},
      {"ünïcode stays", "ünïcode stays"},
  };
  for (const auto& [message, logged] : messages) {
    EXPECT_EQ(escape_control_characters(message), logged);
  }
  // A value under a secret name is replaced whole, whether number, text or object, so nothing
  // nested in apiKey survives. Arrays are walked, which is how the password inside list is found
  // while its neighbour name is kept.
  const Json data = {{"masterPassword", "hunter2"},
                     {"oldPass", "a"},
                     {"PIN", 1234},
                     {"stepToken", "t"},
                     {"apiKey", {{"nested", "x"}}},
                     {"list", {{{"password", "p"}, {"name", "kept"}}}},
                     {"count", 3}};
  EXPECT_EQ(dump_json(redact_secrets(data)),
            R"({"masterPassword":"[redacted]","oldPass":"[redacted]","PIN":"[redacted]",)"
            R"("stepToken":"[redacted]","apiKey":"[redacted]",)"
            R"("list":[{"password":"[redacted]","name":"kept"}],"count":3})");

  std::ostringstream log;
  // A null Json adds no data line. The line break in the message is escaped, so the text cannot
  // start a second log entry.
  security_debug_log(log, "2026-01-02 03:04:05.006", "hello\nforged line", Json());
  security_debug_log(log, "2026-01-02 03:04:05.007", "with data", Json{{"token", "t"}, {"n", 1}});
  EXPECT_EQ(log.str(),
            "[Kestry Security | 2026-01-02 03:04:05.006] hello\\nforged line\n"
            "[Kestry Security | 2026-01-02 03:04:05.007] with data\n"
            R"({"token":"[redacted]","n":1})"
            "\n");
}

}  // namespace
}  // namespace kestry::auth
