// The generation command with its seams faked: the early outcomes (which start no thread), the
// persona and device choices, a thread that cannot start, the abort epoch between jobs, and the
// request id on early outcomes. The `ai_debug_log` block is here too.
#include "ai/generation_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kestry::ai {
namespace {

// Stands in for everything the command reaches outside itself and records what it did. The lambdas
// read the members when they are called, so a test may change hardware, models_found or
// thread_error after construction. They also hold `this`, so a Harness must stay where it was
// built.
struct Harness {
  Harness() {
    env.emit = [this](std::string_view event, const Json& payload) {
      events.push_back(Json{{"event", std::string(event)}, {"payload", payload}});
    };
    env.hardware = [this] { return hardware; };
    env.find_model = [this](std::string_view persona) -> std::optional<std::filesystem::path> {
      if (!models_found) return std::nullopt;
      return "/models/" + std::string(persona) + ".gguf";
    };
    // The attempt is counted before the error is returned, so a count of 0 means that no start was
    // even tried. The body runs in place, and its job is in `jobs` when generate returns.
    env.start_thread = [this](std::function<void()> body) -> Status {
      ++threads;
      if (!thread_error.empty()) return fail(thread_error);
      body();
      return {};
    };
    env.run = [this](const GenerationJob& job) { jobs.push_back(job); };
  }
  void generate(AiPayload payload) { ai_generate(env, config, std::move(payload)); }

  GenerateEnvironment env;
  config::AppConfig config;
  HardwareProfile hardware;
  bool models_found = true;
  std::string thread_error;  // empty: the thread starts
  int threads = 0;
  std::vector<Json> events;
  std::vector<GenerationJob> jobs;
};

AiPayload request(std::optional<std::string> prompt,
                  std::optional<std::string> model = std::nullopt) {
  AiPayload p;
  p.prompt = std::move(prompt);
  p.model = std::move(model);
  return p;
}

// The two events that end a stream early, in the order they must arrive. Their payloads differ: on
// an error the token event also carries done, while the closing event has the error alone.
Json pair(const Json& token, const Json& done) {
  return Json::array({Json{{"event", "ai:token"}, {"payload", token}},
                      Json{{"event", "ai-stream-done"}, {"payload", done}}});
}

TEST(GenerationCommand, EarlyOutcomesStartNoThread) {
  const std::string oskel_missing =
      "Oskel (12B) model weights are not installed. Download Oskel (12B) in Settings > Network & "
      "AI to enable local generation.";
  // The first row is blank, disabled and without weights at once and still ends without an error,
  // so the prompt is checked before the other two. "Gemma-OSKEL" shows that the persona is found
  // inside a longer name in any case.
  const struct {
    const char* name;
    std::optional<std::string> prompt;
    std::optional<std::string> model;
    bool disabled;
    bool found;
    Json events;
  } cases[] = {
      {"blank prompt", " \n\t ", "oskel", true, false, pair({{"done", true}}, {{"done", true}})},
      {"no prompt", std::nullopt, std::nullopt, false, true,
       pair({{"done", true}}, {{"done", true}})},
      {"disabled", "hi", "oskel", true, true,
       pair({{"done", true}, {"error", "Model 'oskel' is disabled in workspace settings."}},
            {{"error", "Model 'oskel' is disabled in workspace settings."}})},
      {"missing weights", "hi", "Gemma-OSKEL", false, false,
       pair({{"done", true}, {"error", oskel_missing}}, {{"error", oskel_missing}})},
  };
  for (const auto& c : cases) {
    // A fresh harness for each row keeps events and thread counts from adding up.
    Harness h;
    h.config.enabled_models = std::map<std::string, bool>{{"oskel", !c.disabled}};
    h.models_found = c.found;
    h.generate(request(c.prompt, c.model));
    EXPECT_EQ(Json(h.events), c.events) << c.name;
    EXPECT_EQ(h.threads, 0) << c.name;
  }
}

TEST(GenerationCommand, PersonaDeviceAndLimits) {
  // The device in the request wins over the setting for the persona, even when it is empty: ""
  // against a setting of "gpu" stays "" and uses no GPU. "auto" follows the dedicated flag, "gpu"
  // is taken at its word without one, and other values such as "metal" mean no GPU. Case is folded
  // in both sources. An unknown or absent model becomes toval.
  const struct {
    std::optional<std::string> model;
    std::optional<std::string> device;
    std::optional<std::string> setting;  // modelDevices for the persona
    bool dedicated;
    const char* persona;
    const char* preference;
    bool gpu;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, false, "toval", "auto", false},
      {"OSKEL", std::nullopt, std::nullopt, true, "oskel", "auto", true},
      {"gemma-12B", "GPU", std::nullopt, false, "oskel", "gpu", true},
      {"unknown", "cpu", std::nullopt, true, "toval", "cpu", false},
      {"toval", "metal", std::nullopt, true, "toval", "metal", false},
      {"toval", std::nullopt, "Auto", true, "toval", "auto", true},
      {"toval", "", "gpu", true, "toval", "", false},
  };
  for (const auto& c : cases) {
    Harness h;
    h.hardware.is_dedicated_gpu = c.dedicated;
    if (c.setting)
      h.config.model_devices = std::map<std::string, std::string>{{c.persona, *c.setting}};
    // The map names only another model, so a persona without an entry has to count as enabled.
    h.config.enabled_models = std::map<std::string, bool>{{"other", false}};
    h.config.network_prohibited = true;
    h.config.workspace_path = "/w";
    auto p = request("  hi ", c.model);
    p.device = c.device;
    h.generate(p);
    ASSERT_EQ(h.jobs.size(), 1u) << c.persona;
    const auto& job = h.jobs[0];
    EXPECT_EQ(job.persona, c.persona);
    EXPECT_EQ(job.is_oskel, std::string(c.persona) == "oskel");
    EXPECT_EQ(job.device, c.preference);
    EXPECT_EQ(job.use_gpu, c.gpu) << c.preference;
    // The prompt is passed on with its outer blanks; trimming serves only to find out whether it
    // is blank.
    EXPECT_EQ(job.prompt, "  hi ");
    EXPECT_TRUE(job.network_prohibited);
    EXPECT_EQ(job.workspace_path, "/w");
    EXPECT_EQ(job.model_path, "/models/" + std::string(c.persona) + ".gguf");
    const auto& limits = job.is_oskel ? kOskelLimits : kTovalLimits;
    EXPECT_EQ(job.hard_timeout, limits.hard_timeout);
    EXPECT_EQ(job.max_pieces, limits.max_pieces);
    // When a job is started the command sends nothing itself; with run faked, no event may appear.
    EXPECT_TRUE(h.events.empty());
  }
}

