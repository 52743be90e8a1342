// The vault's set-up, password change, settings, second methods and switching off through the
// dispatcher, at the places where a vault could be made that never opens again, or data sealed
// under a key nobody holds.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/subsystem_seams.h"
#include "auth/master_key.h"
#include "auth/passkey_key.h"
#include "auth/password_kdf.h"
#include "auth/vault_metadata.h"
#include "auth/vault_seams.h"
#include "common/atomic_file.h"
#include "common/json.h"
#include "config/app_data_dir.h"
#include "db/master_key_cell.h"
#include "db/vault_file_sealing.h"
#include "db/vault_image.h"
#include "db/vault_persist.h"
#include "db/write_lock.h"
#include "support/file_text.h"
#include "support/workspace_commands.h"

namespace kestry::test {
namespace {

// Runs the vault commands with the subsystem seams installed, so that a command's effect can be
// checked in three places: its answer, the record on disk and the key the database layer holds.
class VaultLifecycle : public WorkspaceCommands {
 protected:
  void SetUp() override {
    WorkspaceCommands::SetUp();
    app::install_subsystem_seams();
  }
  void TearDown() override {
    // Injected file faults go first, so that a write still under way does not run into one. The
    // persister is then waited for while the key, the cell and the app it may need are still in
    // place.
    clear_file_faults_for_tests();
    db::wait_for_vault_persister();
    h_.app.handle().state.auth.wipe_master_keys();
    db::install_master_key_cell(nullptr);
    db::install_vault_file_sealing(nullptr);
    WorkspaceCommands::TearDown();
  }
  std::string setup(const Json& payload) {
    return call("setup_vault_advanced", Json{{"payload", payload}});
  }
  // A failed ASSERT in this helper returns from the helper alone; the calling test goes on and
  // fails at its later checks as well.
  void write_page(const std::string& text) {
    ASSERT_EQ(call("create_note", Json{{"relativePath", "Notes"}, {"isFolder", false}}), "ok null");
    ASSERT_EQ(call("save_note", Json{{"relativePath", "Notes"}, {"content", text}}), "ok null");
  }
  std::string page() { return value("read_note", Json{{"relativePath", "Notes"}}).dump(); }
  // Reads the record from disk at each call, so a test sees what was really saved. It is empty
  // when the workspace has no vault.
  std::optional<auth::WorkspaceMetadata> record(const Path& root) {
    return auth::load_vault_metadata(root.string());
  }
};

TEST_F(VaultLifecycle, ASetUpThatCouldNeverOpenIsRefusedBeforeAnythingIsWritten) {
  const Path root = make_workspace();
  struct Case {
    Json payload;
    std::string error;
  };
  // Two of the cases look valid by count. `password` given twice is still one method, and
  // `passkey` with `biometrics` is two methods but lacks the master password. A password of three
  // spaces counts as empty.
  const Case cases[] = {
      {{{"authMode", "single"}, {"authTypes", Json::array()}},
       "Please select at least one authentication method"},
      {{{"authMode", "single"}, {"authTypes", {"password", "face"}}, {"masterPassword", "pw"}},
       "Unknown authentication method: \"face\""},
      {{{"authMode", "two_step"},
        {"authTypes", {"password", "password"}},
        {"masterPassword", "pw"}},
       "Two-step authentication requires at least two authentication methods: the master "
       "password and a second one"},
      {{{"authMode", "two_step"}, {"authTypes", {"passkey", "biometrics"}}},
       "Two-step authentication requires at least two authentication methods: the master "
       "password and a second one"},
      {{{"authMode", "single"}, {"authTypes", {"password"}}, {"masterPassword", "   "}},
       "Master password cannot be empty"},
      {{{"authMode", "single"}, {"authTypes", {"biometrics"}}},
       "Platform biometrics are not available on this system"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setup(c.payload), "error " + c.error) << c.payload.dump();
    // The cases share one workspace, so the record is looked for after each of them: one left by
    // an earlier case would change what the next one tests.
    EXPECT_FALSE(record(root)) << c.payload.dump();
  }
  EXPECT_EQ(value("check_vault_status")["isSetup"], false);
}

TEST_F(VaultLifecycle, SettingUpAgainKeepsTheKeyThatSealsTheData) {
  const Path root = make_workspace();
  // Biometrics are asked for but the fake has none available, and this command leaves them out and
  // sets up the password alone. The advanced set-up refuses the same situation with an error.
  ASSERT_EQ(value("setup_vault",
                  Json{{"masterPassword", "pw"}, {"enableBiometrics", true}})["selectedAuthTypes"],
            Json({"password"}));
  write_page("sealed words");
  value("lock_vault");
  // While the vault is locked the key that seals the page is not at hand, so a new set-up could
  // not wrap it in the new envelope.
  EXPECT_EQ(setup({{"authMode", "single"}, {"authTypes", {"passkey"}}}),
            "error The vault is locked: unlock it before setting it up again");
  ASSERT_EQ(value("unlock_with_password", Json{{"password", "pw"}})["isLocked"], false);
  // Unlocked, the set-up replaces the envelopes: the password's is gone and the passkey's takes
  // its place.
  const Json again = value("setup_vault_advanced",
                           Json{{"payload", {{"authMode", "single"}, {"authTypes", {"passkey"}}}}});
  EXPECT_EQ(again["hasPasskey"], true);
  EXPECT_EQ(again["hasPassword"], false);
  value("lock_vault");
  ASSERT_EQ(value("unlock_with_passkey")["isLocked"], false);
  // The page was sealed before the second set-up, so reading it after a passkey unlock shows that
  // the new envelope holds the same master key.
  EXPECT_NE(page().find("sealed words"), std::string::npos);
}

TEST_F(VaultLifecycle, ASealedDatabaseWithoutARecordIsNotSealedOver) {
  const Path root = make_workspace();
  // The holder is dropped before the file is replaced, so that the set-up meets the bytes on disk
  // and not a database that is still open.
  db::drop_vault_holder();
  const Path file = root / ".kestry" / "kestry.db";
  // 64 bytes of 0x7f do not begin with SQLite's header, so the file is taken for a sealed database
  // and not a plain one.
  const std::string foreign(64, '\x7f');
  std::ofstream(file, std::ios::binary | std::ios::trunc) << foreign;
  EXPECT_EQ(call("setup_vault", Json{{"masterPassword", "pw"}, {"enableBiometrics", false}}),
            "error The workspace database is sealed, but no vault record opens it: set-up would "
            "seal over data that no key opens");
  // A refusal has to leave both sides alone: no record is written, and the file still holds the
  // same 64 bytes.
  EXPECT_FALSE(record(root));
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), foreign);
}

