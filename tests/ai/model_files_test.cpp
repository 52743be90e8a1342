/*
 * Checks how model files are found, judged, reported and deleted, using sparse files with the full
 * model sizes. Each test can plant a file in its own working directory or in the models folder,
 * and the difference matters: rejected small files and deletions clear the models folder alone,
 * while a lookup tries the working directory first and then moves on to the models folder.
 * Configuration is written through update_app_config and read back through the status or a
 * snapshot, so it has to be set before the call under test.
 */
#include "ai/model_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ai/model_delete.h"
#include "ai/model_status.h"
#include "config/app_data_dir.h"
#include "config/config_store.h"
#include "platform/fake/scripted_hardware.h"
#include "support/temp_dir.h"

namespace kestry::ai {
namespace {

namespace fs = std::filesystem;

// Exact sizes in bytes. A persona lookup passes over a file that is even one byte short.
constexpr uint64_t kOskelSize = 8774965728;
constexpr uint64_t kTovalSize = 2829562272;
constexpr const char* kOskelFile = "gemma-4-12B-it-Q5_K_M.gguf";
constexpr const char* kTovalFile = "google_gemma-3-4b-it-Q5_K_M.gguf";

// A sparse file of `size` bytes that starts with `head`.
void make_file(const fs::path& path, uint64_t size, const std::string& head = "GGUF") {
  // The output stream creates no folders, so without this the file would silently not be written.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << head;
  // The temporary stream is closed at the end of the statement above, so the head is on disk
  // before the file grows. A size below the head's length would cut the head.
  fs::resize_file(path, size);
}

std::string placeholder() {
  std::string bytes = "GGUF";
  // The length is given because the literal holds zero bytes; as a plain C string it would end
  // after the first byte. The whole text is 4 + 4 + 36 = 44 bytes, the size the first case below
  // uses.
  bytes += std::string("\x03\x00\x00\x00", 4);
  bytes += "Kestry Local Quantized Model Weights";
  return bytes;
}

// Every test stands in a working directory of its own, away from the data folder.
class ModelFiles : public testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::create_directories(work_.path() / "cwd");
    fs::current_path(work_.path() / "cwd");
  }
  // Runs before the members are destroyed, so the process has left the temporary directory by the
  // time work_ goes away.
  void TearDown() override { fs::current_path(old_cwd_); }
  fs::path cwd() const { return work_.path() / "cwd"; }

  test::TempDir work_;
  fs::path old_cwd_;
};

TEST_F(ModelFiles, SmallFilesClearedOnlyInTheModelsFolder) {
  struct Case {
    std::string name;
    std::string head;
    uint64_t size;
  };
  const std::vector<Case> cases = {
      {"placeholder", placeholder(), 44},
      {"forty-four", "abcd", 44},
      {"gguf-1024", "GGUF", 1024},
  };
  for (const auto& c : cases) {
    const auto ours = models_dir() / (c.name + ".gguf");
    const auto theirs = cwd() / "models" / (c.name + ".gguf");
    make_file(ours, c.size, c.head);
    make_file(theirs, c.size, c.head);
    // The check has a side effect: it rejects both files, but also removes the one in the models
    // folder. The existence checks must therefore follow it.
    EXPECT_FALSE(is_gguf_file(ours, std::nullopt)) << c.name;
    EXPECT_FALSE(is_gguf_file(theirs, std::nullopt)) << c.name;
    EXPECT_FALSE(fs::exists(ours)) << c.name;
    EXPECT_TRUE(fs::exists(theirs)) << c.name;
  }
  make_file(models_dir() / "small.bin", 100, "ABCD");  // neither placeholder nor GGUF: stays
  EXPECT_FALSE(is_gguf_file(models_dir() / "small.bin", std::nullopt));
  EXPECT_TRUE(fs::exists(models_dir() / "small.bin"));
}

