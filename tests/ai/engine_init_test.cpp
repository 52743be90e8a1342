// The engine initialisation on a seeded workspace, with the pauses recorded instead of slept and
// the run's thread started by the test.
#include "ai/engine_init.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ai/engine_init_gate.h"
#include "ai/model_files.h"
#include "ai/style_profile.h"
#include "common/counted_thread.h"
#include "config/config_store.h"
#include "support/workspace_commands.h"

namespace kestry::ai {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kOskelSize = 8774965728;
constexpr uint64_t kTovalSize = 2829562272;

// Any persona other than "oskel" gets the Toval file. The temporary stream is destroyed at the end
// of its statement, so the four header bytes are written and the file is closed before resize_file
// extends it by path. The extension reads as zeros and, where the file system supports holes,
// takes almost no disk space.
void place_model(const char* persona) {
  const bool oskel = std::string(persona) == "oskel";
  const fs::path path =
      models_dir() / (oskel ? "gemma-4-12B-it-Q5_K_M.gguf" : "google_gemma-3-4b-it-Q5_K_M.gguf");
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << "GGUF";
  fs::resize_file(path, oskel ? kOskelSize : kTovalSize);  // sparse
}

// Replaces the whole map instead of merging into it, so entries left by an earlier run disappear.
// A failed ASSERT here returns from this helper only; the calling test goes on.
void set_initialised(std::map<std::string, bool> entries) {
  ASSERT_TRUE(config::update_app_config(
      [&](config::AppConfig& c) { c.initialized_models = std::move(entries); }));
}

class EngineInit : public test::WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    // The working directory belongs to the whole process, so it is saved before the change and put
    // back in TearDown; otherwise later tests would start in a temporary folder.
    old_cwd_ = fs::current_path();
    fs::create_directories(cwd_.path() / "cwd");
    fs::current_path(cwd_.path() / "cwd");  // away from any models folder of the build
    root_ = make_workspace();
    // Without the welcome page the style profile is computed from the seeded pages alone, and a
    // test that seeds none really has an empty workspace.
    drop_welcome_page(root_);
  }
  void TearDown() override {
    // Leaves the temporary directory while cwd_ still exists, since members are destroyed only
    // after TearDown.
    fs::current_path(old_cwd_);
    WorkspaceCommands::TearDown();
  }

  // Runs on the calling thread; every event and pause lands in `log`.
  EngineInitEnvironment inline_env() {
    EngineInitEnvironment env;
    env.emit_progress = [this](const Json& payload) {
      events_.push_back(payload);
      log_.push_back("emit " + std::to_string(payload["progressPct"].get<int>()));
    };
    env.pause = [this](std::chrono::milliseconds wait) {
      log_.push_back("pause " + std::to_string(wait.count()));
    };
    env.hardware = &hardware_;
    // The body runs before start_thread returns, so resolve_persona_id comes back with the whole
    // run finished and the tests can check results without waiting. The lambdas hold `this`, and
    // hardware is a pointer to a member, so an environment must not outlive the fixture.
    env.start_thread = [this](std::function<void()> body) -> Status {
      ++starts_;
      body();
      return {};
    };
    return env;
  }
  // The caller passes complete SQL row tuples of id, title and content. The connection is local
  // and goes out of scope before the run under test starts.
  void seed_pages(const std::string& values) {
    auto conn = db::open_workspace_db(root_.string());
    ASSERT_TRUE(conn) << conn.message();
    ASSERT_TRUE(conn->execute("INSERT INTO pages (id, title, content) VALUES " + values));
  }

  test::TempDir cwd_;
  fs::path old_cwd_;
  fs::path root_;
  platform::fake::ScriptedHardware hardware_;
  std::vector<Json> events_;
  std::vector<std::string> log_;
  int starts_ = 0;
};