TEST(GenerationCommand, AThreadThatCannotStartEndsTheStreamWithAnError) {
  Harness h;
  // A message here makes the faked start fail. The checks before it have all passed, so this error
  // must close the stream the same way, with the cause appended to a fixed opening and the request
  // id in both events.
  h.thread_error = "Resource temporarily unavailable";
  auto p = request("hi");
  p.request_id = "r1";
  h.generate(p);
  const std::string message = "Generation could not start: Resource temporarily unavailable";
  EXPECT_EQ(Json(h.events), pair({{"done", true}, {"error", message}, {"requestId", "r1"}},
                                 {{"error", message}, {"requestId", "r1"}}));
  EXPECT_TRUE(h.jobs.empty());
}

TEST(GenerationCommand, EarlyOutcomesEchoTheRequestId) {
  Harness h;
  auto p = request("");
  p.request_id = "r2";
  h.generate(p);
  EXPECT_EQ(Json(h.events),
            pair({{"done", true}, {"requestId", "r2"}}, {{"done", true}, {"requestId", "r2"}}));
}

// An abort is not a flag that the next job would find still raised. Each job keeps its own mark
// from when it was made, and generation_aborted compares that with the aborts raised since. The
// first two jobs precede the second abort and count as aborted; the third follows it and does not.
TEST(GenerationCommand, AnAbortStopsTheJobsBeforeItAndNoneAfter) {
  Harness h;
  raise_generation_abort();  // while idle: the next job is untouched
  h.generate(request("first"));
  h.generate(request("second"));
  raise_generation_abort();
  h.generate(request("regenerated"));
  // The recorded jobs are judged only at the end, so one abort is seen to reach every earlier job,
  // and the size is asserted before they are indexed.
  ASSERT_EQ(h.jobs.size(), 3u);
  EXPECT_TRUE(generation_aborted(h.jobs[0]));
  EXPECT_TRUE(generation_aborted(h.jobs[1]));
  EXPECT_FALSE(generation_aborted(h.jobs[2]));
}

TEST(GenerationCommand, DebugLogBlocks) {
  // The two consoles differ only in whether data may be shown; the message itself is printed
  // either way. A JSON null is treated like absent data and adds no lines.
  std::ostringstream sink;
  const AiConsole shown(sink, true);
  const AiConsole withheld(sink, false);
  const Json data = {{"a", {1, 2}}};
  EXPECT_EQ(debug_log_block("T", "hello", std::nullopt, shown), "\n[Oskel UI | T] hello\n");
  EXPECT_EQ(debug_log_block("T", "hello", Json(nullptr), shown), "\n[Oskel UI | T] hello\n");
  EXPECT_EQ(debug_log_block("T", "m", data, shown),
            "\n[Oskel UI | T] m\n{\n  \"a\": [\n    1,\n    2\n  ]\n}\n");
  // The size given is that of the indented text shown above without its final line break: 29
  // bytes, where the compact form would have 11.
  EXPECT_EQ(debug_log_block("T", "m", data, withheld), "\n[Oskel UI | T] m\n<29 bytes>\n");
  // 45,296,789 ms after midnight is 12:34:56.789 UTC. Berlin is one hour ahead in early March, so
  // the log shows 13:34, which proves that the zone passed in is used and the milliseconds are
  // kept.
  const Now now{
      Instant(date::sys_days(date::year(2025) / 3 / 3) + std::chrono::milliseconds(45'296'789)),
      date::locate_zone("Europe/Berlin")};
  EXPECT_EQ(debug_log_time(now), "2025-03-03 13:34:56.789");
}

}  // namespace
}  // namespace kestry::ai
