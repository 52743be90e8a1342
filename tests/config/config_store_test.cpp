/*
 * Tests the process-wide configuration cell and the file behind it. A snapshot is a shared pointer
 * to a whole record; an update edits a copy of the current record, publishes it and saves it
 * through a temporary file that is renamed over the real one. Injected faults make single steps of
 * that save fail, to show what is then left in memory and on disk. A failed save still publishes
 * the new record, so a caller that gets an error must not assume that nothing changed.
 */
#include "config/config_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/atomic_file.h"

// Each test runs in its own process with its own data folder, so every test starts with an
// empty configuration cell and no configuration file.
namespace kestry::config {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // Directory iteration has no defined order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

// Expected messages are built with the same function as the real ones, so the tests do not depend
// on the system's wording of an error.
std::string os_cause(int errnum) {
  return describe_os_error(std::error_code(errnum, std::system_category()));
}

// Has to match the name the store gives its temporary file, which includes the process id.
const std::string kTempName = "kestry-config.tmp." + std::to_string(::getpid());

class ConfigStore : public testing::Test {
 protected:
  // Runs even when an assertion ends a test early, so a fault that was never reached does not stay
  // armed.
  void TearDown() override { clear_file_faults_for_tests(); }
};

TEST_F(ConfigStore, FirstSnapshotWithoutFileIsTheDefaultsAndWritesNothing) {
  auto first = app_config_snapshot();
  EXPECT_EQ(*first, default_app_config());
  EXPECT_EQ(app_config_snapshot(), first) << "a snapshot is shared, not copied";
  // Loading the defaults must not create the file; that is left to a save.
  EXPECT_FALSE(fs::exists(app_config_path()));
  EXPECT_EQ(app_config_path().filename(), "kestry-config.json");
  EXPECT_EQ(app_config_path().parent_path(), app_data_dir());
}

TEST_F(ConfigStore, UpdateBeforeAnySnapshotStartsFromTheFile) {
  write_all(app_config_path(), R"({"username": "from file", "clearedAt": 7})");
  // If the update began from the defaults instead of the file, the user name and the time stamp
  // would be lost here.
  auto saved = update_app_config([](AppConfig& c) { c.device_id = "dev_000000000001"; });
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ((*saved)->username, "from file");
  EXPECT_EQ((*saved)->cleared_at, 7);
  EXPECT_EQ((*saved)->device_id, "dev_000000000001");
  // Compares pointers: the update returns the very record it published.
  EXPECT_EQ(app_config_snapshot(), *saved);
  EXPECT_EQ(read_all(app_config_path()), write_app_config_pretty(**saved));
}

TEST_F(ConfigStore, SaveBeforeAnySnapshotIsNotOverwrittenByTheLoad) {
  // This text is bait: if the first snapshot after the save still loaded the file's old content,
  // "from file" would replace "mine".
  write_all(app_config_path(), R"({"username": "from file"})");
  AppConfig mine = default_app_config();
  mine.username = "mine";
  ASSERT_TRUE(save_app_config(mine).ok());
  EXPECT_EQ(*app_config_snapshot(), mine);
  EXPECT_EQ(read_all(app_config_path()), write_app_config_pretty(mine));
  EXPECT_EQ(names_in(app_data_dir()), std::vector<std::string>{"kestry-config.json"});
}

TEST_F(ConfigStore, FailedMoveWritesTheFileDirectlyAndReportsTheError) {
  ASSERT_TRUE(save_app_config(config::default_app_config()).ok());
  // The temporary file is complete at this point and just the final move fails, which triggers the
  // direct write.
  inject_file_fault_for_tests(FileStep::rename, EBUSY);
  auto saved = update_app_config([](AppConfig& c) { c.username = "after"; });
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.message(), "Atomic file replace failed: " + os_cause(EBUSY));
  // Despite the error, both memory and disk hold the new name, and the temporary file is gone.
  EXPECT_EQ(app_config_snapshot()->username, "after");
  EXPECT_EQ(read_all(app_config_path()), write_app_config_pretty(*app_config_snapshot()));
  EXPECT_EQ(names_in(app_data_dir()), std::vector<std::string>{"kestry-config.json"});
}