TEST_F(EngineInit, FourPacedStagesThenTheRecord) {
  place_model("toval");
  seed_pages("('b', 'B', '- one\n- two\n- three\n- four\n- five\n- six\nAll done here.'), "
             "('a', 'A', '# Title\nA short line. Another one!')");
  // The id is matched with blanks trimmed and case ignored, and the model name "Gemma3" leads to
  // the persona toval.
  resolve_persona_id(inline_env(), " Gemma3 ", false);

  EXPECT_EQ(starts_, 1);
  // Each stage reports first and pauses afterwards, and nothing pauses after the 100 percent
  // event, so the finished state is not held back.
  EXPECT_EQ(log_, (std::vector<std::string>{"emit 18", "pause 320", "emit 52", "pause 320",
                                            "emit 84", "pause 280", "emit 100"}));
  const std::vector<std::pair<std::string, bool>> phases = {
      {"Indexing workspace pages, tasks & temporal graph...", false},
      {"Profiling local writing style & structural cadence...", false},
      {"Calibrating GGUF tensor headers & hardware context window...", false},
      {"Toval initialized \u2014 local workspace context ready", true}};
  ASSERT_EQ(events_.size(), 4u);
  const int percents[] = {18, 52, 84, 100};
  for (std::size_t i = 0; i < 4; ++i) {
    // Whole objects are compared, so a missing or additional key fails as well as a wrong value.
    // The check on the first key covers order: with keys sorted by name, "done" would come before
    // "id".
    EXPECT_EQ(events_[i], (Json{{"id", "ai-init-toval"},
                                {"modelId", "toval"},
                                {"modelName", "Toval"},
                                {"phaseText", phases[i].first},
                                {"progressPct", percents[i]},
                                {"done", phases[i].second}}))
        << i;
    EXPECT_EQ(events_[i].begin().key(), "id");
  }
  // The snapshot is taken after the run, because the record and the style profile are saved by the
  // run itself. 22 words over 3 sentence ends is about 7.3, and the expected text carries the next
  // whole number, 8.
  const auto config = config::app_config_snapshot();
  EXPECT_EQ(config->initialized_models, (std::map<std::string, bool>{{"toval", true}}));
  // A then B: 22 words, 3 sentence ends, 6 bullets beside 1 heading.
  EXPECT_EQ(config->user_style_profile,
            "User style profile (2 pages sampled): crisp, direct sentences (~8 words/sentence) "
            "with structured bulleted lists and actionable takeaways.");
  EXPECT_FALSE(engine_init_running());
}

TEST_F(EngineInit, BothPersonasInOneRun) {
  place_model("toval");
  place_model("oskel");
  // Only toval is asked for, but Oskel's file is present and not yet initialised, so the same run
  // takes it along. The events then carry the shared id and label, while modelId stays the
  // requested persona.
  resolve_persona_id(inline_env(), "toval", false);
  ASSERT_EQ(events_.size(), 4u);
  for (const Json& e : events_) {
    EXPECT_EQ(e["id"], "ai-init-both");
    EXPECT_EQ(e["modelName"], "Toval & Oskel");
    EXPECT_EQ(e["modelId"], "toval");
  }
  EXPECT_EQ(events_[3]["phaseText"], "Toval & Oskel initialized \u2014 local workspace context ready");
  const auto config = config::app_config_snapshot();
  EXPECT_EQ(config->initialized_models,
            (std::map<std::string, bool>{{"oskel", true}, {"toval", true}}));
  EXPECT_EQ(config->user_style_profile, kDefaultStyleProfile);  // a workspace without pages
}