TEST_F(VaultLifecycle, APasswordChangeCountsUnderTheLockOutAndNeverUnlocks) {
  const Path root = make_workspace();
  value("setup_vault", Json{{"masterPassword", "old"}, {"enableBiometrics", false}});
  value("lock_vault");
  const Json wrong{{"oldPass", "nope"}, {"newPass", "new"}};
  // Three wrong tries get the plain decryption error; the fourth, just below, starts the lock-out
  // of 30 seconds.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(call("change_master_password", wrong),
              "error Decryption failed: incorrect credential or corrupted ciphertext");
  }
  EXPECT_EQ(call("change_master_password", wrong),
            "error Too many failed attempts. Kestry is locked for 30s.");
  // The new password is given with spaces around it and stored trimmed: at the end of the test
  // "new" opens the vault.
  const Json right{{"oldPass", "old"}, {"newPass", " new "}};
  // Even the right old password is refused during the lock-out. The start of the message alone is
  // compared, because the seconds left depend on the clock.
  EXPECT_EQ(call("change_master_password", right).rfind("error Kestry is temporarily locked.", 0),
            0u);
  // 31000 ms is one second past the 30-second lock-out, so the next attempt is let through without
  // waiting.
  h_.fakes.clock.set_offset_ms(31000);
  const Json changed = value("change_master_password", right);
  // The change rewraps the key under the new password without making it active, so the vault stays
  // locked and the database layer still has no key.
  EXPECT_EQ(changed["isLocked"], true);
  EXPECT_FALSE(db::get_active_master_key());
  EXPECT_EQ(call("unlock_with_password", Json{{"password", "old"}}),
            "error Incorrect master password");
  EXPECT_EQ(value("unlock_with_password", Json{{"password", "new"}})["isLocked"], false);
}

