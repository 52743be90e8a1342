// A vault's whole life through the headless host, as the front end drives it: set up with a
// password, pages written, locked, the password failed until the lock-out, the lock-out waited
// out on the host's clock, unlocked, the password changed, two-step with the passkey, and the
// vault switched off again. While the vault is set up no file ever holds what the user wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/json.h"
#include "support/live_host.h"
#include "support/marker_watch.h"
#include "support/temp_dir.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file below `folder` whose name holds `part`.
std::vector<fs::path> files_named(const fs::path& folder, const std::string& part) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename().string().find(part) != std::string::npos)
      found.push_back(entry.path());
  }
  return found;
}

bool any_holds(const std::vector<fs::path>& files, const std::string& text) {
  for (const auto& file : files) {
    if (bytes_of(file).find(text) != std::string::npos) return true;
  }
  return false;
}

class VaultHost : public ::testing::Test {
 protected:
  Json value(const std::string& name, Json args = Json::object()) {
    const Json answer = host_.call(name, std::move(args));
    EXPECT_EQ(answer.value("ok", false), true) << name << ": " << answer.dump();
    return answer.value("value", Json());
  }
  std::string error(const std::string& name, Json args = Json::object()) {
    const Json answer = host_.call(name, std::move(args));
    EXPECT_EQ(answer.value("ok", true), false) << name << ": " << answer.dump();
    return answer.value("error", "");
  }

  test::TempDir dir_{"kestry-vault-host"};
  fs::path workspace_ = dir_.path() / "ws";
  fs::path data_ = dir_.path() / "data";
  test::LiveHost host_{
      data_, {"PATH=/usr/bin:/bin", "HOME=" + dir_.path().string()}, dir_.path() / "host.log"};
};

TEST_F(VaultHost, SetUpLockOutChangeTwoStepAndSwitchOff) {
  value("initialize_new_workspace", {{"workspacePath", workspace_.string()}});
  const Json set_up =
      value("setup_vault", {{"masterPassword", "first secret"}, {"enableBiometrics", false}});
  EXPECT_EQ(set_up["isSetup"], true);
  EXPECT_EQ(set_up["isLocked"], false);

  test::MarkerWatch watch({workspace_, data_});
  value("create_note", {{"relativePath", "Notes"}, {"isFolder", false}});
  value("save_note", {{"relativePath", "Notes"}, {"content", "# Notes\n\nPlantedPageWords"}});
  value("create_scoped_task", {{"task", {{"title", "PlantedTaskTitle"}, {"pageId", "Notes"}}}});
  value("save_image", {{"filename", "picture.png"},
                       {"mimeType", "image/png"},
                       {"data", "data:image/png;base64,UGxhbnRlZEltYWdlQnl0ZXM="}});
  EXPECT_EQ(value("lock_vault")["isLocked"], true);

  // Three wrong passwords, then the fourth starts the lock-out, which refuses even the right one.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(error("unlock_with_password", {{"password", "wrong"}}), "Incorrect master password");
  }
  EXPECT_EQ(error("unlock_with_password", {{"password", "wrong"}}),
            "Too many failed attempts. Kestry is locked for 30s.");
  EXPECT_TRUE(error("unlock_with_password", {{"password", "first secret"}})
                  .starts_with("Kestry is temporarily locked. Please wait "));
  EXPECT_EQ(host_.script({{"clockOffsetMs", 31000}}).value("ok", false), true);
  const Json unlocked = value("unlock_with_password", {{"password", "  first secret "}});
  EXPECT_EQ(unlocked["isLocked"], false);
  EXPECT_EQ(unlocked["failedAttempts"], 0);
  EXPECT_NE(value("read_note", {{"relativePath", "Notes"}}).dump().find("PlantedPageWords"),
            std::string::npos);

  value("change_master_password", {{"oldPass", "first secret"}, {"newPass", "second secret"}});
  EXPECT_EQ(value("lock_workspace")["isLocked"], true);
  EXPECT_EQ(error("unlock_with_password", {{"password", "first secret"}}),
            "Incorrect master password");
  EXPECT_EQ(value("unlock_with_password", {{"password", "second secret"}})["isLocked"], false);

  // Two steps: the password proves itself, then the passkey opens.
  EXPECT_EQ(value("register_passkey")["hasPasskey"], true);
  EXPECT_EQ(
      value("update_vault_security_settings",
            {{"payload",
              {{"authMode", "two_step"}, {"authTypes", {"password", "passkey"}}}}})["authMode"],
      "two_step");
  value("lock_vault");
  EXPECT_TRUE(error("unlock_with_password", {{"password", "second secret"}})
                  .starts_with("Two-step authentication is on"));
  EXPECT_EQ(error("unlock_with_passkey"), "Step 1 (Master Password) verification required first");
  const Json step = value("verify_password_step", {{"password", "second secret"}});
  ASSERT_TRUE(step.contains("stepToken"));
  EXPECT_EQ(value("unlock_with_passkey", {{"stepToken", step["stepToken"]}})["isLocked"], false);
  EXPECT_NE(value("read_note", {{"relativePath", "Notes"}}).dump().find("PlantedPageWords"),
            std::string::npos);
  EXPECT_EQ(watch.stop(), std::set<std::string>{});

  // Switched off: everything is plain again, and only the vault's keys left the manifest.
  const Json off = value("disable_vault_security");
  EXPECT_EQ(off["isSetup"], false);
  EXPECT_EQ(off["isLocked"], false);
  EXPECT_EQ(host_.finish(), 0);

  sqlite3* db = nullptr;
  const fs::path file = workspace_ / ".kestry" / "kestry.db";
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM tasks WHERE title = 'PlantedTaskTitle'",
                               -1, &count, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(count, 0), 1);
  sqlite3_finalize(count);
  sqlite3_close(db);
  // A blob holds the image as the front end sent it, in base64.
  EXPECT_TRUE(any_holds(files_named(workspace_ / ".kestry", ".blob"), "UGxhbnRlZEltYWdlQnl0ZXM"));
  EXPECT_TRUE(any_holds(files_named(workspace_ / ".kestry", ".oplog"), "PlantedPageWords"));

  const auto manifest = parse_json(bytes_of(workspace_ / ".kestry" / "workspace.json"));
  ASSERT_TRUE(manifest);
  for (const char* key : {"passwordEnvelope", "passkeyEnvelope", "authMode", "selectedAuthTypes"}) {
    EXPECT_FALSE(manifest->contains(key)) << key;
  }
  EXPECT_TRUE(manifest->contains("created_at")) << manifest->dump();
  EXPECT_EQ(files_named(data_, "workspace.json"), std::vector<fs::path>{});
}

}  // namespace
}  // namespace kestry
