// The headless host as scripts use it: JSON lines piped into the binary, JSON lines out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/json.h"
#include "config/app_config.h"
#include "support/invoke_host.h"

namespace kestry {
namespace {

using test::HostRun;
using test::run_host;

// Checks the line protocol of the headless host by feeding it whole scripts and comparing what it
// prints. Each test passes its input to run_host in one go and gets back the exit status, the
// parsed output lines and the standard error text. A request is answered with "ok" and a value or
// an error, plus its "id" if it had one, and events appear as lines of their own ahead of the
// answer. Bad requests produce error lines but leave the status at zero, so tests check the number
// of lines before indexing into them.
Json error_line(const std::string& text) { return Json{{"ok", false}, {"error", text}}; }

TEST(InvokeHost, AnswersTheDefaultSettingsFromAFreshDataFolder) {
  const HostRun run = run_host(R"({"cmd":"get_settings","args":{}})" "\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  const Json expected = config::to_json(config::default_app_config());
  EXPECT_EQ(run.lines[0], (Json{{"ok", true}, {"value", expected}}));
  // Keys in the record's order, not merely the same set.
  std::vector<std::string> keys;
  for (const auto& [key, value] : run.lines[0]["value"].items()) keys.push_back(key);
  // Pins the number of settings and the two ends of the order, so adding a setting or moving the
  // first or last one means updating this test.
  ASSERT_EQ(keys.size(), 20u);
  EXPECT_EQ(keys.front(), "markdownGenerationFrequency");
  EXPECT_EQ(keys.back(), "userStyleProfile");
}

TEST(InvokeHost, DecodingTextsAndUnknownNames) {
  // The first request lacks a required argument, the second names no known command, and the third
  // leaves out "args" altogether, which is fine for a command that needs none.
  const HostRun run =
      run_host(R"({"cmd":"execute_workspace_tool","args":{}})"
               "\n"
               R"({"cmd":"nope","args":{},"id":"n"})"
               "\n"
               R"({"cmd":"get_onboarding_mode"})"
               "\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0],
            error_line("invalid args `tool` for command `execute_workspace_tool`: "
                       "command execute_workspace_tool missing required key tool"));
  EXPECT_EQ(run.lines[1], (Json{{"ok", false}, {"error", "Command nope not found"}, {"id", "n"}}));
  EXPECT_EQ(run.lines[2], (Json{{"ok", true}, {"value", "standalone"}}));
}

TEST(InvokeHost, AMalformedLineGetsOneErrorAndTheHostGoesOn) {
  // Six lines go in and five answers come out, because the blank line is skipped without an
  // answer. The valid request is last, at index 4, to show that the host is still reading.
  const HostRun run = run_host(
      "not json\n"
      "\n"
      "[1,2]\n"
      R"({"cmd":5,"id":1})" "\n"
      R"({"args":{}})" "\n"
      R"({"cmd":"get_app_version","id":2})" "\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(run.lines[i]["ok"], false) << run.lines[i];
    EXPECT_EQ(run.lines[i]["error"].get<std::string>().rfind("Malformed input line: ", 0), 0u);
  }
  // The id is echoed even though "cmd" is a number, so a caller can still match the error to its
  // request.
  EXPECT_EQ(run.lines[2]["id"], 1);
  // The version is written out here, so it has to be changed together with the application's
  // version.
  EXPECT_EQ(run.lines[4], (Json{{"ok", true}, {"value", "0.3.8"}, {"id", 2}}));
}

TEST(InvokeHost, FakeLinesAreAppliedOrRefused) {
  // The first line sets five fakes at once, with null and a negative offset among the accepted
  // values, and is answered by a bare "ok" without a value. The others are refused for a bad
  // value, an unknown name and a wrong type.
  const HostRun run = run_host(
      R"({"fake":{"folderDialog":"/tmp/x","fileDialog":null,"systemTheme":"dark","biometricsAvailable":true,"clockOffsetMs":-5000}})" "\n"
      R"({"fake":{"systemTheme":"blue"}})" "\n"
      R"({"fake":{"weather":"rain"}})" "\n"
      R"({"fake":[1]})" "\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 4u);
  EXPECT_EQ(run.lines[0], (Json{{"ok", true}}));
  EXPECT_EQ(run.lines[1], error_line("Fake setting `systemTheme` must be \"light\" or \"dark\""));
  EXPECT_EQ(run.lines[2], error_line("Unknown fake setting `weather`"));
  EXPECT_EQ(run.lines[3], error_line("A fake script must be a JSON object"));
}

TEST(InvokeHost, EventsOfACommandComeBeforeItsAnswer) {
  const HostRun run = run_host(
      R"({"cmd":"save_settings","args":{"settings":{"networkProhibited":true}},"id":1})" "\n"
      R"({"cmd":"get_onboarding_mode","id":2})" "\n");
  EXPECT_EQ(run.status, 0);
  // Two commands give three lines, since saving this setting also announces the network status.
  // The event must come before the answer with id 1.
  ASSERT_EQ(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0]["event"], "kestry-network-security-status");
  EXPECT_EQ(run.lines[0]["payload"].size(), 15u);
  EXPECT_EQ(run.lines[1]["id"], 1);
  EXPECT_EQ(run.lines[1]["value"]["networkProhibited"], true);
  EXPECT_EQ(run.lines[2]["id"], 2);
}

TEST(InvokeHost, AnAsynchronousCommandAnswersBeforeTheNextLineIsRead) {
  std::string input;
  // Unlock requests get even ids and quick version requests odd ones, so i = 3 adds 6 and 7. If
  // the host read on while an unlock was still running, the version answer could overtake it and
  // the ids would no longer run from 0 to 9.
  for (int i = 0; i < 5; ++i) {
    input += R"({"cmd":"unlock_with_password","args":{"password":"p"},"id":)" +
             std::to_string(2 * i) + "}\n";
    input += R"({"cmd":"get_app_version","id":)" + std::to_string(2 * i + 1) + "}\n";
  }
  const HostRun run = run_host(input);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(run.lines[i]["id"], i);
  // Each unlock runs a full derivation on the blocking pool, and no vault is set up.
  EXPECT_EQ(run.lines[0]["error"], "Incorrect master password");
}

TEST(InvokeHost, TheStartUpLineGoesToStandardErrorAndOnlyJsonToStandardOutput) {
  // The one output line must be the command's answer, so a script can parse all of standard output
  // as JSON while the timing text stays on standard error.
  const HostRun run = run_host(R"({"cmd":"close_splashscreen","id":1})"
                               "\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0], (Json{{"ok", true}, {"value", nullptr}, {"id", 1}}));
  EXPECT_EQ(run.errors.rfind("[Cold Startup Profile] Process start to workspace reveal: ", 0), 0u)
      << run.errors;
}

TEST(InvokeHost, EmptyInputEndsAtOnceWithStatusZero) {
  // No input is a normal end of the script and not an error, so nothing is printed to standard
  // output.
  const HostRun run = run_host("");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.lines.empty());
}

}  // namespace
}  // namespace kestry