TEST_F(VaultLifecycle, EveryRefusedFirstStepPaysForADerivationUnderTheLockOut) {
  make_workspace();
  value("setup_vault", Json{{"masterPassword", "pw"}, {"enableBiometrics", false}});
  value("lock_vault");
  struct Case {
    const char* command;
    const char* password;
    std::uint64_t dummies;
    std::string error;
  };
  // A wrong password at the first step pays a dummy derivation on top of its real one; the
  // unlock's does not. During the lock-out nothing is derived and nothing counted.
  const Case cases[] = {
      {"unlock_with_password", "wrong", 0, "Incorrect master password"},
      {"verify_password_step", "wrong", 1, "Incorrect master password"},
      {"verify_password_step", "  ", 1, "Incorrect master password"},
      {"verify_password_step", "wrong", 1, "Too many failed attempts. Kestry is locked for 30s."},
      {"verify_password_step", "pw", 0, "Kestry is temporarily locked. Please wait 30 seconds."},
  };
  for (const Case& c : cases) {
    // The counter runs on through the whole process, so each case compares the difference across
    // its own call.
    const std::uint64_t before = auth::dummy_kdf_runs_for_tests();
    // The text replaced below is 15 characters long, the length of "wait 29 seconds". One second
    // of slip is allowed for; an answer of 28 would still fail.
    std::string answer = call(c.command, Json{{"password", c.password}});
    // The lock-out counts down on the real clock: on a loaded machine a second may have gone.
    if (const size_t at = answer.find("wait 29 seconds"); at != std::string::npos)
      answer.replace(at, 15, "wait 30 seconds");
    EXPECT_EQ(answer, "error " + c.error) << c.error;
    EXPECT_EQ(auth::dummy_kdf_runs_for_tests() - before, c.dummies) << c.error;
  }
  // The first four cases count, across both commands and with the blank password among them: 1, 2,
  // 3, then 4, which starts the lock-out. The fifth falls within it and adds nothing.
  EXPECT_EQ(value("check_vault_status")["failedAttempts"], 4);
  h_.fakes.clock.set_offset_ms(31000);
  EXPECT_EQ(value("verify_password_step", Json{{"password", "pw"}})["success"], true);
  // A password accepted at the first step is enough to set the count back to 0.
  EXPECT_EQ(value("check_vault_status")["failedAttempts"], 0);
}

TEST_F(VaultLifecycle, TwoStepIsOnlyTakenWhenTheEnvelopesCanSatisfyIt) {
  make_workspace();
  value("setup_vault", Json{{"masterPassword", "pw"}, {"enableBiometrics", false}});
  // The payload names the mode and no methods, so the check has to go by the envelopes the vault
  // already has.
  const Json two_step{{"payload", {{"authMode", "two_step"}}}};
  EXPECT_EQ(call("update_vault_security_settings", two_step),
            "error Two-step authentication needs a master password and a second enrolled method "
            "(biometrics or passkey)");
  value("register_passkey");
  EXPECT_EQ(value("update_workspace_security_settings", two_step)["authMode"], "two_step");
  // Disabling the passkey leaves the mode at two-step with the password alone. The next update
  // changes just `autoLockMinutes` and is still refused, because the settings are checked as they
  // would stand after the update, not by the fields sent.
  value("disable_passkey");
  EXPECT_EQ(call("update_vault_security_settings", Json{{"payload", {{"autoLockMinutes", 5}}}}),
            "error Two-step authentication needs a master password and a second enrolled method "
            "(biometrics or passkey)");
}

