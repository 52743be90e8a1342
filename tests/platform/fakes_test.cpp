// The platform fakes that the host's script drives: event order across threads, dialog
// answers in script order, and the script's own refusals.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake/fake_platform.h"
#include "platform/queue_main_loop.h"

namespace kestry::platform::fake {
namespace {

TEST(RecordingShell, EventsKeepTheOrderOfTheCallsFromEveryThread) {
  RecordingShell shell;
  std::vector<std::string> heard;
  // The listener appends without a lock, so this relies on the shell calling it for one event at a
  // time.
  shell.set_event_listener([&](const RecordedEvent& e) { heard.push_back(e.name); });
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&shell, t] {
      for (int i = 0; i < kEach; ++i) shell.emit("e" + std::to_string(t), Json(i));
    });
  }
  for (auto& t : threads) t.join();

  const auto events = shell.events();
  ASSERT_EQ(events.size(), size_t{kThreads * kEach});
  // The threads may mix in any way, but the payloads of each one must count up from 0: next[t] is
  // the number expected next from thread t.
  std::vector<int> next(kThreads, 0);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(heard[i], events[i].name) << "the listener saw another order";
    // The name is "e" and the thread's number, so "e2" gives 2. This reads one digit and holds for
    // up to ten threads.
    const int t = events[i].name[1] - '0';
    EXPECT_EQ(events[i].payload, next[t]++) << "thread " << t << " out of order";
  }
}

TEST(ScriptedFileDialogs, AnswersInScriptOrderAfterShowHasReturned) {
  QueueMainLoop loop;
  FakePlatform fakes(loop);
  ASSERT_TRUE(fakes.apply_script(Json{{"folderDialog", "/one"}}).ok());
  // A second script adds to the waiting answers and doesn't replace them: "/one" is still first in
  // line for the folder dialogs.
  ASSERT_TRUE(fakes.apply_script(Json{{"folderDialog", nullptr}, {"fileDialog", "/f.zip"}}).ok());

  std::vector<std::string> answers;
  auto record = [&](std::optional<std::string> a) { answers.push_back(a.value_or("<cancelled>")); };
  fakes.dialogs.show({FileDialogKind::pick_folder, "Pick", {}, {}, {}}, record);
  EXPECT_TRUE(answers.empty()) << "a modal dialog answers later, on the main loop";
  fakes.dialogs.show({FileDialogKind::save_file, "Save", {}, "backup.zip", {}}, record);
  fakes.dialogs.show({FileDialogKind::pick_folder, "Pick", {}, {}, {}}, record);
  fakes.dialogs.show({FileDialogKind::pick_folder, "Pick", {}, {}, {}}, record);
  loop.run_pending();
  // Each kind of dialog has its own line of answers. The first folder dialog takes "/one", the
  // save dialog takes "/f.zip", the next folder dialog takes the scripted null, and the last finds
  // nothing left. The last two both count as cancelled.
  EXPECT_EQ(answers, (std::vector<std::string>{"/one", "/f.zip", "<cancelled>", "<cancelled>"}));
  ASSERT_EQ(fakes.dialogs.requests().size(), 4u);
  EXPECT_EQ(fakes.dialogs.requests()[1].file_name, "backup.zip");
}

TEST(FakeScript, SetsEveryFakeAndRefusesWhatItDoesNotKnow) {
  QueueMainLoop loop;
  FakePlatform fakes(loop);
  ASSERT_TRUE(fakes.apply_script(Json{{"systemTheme", "dark"},
                                      {"biometricsAvailable", true},
                                      {"clockOffsetMs", 86400000}})
                  .ok());
  // In the desktop portal's color-scheme setting, 1 means that dark is preferred.
  EXPECT_EQ(fakes.theme.portal_color_scheme(), 1u);
  EXPECT_TRUE(fakes.biometrics.available());
  // The offset of 86400000 ms is 24 hours. The two clocks are read at slightly different moments,
  // so the test asks for 23.
  EXPECT_GE(fakes.clock.now() - std::chrono::system_clock::now(), std::chrono::hours(23));
  ASSERT_TRUE(fakes.apply_script(Json::parse(
                  R"({"hardware": {"logicalCores": 3, "adapters": [{"name": "A"}], "simd": ["FMA"]}})"))
                  .ok());
  const auto machine = fakes.hardware.read();
  EXPECT_EQ(machine.logical_cores, 3u);
  // What the script leaves out stays unknown or zero: no physical core count, and 0 MB for an
  // adapter with just a name.
  EXPECT_EQ(machine.physical_cores, std::nullopt);
  ASSERT_EQ(machine.adapters.size(), 1u);
  EXPECT_EQ(machine.adapters[0].vram_mb, 0u);
  EXPECT_TRUE(machine.simd.fma);
  EXPECT_FALSE(machine.simd.avx2);

  // Each script breaks one rule: a wrong type, a fraction, a number too large for a signed 64-bit
  // integer, an unknown key, a text in place of an object, an unknown instruction set, an adapter
  // without a name, a negative size. A refusal must come back as a status.
  for (const char* bad : {R"({"systemTheme": 1})", R"({"biometricsAvailable": "yes"})",
                          R"({"clockOffsetMs": 1.5})", R"({"clockOffsetMs": 18446744073709551615})",
                          R"({"folderDialog": 7})", R"({"nope": 1})", R"("text")",
                          R"({"hardware": {"simd": ["MMX"]}})",
                          R"({"hardware": {"adapters": [{"vramMb": 1}]}})",
                          R"({"hardware": {"totalRamBytes": -1}})"}) {
    EXPECT_FALSE(fakes.apply_script(Json::parse(bad)).ok()) << bad;
  }
}

}  // namespace
}  // namespace kestry::platform::fake