TEST_F(ModelFiles, AcceptanceBySizeHeadAndKind) {
  // One byte above the 1,024 that the test above sees rejected with the same head, so this is the
  // smallest accepted size.
  make_file(cwd() / "custom.gguf", 1025);
  EXPECT_EQ(resolve_model_path("custom.gguf"), cwd() / "custom.gguf");  // no size for a non-persona
  make_file(cwd() / "notgguf.bin", 4096, "GGML");
  EXPECT_FALSE(is_gguf_file(cwd() / "notgguf.bin", std::nullopt));
  // The link's target was accepted just above, so the refusal comes from the link itself.
  fs::create_symlink(cwd() / "custom.gguf", cwd() / "link.gguf");
  EXPECT_FALSE(is_gguf_file(cwd() / "link.gguf", std::nullopt));
  fs::create_directory(cwd() / "folder.gguf");
  EXPECT_FALSE(is_gguf_file(cwd() / "folder.gguf", std::nullopt));
  // A wrong size is passed over and kept; the search goes on to the models folder.
  make_file(cwd() / kOskelFile, kOskelSize - 1);
  make_file(models_dir() / kOskelFile, kOskelSize);
  EXPECT_EQ(resolve_model_path("oskel"), models_dir() / kOskelFile);
  EXPECT_TRUE(fs::exists(cwd() / kOskelFile));
  // The working directory wins over the models folder.
  make_file(cwd() / kOskelFile, kOskelSize);
  EXPECT_EQ(resolve_model_path("gemma4"), cwd() / kOskelFile);
}

TEST_F(ModelFiles, StatusListsFoundFiles) {
  platform::fake::ScriptedHardware hardware;
  hardware.set({});
  auto status = get_ai_status(hardware);
  EXPECT_EQ(status["oskelAvailable"], false);
  EXPECT_EQ(status["oskelPath"], nullptr);
  EXPECT_EQ(status["tovalSizeBytes"], nullptr);
  EXPECT_EQ(status["modelDevices"], Json({{"oskel", "auto"}, {"toval", "auto"}}));

  make_file(models_dir() / kTovalFile, kTovalSize);
  ASSERT_TRUE(config::update_app_config([](config::AppConfig& c) {
    // "toval" has no entry here, so its device must fall back to "auto"; the "whisper" entry must
    // not show up in the status.
    c.model_devices = std::map<std::string, std::string>{{"oskel", "GPU"}, {"whisper", "cpu"}};
    c.network_prohibited = true;
  }));
  status = get_ai_status(hardware);
  EXPECT_EQ(status["tovalAvailable"], true);
  EXPECT_EQ(status["tovalPath"], (models_dir() / kTovalFile).string());
  EXPECT_EQ(status["tovalSizeBytes"], kTovalSize);
  EXPECT_EQ(status["networkProhibited"], true);
  EXPECT_EQ(status["modelDevices"], Json({{"oskel", "GPU"}, {"toval", "auto"}}));
  // Pins the number of fields, so one that is added or dropped fails here even if no line above
  // reads it.
  EXPECT_EQ(status.size(), 11u);
}

TEST_F(ModelFiles, DeleteClearsOurFolderAndConfigurationOnly) {
  make_file(models_dir() / kTovalFile, kTovalSize);
  make_file(models_dir() / (std::string(kTovalFile) + ".part"), 5000);
  ASSERT_TRUE(config::update_app_config([](config::AppConfig& c) {
    // The "oskel" checksum is there to show that deleting one persona leaves the other's entries
    // alone.
    c.model_checksums = std::map<std::string, std::string>{{"toval", "ab"}, {"oskel", "cd"}};
    c.initialized_models = std::map<std::string, bool>{{"toval", true}};
  }));
  EXPECT_TRUE(delete_model_file("toval"));
  EXPECT_FALSE(fs::exists(models_dir() / kTovalFile));
  EXPECT_FALSE(fs::exists(models_dir() / (std::string(kTovalFile) + ".part")));
  const auto config = config::app_config_snapshot();
  EXPECT_EQ(*config->model_checksums, (std::map<std::string, std::string>{{"oskel", "cd"}}));
  EXPECT_TRUE(config->initialized_models->empty());

  // A model kept outside our folder stays where it is.
  make_file(cwd() / kTovalFile, kTovalSize);
  // The models folder no longer holds the file at this point, so deleting what is already gone
  // also counts as success.
  EXPECT_TRUE(delete_model_file("GEMMA3"));
  EXPECT_TRUE(fs::exists(cwd() / kTovalFile));
  EXPECT_EQ(delete_model_file("nope").message(), "Invalid model identifier");
}

}  // namespace
}  // namespace kestry::ai