TEST_F(VaultLifecycle, ThePasskeySeedStaysWhileAnotherWorkspaceUsesIt) {
  const Json passkey{{"payload", {{"authMode", "single"}, {"authTypes", {"passkey"}}}}};
  const Path first = make_workspace("first");
  ASSERT_EQ(value("setup_vault_advanced", passkey)["hasPasskey"], true);
  const Path second = make_workspace("second");
  ASSERT_EQ(value("setup_vault_advanced", passkey)["hasPasskey"], true);
  // Reads the credential store anew at each call. The outer dereference takes the result of the
  // read; the optional inside it is empty when no seed is stored.
  const auto seed = [&] { return *h_.fakes.credentials.read("kestry-vault", "gdu-rlvrght"); };
  ASSERT_TRUE(seed());
  // The second workspace is the open one, so its vault is switched off. The first still has a
  // passkey envelope that depends on the seed, and its envelope is opened below to prove that the
  // seed still fits.
  EXPECT_EQ(value("disable_vault_security")["isSetup"], false);
  ASSERT_TRUE(seed());
  EXPECT_TRUE(
      auth::unlock_with_passkey_key(h_.fakes.credentials, *record(first)->passkey_envelope));
  // The last workspace that used it takes it along.
  value("setup_vault_advanced", passkey);
  EXPECT_EQ(value("disable_passkey")["hasPasskey"], false);
  EXPECT_TRUE(seed());
  // The list of users still names the first workspace, which is why the seed survived the last
  // step. With the list gone, registering again enters the open workspace alone, and switching its
  // vault off then removes the seed.
  std::filesystem::remove(config::app_data_dir() / "passkey-users.json");
  value("register_passkey");
  value("disable_vault_security");
  EXPECT_FALSE(seed());
}

TEST_F(VaultLifecycle, ASetUpOrSettingsThatLeaveThePasskeyOutReleaseItsSeed) {
  const auto seed = [&] { return *h_.fakes.credentials.read("kestry-vault", "gdu-rlvrght"); };
  // A list that is absent or cannot be parsed reads as an empty array, the same as a list without
  // users.
  const auto users = [] {
    return parse_json(read_file_text(config::app_data_dir() / "passkey-users.json"))
        .value_or(Json::array());
  };
  const Json with_passkey{{"payload",
                           {{"authMode", "single"},
                            {"authTypes", {"password", "passkey"}},
                            {"masterPassword", "pw"}}}};
  // `shared` says whether a second workspace uses the same seed. It decides both what is left in
  // the list of users and whether the seed has to survive.
  struct Case {
    std::string what;
    bool shared;
    std::string command;
    Json payload;
  };
  const Json password_only{{"authMode", "single"}, {"authTypes", {"password"}},
                           {"masterPassword", "pw"}};
  const Json settings{{"authTypes", {"password"}}};
  const Case cases[] = {
      {"set-up", false, "setup_vault_advanced", password_only},
      {"set-up, shared", true, "setup_workspace_advanced", password_only},
      {"settings", false, "update_vault_security_settings", settings},
      {"settings, shared", true, "update_workspace_security_settings", settings},
  };
  int n = 0;
  for (const Case& c : cases) {
    (void)h_.fakes.credentials.remove("kestry-vault", "gdu-rlvrght");
    // The credential store and the data folder outlast the workspace of a single case, so the seed
    // and the list are cleared before the next one starts.
    std::filesystem::remove(config::app_data_dir() / "passkey-users.json");
    std::optional<Path> other;
    if (c.shared) {
      // The other workspace is made first, so that the one under test is the open one when the
      // command runs. Both names use the same `n`, such as "other1" and "ws1", and it moves on
      // after the second.
      other = make_workspace("other" + std::to_string(n));
      value("setup_vault_advanced", with_passkey);
    }
    const Path root = make_workspace("ws" + std::to_string(n++));
    ASSERT_EQ(value("setup_vault_advanced", with_passkey)["hasPasskey"], true) << c.what;
    ASSERT_EQ(users().size(), c.shared ? 2u : 1u) << c.what;

    const Json status = value(c.command, Json{{"payload", c.payload}});
    EXPECT_EQ(status["hasPasskey"], false) << c.what;
    EXPECT_EQ(status["selectedAuthTypes"], Json({"password"})) << c.what;
    // In a shared case the list goes from two entries to the other workspace's path, and the seed
    // stays. Otherwise it goes from one entry to an empty array, and the seed is removed with it.
    EXPECT_EQ(users(), c.shared ? Json({other->string()}) : Json::array()) << c.what;
    EXPECT_EQ(seed().has_value(), c.shared) << c.what;
    // Set-up writes only the chosen envelopes; the settings keep the passkey's, switched off.
    EXPECT_EQ(record(root)->passkey_envelope.has_value(), c.what.starts_with("settings"))
        << c.what;
    if (other) {
      // A seed that is merely present would not be enough: it must still open the envelope of the
      // workspace that kept its passkey.
      EXPECT_TRUE(auth::unlock_with_passkey_key(h_.fakes.credentials,
                                                *record(*other)->passkey_envelope))
          << c.what;
    }
    // Leaving the passkey out must not harm the way in that remains, so the password is tried from
    // a locked vault.
    value("lock_vault");
    EXPECT_EQ(value("unlock_with_password", Json{{"password", "pw"}})["isLocked"], false)
        << c.what;
  }
}

