/*
 * Covers the vault record in its two forms: the JSON text and the copies on disk. A save writes a
 * device-wide copy and merges the same fields into the workspace's manifest, which may also hold
 * settings of its own; a load picks one copy by the workspace path. The tests fix which texts
 * count as a record, how a missing record is told from a damaged one, and what is left on disk
 * when a write fails.
 */
#include "auth/vault_metadata.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace kestry::auth {
namespace {
namespace fs = std::filesystem;

// The field values are short hex texts that only need to parse; no test here decrypts them.
const std::string kEnvelope = R"({"saltHex":"00","nonceHex":"11","ciphertextHex":"22","kdfParams":)"
                              R"({"mCost":65536,"tCost":3,"pCost":4}})";

// Builds the shortest record that loads. extra goes in before the closing brace, so it must be
// empty or start with a comma.
std::string record_with(const std::string& extra) {
  return R"({"version":2,"createdAt":1,"updatedAt":2,"authMode":"single",)"
         R"("selectedAuthTypes":["password"],"lockOnLaunch":true,"autoLockMinutes":15)" +
         extra + "}";
}

// Creates the parent folder first, as the tests write manifests before any save has made one.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(atomic_replace_file(path, text));
}

class VaultMetadataFiles : public testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    // The device copy lies outside the temporary folder and is shared by the tests, so it must be
    // removed here or the next test would load it. The error code keeps a missing file from
    // throwing.
    fs::remove(global_metadata_path(), ignored);
    // Injected faults are not part of the fixture either; one left armed would hit a later test's
    // write.
    clear_file_faults_for_tests();
  }
  test::TempDir dir_;
  std::string workspace_ = dir_.path().string();
};

TEST(VaultMetadata, DefaultRecordInDeviceForm) {
  WorkspaceMetadata m = default_vault_metadata();
  // Fixed times, so that the whole text can be compared.
  m.created_at = 10;
  m.updated_at = 20;
  EXPECT_EQ(dump_json(to_json(m), 2),
            "{\n  \"version\": 2,\n  \"createdAt\": 10,\n  \"updatedAt\": 20,\n"
            "  \"authMode\": \"single\",\n  \"selectedAuthTypes\": [\n    \"password\"\n  ],\n"
            "  \"lockOnLaunch\": true,\n  \"autoLockMinutes\": 15,\n"
            "  \"passwordEnvelope\": null,\n  \"biometricEnvelope\": null,\n"
            "  \"passkeyEnvelope\": null,\n  \"recoveryEnvelope\": null\n}");
  // A record with four null envelopes secures nothing and does not count as a configured vault.
  EXPECT_FALSE(is_configured(m));
}

TEST(VaultMetadata, DamagedFilesReadAsNoRecord) {
  struct Case {
    std::string text;
    bool loads;
  };
  // Unknown fields, outer blanks and envelopes without their optional fields still load. Trailing
  // text, a repeated field, a missing field or a wrong type does not. replace(1, 11, ...) swaps
  // the 11 characters of "version":2 that follow the opening brace, and the search for true finds
  // lockOnLaunch.
  const std::vector<Case> cases = {
      {record_with(""), true},
      {record_with(R"(,"passwordEnvelope":)" + kEnvelope + R"(,"created_at":"x")"), true},
      {"  " + record_with("") + "\n", true},
      {record_with(R"(,"biometricEnvelope":{"enabled":true,"serviceName":"s","accountName":"a"})"),
       true},
      {record_with(R"(,"passkeyEnvelope":{"enabled":false,"rpId":"r","saltHex":"","nonceHex":"",)"
                   R"("ciphertextHex":""})"),
       true},
      {record_with("") + "x", false},
      {record_with(R"(,"authMode":"two_step")"), false},
      {R"({"version":2})", false},
      {record_with("").replace(record_with("").find("true"), 4, "\"true\""), false},
      {record_with("").replace(1, 11, R"("version":-2)"), false},
      {record_with("").replace(1, 11, R"("version":2.5)"), false},
      {record_with(R"(,"passwordEnvelope":{"saltHex":"00","nonceHex":"11","ciphertextHex":"2"})"),
       false},
      {record_with(R"(,"passwordEnvelope":)" + kEnvelope.substr(0, 40)), false},
      {"[2,1,2,\"single\",[\"password\"],true,15]", false},
      {"\xff\xfe", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_vault_metadata(c.text).ok(), c.loads) << c.text;
  }
}