TEST_F(ConfigStore, FailuresBeforeTheMoveKeepTheOldFileButPublishTheRecord) {
  ASSERT_TRUE(save_app_config(config::default_app_config()).ok());
  const std::string old_text = read_all(app_config_path());
  struct Case {
    FileStep step;
    int errnum;
    std::string message;
    bool temp_left;
  };
  // The open case comes first because it expects no temporary file, and the two cases after it
  // leave one behind. Opening fails before the file exists; writing and flushing fail once it
  // does.
  const Case cases[] = {
      {FileStep::open, EACCES, "Failed to create config temp file: " + os_cause(EACCES), false},
      {FileStep::write, ENOSPC, "Failed to write config temp file: " + os_cause(ENOSPC), true},
      {FileStep::sync, EIO, "Failed to flush config temp file: " + os_cause(EIO), true},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each fault is used up by the save it hits: the update after the loop succeeds without
    // clearing anything.
    inject_file_fault_for_tests(c.step, c.errnum);
    // A new name in each round shows that the record was published again, although the file still
    // holds the old text.
    const std::string name = "user " + std::to_string(++n);
    auto saved = update_app_config([&](AppConfig& config) { config.username = name; });
    ASSERT_FALSE(saved) << c.message;
    EXPECT_EQ(saved.message(), c.message);
    EXPECT_EQ(app_config_snapshot()->username, name);
    EXPECT_EQ(read_all(app_config_path()), old_text) << c.message;
    EXPECT_EQ(fs::exists(app_data_dir() / kTempName), c.temp_left) << c.message;
  }
  // The next save takes the left-over temporary file over.
  ASSERT_TRUE(update_app_config([](AppConfig&) {}));
  EXPECT_EQ(read_all(app_config_path()), write_app_config_pretty(*app_config_snapshot()));
  EXPECT_EQ(names_in(app_data_dir()), std::vector<std::string>{"kestry-config.json"});
}

TEST_F(ConfigStore, ConcurrentUpdatesOfDifferentFieldsLoseNothing) {
  constexpr int kRounds = 40;
  std::thread words([] {
    for (int i = 0; i < kRounds; ++i) {
      // Each update has to read, change and publish as one step. If both threads started from the
      // same record, the later one would drop the other's entry, and the counts below would fall
      // short of 40. The edit dereferences the list unchecked, so it relies on the defaults
      // holding one.
      auto saved = update_app_config(
          [i](AppConfig& c) { c.custom_dictionary->push_back("word" + std::to_string(i)); });
      EXPECT_TRUE(saved) << saved.message();
    }
  });
  std::thread checksums([] {
    for (int i = 0; i < kRounds; ++i) {
      auto saved = update_app_config([i](AppConfig& c) {
        (*c.model_checksums)["model" + std::to_string(i)] = std::to_string(i);
      });
      EXPECT_TRUE(saved) << saved.message();
    }
  });
  // Readers never wait for writers and always see a whole record.
  for (int i = 0; i < 200; ++i) {
    // The pointer keeps this record alive while the writers publish newer ones.
    auto snapshot = app_config_snapshot();
    EXPECT_TRUE(snapshot->custom_dictionary && snapshot->model_checksums);
  }
  words.join();
  checksums.join();

  auto last = app_config_snapshot();
  ASSERT_EQ(last->custom_dictionary->size(), size_t{kRounds});
  ASSERT_EQ(last->model_checksums->size(), size_t{kRounds});
  auto on_disk = parse_app_config(read_all(app_config_path()));
  ASSERT_TRUE(on_disk) << on_disk.message();
  // Holds if files are written in the same order as records are published; otherwise an older
  // record could end up on disk last.
  EXPECT_EQ(*on_disk, *last);
  EXPECT_EQ(names_in(app_data_dir()), std::vector<std::string>{"kestry-config.json"});
}

TEST_F(ConfigStore, TextThatIsNotUtf8NeverBreaksASave) {
  auto saved = update_app_config([](AppConfig& c) { c.favorites->push_back("page\xFF"); });
  ASSERT_TRUE(saved) << saved.message();
  auto on_disk = parse_app_config(read_all(app_config_path()));
  ASSERT_TRUE(on_disk) << on_disk.message();
  // The file holds U+FFFD, encoded as EF BF BD, in place of the byte FF, so it can be parsed
  // again.
  EXPECT_EQ(on_disk->favorites, std::vector<std::string>{"page\xEF\xBF\xBD"});
}

}  // namespace
}  // namespace kestry::config