TEST_F(VaultLifecycle, TheSettingsKeepAPasskeyThatIsTheOnlyWayIn) {
  const Path root = make_workspace();
  value("setup_vault_advanced",
        Json{{"payload", {{"authMode", "single"}, {"authTypes", {"passkey"}}}}});
  // An empty list of methods would switch off the one envelope that opens the vault. The update is
  // refused as a whole, so the envelope stays enabled and the selection on disk is unchanged.
  EXPECT_EQ(call("update_vault_security_settings",
                 Json{{"payload", {{"authTypes", Json::array()}}}}),
            "error The passkey is the only method that opens this vault: add another before "
            "removing it");
  EXPECT_TRUE(record(root)->passkey_envelope->enabled);
  EXPECT_EQ(record(root)->selected_auth_types, std::vector<std::string>{"passkey"});
  value("lock_vault");
  EXPECT_EQ(value("unlock_with_passkey")["isLocked"], false);
}

TEST_F(VaultLifecycle, AnotherWorkspacesSharedBiometricKeyIsNotTaken) {
  const Path root = make_workspace();
  h_.fakes.biometrics.set_available(true);
  value("setup_vault", Json{{"masterPassword", "pw"}, {"enableBiometrics", true}});
  write_page("mine");
  value("lock_vault");
  auto& store = h_.fakes.credentials;
  // The account name is taken from the workspace's own envelope. That entry is removed and a
  // different key is put under the shared name `mek-biometric`, so the unlock can find no key but
  // one that is not its own.
  const std::string account = record(root)->biometric_envelope->account_name;
  ASSERT_TRUE(store.remove("kestry-vault", account));
  ASSERT_TRUE(store.write("kestry-vault", "mek-biometric", SecretString(std::string(64, 'a'))));
  EXPECT_EQ(call("unlock_with_biometrics"),
            "error The biometric key found does not belong to this workspace");
  // The key that was found must not become active: the vault stays locked after the refusal.
  EXPECT_EQ(value("check_vault_status")["isLocked"], true);
}

// Keeps what is written to `std::clog` while it lives.
class ClogCapture {
 public:
  // `rdbuf` with an argument installs the new buffer and returns the old one, which the destructor
  // puts back. Without that, `std::clog` would go on writing into a destroyed buffer.
  ClogCapture() : previous_(std::clog.rdbuf(text_.rdbuf())) {}
  ~ClogCapture() { std::clog.rdbuf(previous_); }
  // A copy would restore the old buffer a second time, at the wrong moment.
  ClogCapture(const ClogCapture&) = delete;
  ClogCapture& operator=(const ClogCapture&) = delete;
  std::string text() const { return text_.str(); }

 private:
  // Declared before `previous_` because members are initialised in this order, and the initialiser
  // of `previous_` already uses this stream's buffer.
  std::ostringstream text_;
  std::streambuf* previous_;
};

TEST_F(VaultLifecycle, AnOlderPasskeyEnvelopeNamingTheSeedIsRewrittenWithItsHashOnUnlock) {
  const Path root = make_workspace();
  value("setup_vault_advanced",
        Json{{"payload", {{"authMode", "single"}, {"authTypes", {"passkey"}}}}});
  value("lock_vault");
  // The value written by the set-up is kept, so that the rewritten record can be compared with it
  // exactly.
  const std::optional<std::string> hashed = record(root)->passkey_envelope->credential_id_hex;
  auto seed = h_.fakes.credentials.read("kestry-vault", "gdu-rlvrght");
  ASSERT_TRUE(seed && *seed);
  // The older form: the synced file names the device secret itself.
  auth::WorkspaceMetadata older = *record(root);
  older.passkey_envelope->credential_id_hex = std::string((*seed)->view());
  ASSERT_TRUE(auth::save_vault_metadata(older, root.string()));

  // The capture starts after the set-up and the hand-made record, so the message looked for comes
  // from the unlock.
  ClogCapture log;
  EXPECT_EQ(value("unlock_with_passkey")["isLocked"], false);
  EXPECT_EQ(record(root)->passkey_envelope->credential_id_hex, hashed);
  EXPECT_NE(log.text().find("the passkey envelope named the device secret itself"),
            std::string::npos)
      << log.text();
  // The rest of the envelope is as it was: the rewritten record still opens the vault.
  value("lock_vault");
  EXPECT_EQ(value("unlock_with_passkey")["isLocked"], false);
}