TEST_F(VaultMetadataFiles, ChoosesTheCopyByTheWorkspacePath) {
  write_text(global_metadata_path(), record_with(R"(,"passwordEnvelope":)" + kEnvelope));
  // No path, an empty path and one of blanks alone all mean the device copy.
  for (const std::optional<std::string>& blank :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("  ")}) {
    const auto m = load_vault_metadata(blank);
    ASSERT_TRUE(m);
    EXPECT_TRUE(is_configured(*m));
  }
  EXPECT_FALSE(load_vault_metadata(workspace_)) << "no fall-back to the device copy";
}

// The writers of plain files must not take a damaged record for a plain workspace: only a
// missing record (no file, or a manifest with settings alone) is "absent".
TEST_F(VaultMetadataFiles, ReadingTellsAbsentFromDamaged) {
  // The four outcomes a caller has to tell apart. plain is a readable record that secures nothing,
  // whereas absent means there is no record at all.
  enum class Read { absent, plain, vault, damaged };
  struct Case {
    std::optional<std::string> text;  // nothing: no file; "<dir>": a folder in its place
    Read read;
  };
  // What decides between absent and damaged is whether record fields are present. A version or a
  // null envelope alone is still absent, but lockOnLaunch without the rest, or an envelope that
  // does not parse, is a record that has been harmed.
  const std::vector<Case> cases = {
      {std::nullopt, Read::absent},
      {R"({"markdownMirroring":"normal","version":1,"created_at":5})", Read::absent},
      {R"({"version":1,"passwordEnvelope":null})", Read::absent},
      {record_with(""), Read::plain},
      {record_with(R"(,"passwordEnvelope":)" + kEnvelope + R"(,"markdownMirroring":"none")"),
       Read::vault},
      {R"({"markdownMirroring":"normal","passwordEnvelope":{"saltHex":5}})", Read::damaged},
      {R"({"version":1,"lockOnLaunch":true})", Read::damaged},
      {record_with("") + "x", Read::damaged},
      {"[1]", Read::damaged},
      {"<dir>", Read::damaged},
  };
  const fs::path path = workspace_metadata_path(workspace_);
  for (const Case& c : cases) {
    std::error_code ignored;
    // Clears away what the case before left. remove_all also takes a folder, and a missing path is
    // no error.
    fs::remove_all(path, ignored);
    if (c.text == "<dir>") {
      fs::create_directories(path);
    } else if (c.text) {
      write_text(path, *c.text);
    }
    const auto read = read_vault_metadata(workspace_);
    // The result has two layers: a failed read is damaged, while a successful read holding no
    // value is absent. The order matters, since the inner value may be looked at only after both
    // checks.
    const Read got = !read ? Read::damaged
                     : !*read ? Read::absent
                     : is_configured(**read) ? Read::vault
                                             : Read::plain;
    EXPECT_EQ(got, c.read) << c.text.value_or("<none>");
  }
}

TEST_F(VaultMetadataFiles, SavingMergesIntoTheManifest) {
  // An older manifest with a setting of its own and a created_at in another spelling. Neither
  // belongs to the record, so both must survive the save.
  write_text(workspace_metadata_path(workspace_),
             R"({"version":1,"created_at":"2026-01-01","markdownMirroring":"on"})");
  WorkspaceMetadata m = default_vault_metadata();
  ASSERT_TRUE(save_vault_metadata(m, workspace_));
  auto manifest = parse_json(test::read_file_text(workspace_metadata_path(workspace_)));
  ASSERT_TRUE(manifest);
  std::vector<std::string> keys;
  for (const auto& [key, value] : manifest->items()) keys.push_back(key);
  // The record's 11 fields and the two foreign ones. createdAt and created_at stand side by side
  // as separate keys.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "authMode", "autoLockMinutes", "biometricEnvelope", "createdAt", "created_at",
                      "lockOnLaunch", "markdownMirroring", "passkeyEnvelope", "passwordEnvelope",
                      "recoveryEnvelope", "selectedAuthTypes", "updatedAt", "version"}));
  // version is a field of both, and there the record's value replaces the manifest's 1.
  EXPECT_EQ((*manifest)["version"], 2);
  EXPECT_EQ((*manifest)["markdownMirroring"], "on");
  const auto loaded = load_vault_metadata(workspace_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->auth_mode, "single");
  // The same save also wrote the device copy, which is read when no workspace is given.
  EXPECT_EQ(load_vault_metadata(std::nullopt)->created_at, m.created_at);
}