// Who runs, by the configuration, the files found, the id and `force`.
TEST_F(EngineInit, WhetherAndForWhomARunStarts) {
  struct Case {
    const char* name;
    std::vector<const char*> files;
    std::map<std::string, bool> initialised;
    const char* model_id;
    bool force;
    const char* run;  // the run's id, or "" for no run
    const char* label;
  };
  // `force` reaches only the requested persona. The other one joins when its file is found and its
  // entry is not true: with toval recorded and Oskel's file present a forced run covers both, and
  // once both are recorded it covers toval alone. Even a forced call does nothing for "auto",
  // which names no persona.
  const Case cases[] = {
      {"not a persona", {"toval"}, {}, "auto", true, "", ""},
      {"the requested file is missing", {"oskel"}, {}, "toval", false, "", ""},
      {"already initialised", {"toval"}, {{"toval", true}}, "toval", false, "", ""},
      {"false counts as not initialised", {"toval"}, {{"toval", false}}, "toval", false,
       "ai-init-toval", "Toval"},
      {"forced", {"toval"}, {{"toval", true}}, "toval", true, "ai-init-toval", "Toval"},
      {"forced, the other not yet initialised", {"toval", "oskel"}, {{"toval", true}}, "toval",
       true, "ai-init-both", "Toval & Oskel"},
      {"forced, the other initialised already", {"toval", "oskel"},
       {{"toval", true}, {"oskel", true}}, "toval", true, "ai-init-toval", "Toval"},
      {"Oskel alone", {"toval", "oskel"}, {{"toval", true}}, "GEMMA-4-12B", false,
       "ai-init-oskel", "Oskel"},
  };
  for (const Case& c : cases) {
    // Every row starts from an empty models folder and its own map, because the files placed and
    // the record saved by the previous row would otherwise decide this one. The error code
    // overload keeps a failed removal from throwing.
    std::error_code ec;
    fs::remove_all(models_dir(), ec);
    for (const char* persona : c.files) place_model(persona);
    set_initialised(c.initialised);
    events_.clear();
    resolve_persona_id(inline_env(), c.model_id, c.force);
    if (std::string(c.run).empty()) {
      EXPECT_TRUE(events_.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(events_.size(), 4u) << c.name;
    EXPECT_EQ(events_[0]["id"], c.run) << c.name;
    EXPECT_EQ(events_[0]["modelName"], c.label) << c.name;
  }
}

TEST_F(EngineInit, NothingWithoutAWorkspace) {
  place_model("toval");
  // Both paths are tried with force set and the model in place, so the empty or blank workspace
  // path is the only thing left to stop the run.
  for (const char* path : {"", "  \t"}) {
    ASSERT_TRUE(config::update_app_config([&](config::AppConfig& c) { c.workspace_path = path; }));
    resolve_persona_id(inline_env(), "toval", true);
    EXPECT_EQ(starts_, 0) << "'" << path << "'";
  }
}

// The gate: one run at a time, and let go on every way out.
TEST_F(EngineInit, OneRunAtATimeAndTheGateNeverSticks) {
  place_model("toval");

  // A run that is under way keeps every further call out, forced or not.
  std::mutex mutex;
  std::condition_variable cv;
  bool in_stage = false, go_on = false;
  EngineInitEnvironment blocking = inline_env();
  // Holds the run inside its first pause until the test lets it go. in_stage tells the test that
  // the run has got there. go_on stays true once set, so the later pauses pass straight through.
  blocking.pause = [&](std::chrono::milliseconds) {
    std::unique_lock lock(mutex);
    in_stage = true;
    cv.notify_all();
    cv.wait(lock, [&] { return go_on; });
  };
  blocking.start_thread = start_counted_thread;
  resolve_persona_id(blocking, "toval", false);
  {
    std::unique_lock lock(mutex);
    // Waiting for the stage makes the next checks independent of thread timing: the run is known
    // to be under way and unable to finish.
    cv.wait(lock, [&] { return in_stage; });
  }
  EXPECT_TRUE(engine_init_running());
  // The blocking environment has its own start_thread, so starts_ counts only calls made through
  // the inline one and must still be 0 here.
  resolve_persona_id(inline_env(), "toval", true);
  resolve_persona_id(inline_env(), "oskel", true);
  EXPECT_EQ(starts_, 0);
  {
    std::lock_guard lock(mutex);
    go_on = true;
  }
  cv.notify_all();
  // The run uses mutex, cv and the flags by reference and writes events_ from its own thread, so
  // it has to end before the gate is checked, before events_ is touched again and before these
  // locals go away.
  wait_for_counted_threads();
  EXPECT_FALSE(engine_init_running());

  // A thread that cannot be started.
  EngineInitEnvironment refused = inline_env();
  refused.start_thread = [](std::function<void()>) -> Status { return fail("no threads left"); };
  // The first run has recorded toval as initialised, so from here on force is needed to get as far
  // as starting a thread. The body never runs in this case, so the gate must be released by the
  // caller's side.
  resolve_persona_id(refused, "toval", true);
  EXPECT_FALSE(engine_init_running());

  // A run that throws half-way, on a real thread.
  EngineInitEnvironment throwing = inline_env();
  // Throws at the first progress event. An exception that left the thread's function would end the
  // whole process, so the run has to contain it and still open the gate.
  throwing.emit_progress = [](const Json&) { throw std::runtime_error("emit failed"); };
  throwing.start_thread = start_counted_thread;
  resolve_persona_id(throwing, "toval", true);
  wait_for_counted_threads();
  EXPECT_FALSE(engine_init_running());

  events_.clear();
  resolve_persona_id(inline_env(), "toval", true);
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(events_.size(), 4u);
}

// The record is an update of the current configuration: what another writer saved while the
// run was under way stays.
TEST_F(EngineInit, TheRecordKeepsWhatOthersSavedMeanwhile) {
  place_model("toval");
  EngineInitEnvironment env = inline_env();
  // Writes the checksums during the run, at each pause. If the run saved a copy of the
  // configuration taken at its start, they would be gone afterwards.
  env.pause = [](std::chrono::milliseconds) {
    (void)config::update_app_config([](config::AppConfig& c) {
      c.model_checksums = std::map<std::string, std::string>{{"oskel", "ab"}};
    });
  };
  resolve_persona_id(env, "toval", false);
  const auto config = config::app_config_snapshot();
  EXPECT_EQ(config->model_checksums, (std::map<std::string, std::string>{{"oskel", "ab"}}));
  EXPECT_EQ(config->initialized_models, (std::map<std::string, bool>{{"toval", true}}));
}

}  // namespace
}  // namespace kestry::ai