TEST_F(VaultLifecycle, ADatabaseThatDoesNotLoadAfterAnUnlockOrASetUpIsReported) {
  const Path root = make_workspace();
  value("setup_vault", Json{{"masterPassword", "pw"}, {"enableBiometrics", false}});
  write_page("sealed words");
  value("lock_vault");
  // A write still under way could replace the file after its bytes are read, or undo the damage
  // done below.
  db::wait_for_vault_persister();
  const Path file = root / ".kestry" / "kestry.db";
  const std::string image = read_file_text(file);
  ASSERT_GT(image.size(), 32u);
  std::string damaged = image;
  // One flipped bit in the last byte spoils the sealed image but not the record, so the password
  // still opens its envelope and the failure comes from loading the database.
  damaged.back() = static_cast<char>(damaged.back() ^ 0x01);
  write_file_text(file, damaged);

  EXPECT_EQ(call("unlock_with_password", Json{{"password", "pw"}})
                .rfind("error The workspace database could not be opened: ", 0),
            0u);
  // The password was right, yet the vault must end up locked with no key active, or later writes
  // could be sealed over a database that was not read.
  EXPECT_EQ(value("check_vault_status")["isLocked"], true);
  EXPECT_FALSE(db::get_active_master_key());
  write_file_text(file, image);
  // With the old bytes back the same password works and the page is there, so the failed unlock
  // did not spoil the record.
  EXPECT_EQ(value("unlock_with_password", Json{{"password", "pw"}})["isLocked"], false);
  EXPECT_NE(page().find("sealed words"), std::string::npos);

  // A set-up over a plain database that SQLite will not read says so instead of reporting a
  // vault: the header is SQLite's, so the set-up takes it for a plain file to seal.
  const Path other = make_workspace("other");
  db::drop_vault_holder();
  const Path other_file = other / ".kestry" / "kestry.db";
  // SQLite could otherwise apply a leftover write-ahead log to the file that takes the database's
  // place.
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(other_file.string() + suffix);
  // The length of 16 is given because the zero byte at the end belongs to SQLite's header, and a
  // string built without a length would stop before it. With 4080 bytes of 0xff the file is 4096
  // bytes long.
  write_file_text(other_file, std::string("SQLite format 3\0", 16) + std::string(4080, '\xff'));
  const std::string answer =
      call("setup_vault", Json{{"masterPassword", "pw"}, {"enableBiometrics", false}});
  EXPECT_EQ(answer.rfind("error Vault set up, but the workspace database could not be loaded: ", 0),
            0u)
      << answer;
}

// Whether the workspace write lock was held by the thread that asked, at each question.
class LockWitness {
 public:
  void ask() {
    // The questions may come from a thread other than the test's, so the list is guarded both here
    // and where it is read.
    std::lock_guard lock(mutex_);
    held_.push_back(db::write_lock_token() == db::WriteLockToken::held);
  }
  std::vector<bool> seen() const {
    std::lock_guard lock(mutex_);
    return held_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<bool> held_;
};

// The vault's key, handed out as the vault's own cell does, with the witness asked first: the
// image a lock writes is sealed under it.
class WitnessedKeyCell final : public db::MasterKeyCell {
 public:
  explicit WitnessedKeyCell(std::shared_ptr<LockWitness> witness) : witness_(std::move(witness)) {}
  // The witness is asked before the key is looked up, so a request is recorded even when there is
  // no active key to return.
  std::optional<SecretBytes> active_key() override {
    witness_->ask();
    auto key = auth::get_active_master_key();
    if (!key) return std::nullopt;
    return SecretBytes(key->bytes());
  }
  // Passed on to the vault's own key, so that a lock with this cell installed still empties it.
  void clear() override { auth::empty_active_master_key(); }