TEST_F(VaultMetadataFiles, AManifestThatIsNoObjectGivesWayToTheRecord) {
  for (const std::string old : {"not json", "[1,2]"}) {
    write_text(workspace_metadata_path(workspace_), old);
    ASSERT_TRUE(save_vault_metadata(default_vault_metadata(), workspace_));
    auto manifest = parse_json(test::read_file_text(workspace_metadata_path(workspace_)));
    ASSERT_TRUE(manifest && manifest->is_object()) << old;
    // Nothing of the old text is kept, so only the record's own 11 fields are there.
    EXPECT_EQ(manifest->size(), 11u);
  }
}

TEST_F(VaultMetadataFiles, AFailedWriteLeavesBothOldCopiesWhole) {
  WorkspaceMetadata m = default_vault_metadata();
  // Starts with a configured vault and then tries to save it without its envelope, so a partly
  // finished save would show as a changed text.
  m.password_envelope = *PasswordEnvelope::json_reader().parse(kEnvelope);
  ASSERT_TRUE(save_vault_metadata(m, workspace_));
  const auto device_before = test::read_file_text(global_metadata_path());
  const auto workspace_before = test::read_file_text(workspace_metadata_path(workspace_));

  WorkspaceMetadata changed = m;
  changed.password_envelope.reset();
  for (const FileStep step : {FileStep::write, FileStep::sync, FileStep::rename}) {
    // Fails the write at one step at a time, up to the final rename; the old file must stay whole
    // at each of them.
    inject_file_fault_for_tests(step, ENOSPC);
    const Status saved = save_vault_metadata(changed, workspace_);
    ASSERT_FALSE(saved);
    // The error names the device copy, which shows that it is written first. Its failure ends the
    // save before the workspace copy is touched.
    EXPECT_EQ(saved.message(), "Failed to write workspace metadata to \"" +
                                   global_metadata_path().string() +
                                   "\": No space left on device (os error 28)");
    EXPECT_EQ(test::read_file_text(global_metadata_path()), device_before);
    EXPECT_EQ(test::read_file_text(workspace_metadata_path(workspace_)), workspace_before);
  }
}

TEST_F(VaultMetadataFiles, AWorkspaceCopyThatCannotBeWrittenIsNoFailure) {
  // A folder in the manifest's place makes that write fail. The save still succeeds, because the
  // device copy has been written and holds the new value.
  fs::create_directories(workspace_metadata_path(workspace_));
  WorkspaceMetadata m = default_vault_metadata();
  m.auto_lock_minutes = 5;
  EXPECT_TRUE(save_vault_metadata(m, workspace_));
  EXPECT_EQ(load_vault_metadata(std::nullopt)->auto_lock_minutes, 5u);
}

TEST_F(VaultMetadataFiles, DeleteRemovesBothCopies) {
  // Deleting when neither copy exists must pass quietly.
  delete_vault_metadata(workspace_);
  ASSERT_TRUE(save_vault_metadata(default_vault_metadata(), workspace_));
  delete_vault_metadata(workspace_);
  EXPECT_FALSE(fs::exists(global_metadata_path()));
  // The load fails rather than giving a default record, so the workspace copy is gone as well.
  EXPECT_FALSE(load_vault_metadata(workspace_));
}

}  // namespace
}  // namespace kestry::auth