 private:
  std::shared_ptr<LockWitness> witness_;
};

// Unseals nothing, so that a disable gets past its files and on to the database.
class WitnessedSealing final : public db::VaultFileSealing {
 public:
  explicit WitnessedSealing(std::shared_ptr<LockWitness> witness) : witness_(std::move(witness)) {}
  Status seal_workspace_files(const std::string&, const SecretBytes&) override { return {}; }
  // Success is reported without touching a file. The question is asked here because switching the
  // vault off calls this before it exports the database.
  Status unseal_workspace_files(const std::string&, const SecretBytes&) override {
    witness_->ask();
    return {};
  }

 private:
  std::shared_ptr<LockWitness> witness_;
};

TEST_F(VaultLifecycle, LockingAndSwitchingOffWriteTheDatabaseUnderTheWriteLock) {
  const Path root = make_workspace();
  value("setup_vault", Json{{"masterPassword", "pw"}, {"enableBiometrics", false}});
  write_page("held words");
  // Writes left over from the page are finished before the witness goes in; they would otherwise
  // be recorded as if the lock had made them.
  db::wait_for_vault_persister();

  auto locking = std::make_shared<LockWitness>();
  db::install_master_key_cell(std::make_shared<WitnessedKeyCell>(locking));
  EXPECT_EQ(value("lock_vault")["isLocked"], true);
  // The vault's own seams go back in, so that the unlock further down runs without the witness.
  auth::install_vault_seams();
  const std::vector<bool> asked = locking->seen();
  // Checked first, because the comparison after it would also hold for two empty lists and prove
  // nothing.
  EXPECT_FALSE(asked.empty()) << "the lock wrote no image";
  EXPECT_EQ(asked, std::vector<bool>(asked.size(), true));

  ASSERT_EQ(value("unlock_with_password", Json{{"password", "pw"}})["isLocked"], false);
  auto switching_off = std::make_shared<LockWitness>();
  // Installed after the unlock, so that the one answer expected below comes from switching the
  // vault off.
  db::install_vault_file_sealing(std::make_shared<WitnessedSealing>(switching_off));
  EXPECT_EQ(value("disable_vault_security")["isSetup"], false);
  EXPECT_EQ(switching_off->seen(), std::vector<bool>{true});
  EXPECT_FALSE(db::holds_sealed_database(root / ".kestry" / "kestry.db"));
}

TEST_F(VaultLifecycle, AFailedExportKeepsTheVaultWhole) {
  const Path root = make_workspace();
  value("setup_vault", Json{{"masterPassword", "pw"}, {"enableBiometrics", false}});
  write_page("kept sealed");
  db::wait_for_vault_persister();
  const Path file = root / ".kestry" / "kestry.db";

  // The first rename of the export fails: an op-log's, or the plain database's own.
  inject_file_fault_for_tests(FileStep::rename, EIO);
  EXPECT_EQ(call("disable_vault_security")
                .rfind("error Failed to export vault database to plaintext: ", 0),
            0u);
  // After the failed export the sealed file is still in place, the temporary plain copy is gone
  // and the record remains, so no data is left in the clear and the vault can still be opened.
  EXPECT_TRUE(db::holds_sealed_database(file));
  EXPECT_FALSE(std::filesystem::exists(root / ".kestry" / "kestry.db.plain.tmp"));
  EXPECT_TRUE(record(root));
  // The key stays active too: the user can go on working and try again without unlocking.
  EXPECT_EQ(value("check_vault_status")["isLocked"], false);
  EXPECT_NE(page().find("kept sealed"), std::string::npos);

  // The injected fault was used up by the first attempt, so the same operation under its other
  // name now succeeds. The page must then be readable from the plain database, with no record
  // left.
  const Json off = value("disable_workspace_security");
  EXPECT_EQ(off["isSetup"], false);
  EXPECT_FALSE(db::holds_sealed_database(file));
  EXPECT_FALSE(record(root));
  EXPECT_NE(page().find("kept sealed"), std::string::npos);
}

}  // namespace
}  // namespace kestry::test
