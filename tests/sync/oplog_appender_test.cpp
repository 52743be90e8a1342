/*
 * Appends entries to an op-log in a temporary workspace and checks what is left on disk, by
 * decoding the file or comparing it with freshly encoded frames. The fixture gives each test its
 * own folder, and append() writes for the device whose file current() names. Whether frames are
 * sealed depends on process-wide vault and key objects, which a test installs and TearDown takes
 * out again. Later tests follow a file through rotation, repair of a torn end, a failed write and
 * a frame held until it is kept.
 */
#include "sync/oplog_appender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "db/master_key_cell.h"
#include "db/vault_setup.h"
#include "support/temp_dir.h"
#include "sync/oplog_format.h"
#include "sync/oplog_frame.h"
#include "sync/oplog_paths.h"
#include "sync/oplog_read_positions.h"
#include "sync_test_support.h"

namespace kestry::sync {
namespace {

namespace fs = std::filesystem;
using test::file_bytes;
using test::task_entry;

class SetUpVault final : public db::VaultSetup {
 public:
  bool is_set_up(const std::optional<std::string>&) override { return true; }
};

class FixedKey final : public db::MasterKeyCell {
 public:
  std::optional<SecretBytes> active_key() override {
    const auto key = test::fixed_key();
    return SecretBytes(std::span<const std::uint8_t>(key));
  }
};

class OplogAppender : public testing::Test {
 protected:
  // An append to a workspace without a data folder reports success but writes nothing, so the
  // folder has to exist first.
  void SetUp() override { fs::create_directories(root() / ".kestry"); }
  void TearDown() override {
    // A vault left installed would make the next test's plain appends fail as locked.
    db::install_vault_setup(nullptr);
    db::install_master_key_cell(nullptr);
  }
  fs::path root() const { return dir_.path() / "ws"; }
  // The file follows from the entry's own device id, so kDevice must equal the one task_entry()
  // fills in by default.
  fs::path current() const { return current_oplog_file(oplog_directory(root()), kDevice); }
  Status append(std::uint64_t seq) {
    return append_oplog_entry(root().string(), task_entry(seq, "t" + std::to_string(seq)));
  }
  // Decoding stops at a sealed frame when no key is given, so such a file yields an empty list
  // here, not an error.
  std::vector<std::uint64_t> seqs(const fs::path& file, FrameKey key = {}) {
    std::vector<std::uint64_t> out;
    for (const auto& e : decode_oplog_frames(file_bytes(file), key).entries) out.push_back(e.seq);
    return out;
  }

  static constexpr const char* kDevice = "dev_0123456789ab";
  test::TempDir dir_;
};

TEST_F(OplogAppender, AppendsPlainFramesAndKeepsTheReadPosition) {
  ASSERT_TRUE(append(1));
  ASSERT_TRUE(append(2));
  EXPECT_EQ(seqs(current()), (std::vector<std::uint64_t>{1, 2}));
  // The position lies behind the writer's own frames, so reading on from it does not hand them
  // back.
  EXPECT_EQ(oplog_read_position(current()), fs::file_size(current()));
}

TEST_F(OplogAppender, NothingIsWrittenWithoutAWorkspaceDataFolder) {
  for (const std::optional<std::string>& workspace :
       {std::optional<std::string>(), std::optional<std::string>("  "),
        std::optional<std::string>((dir_.path() / "none").string())}) {
    EXPECT_TRUE(append_oplog_entry(workspace, task_entry(1)));
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "none"));
  EXPECT_FALSE(fs::exists(oplog_directory(root())));
}

TEST_F(OplogAppender, SealsWithTheVaultKeyAndRefusesWhileNoKeyIsHeld) {
  db::install_vault_setup(std::make_shared<SetUpVault>());
  // With a vault set up but no key held, the append must fail before it creates the file, not fall
  // back to a plain frame.
  auto refused = append(1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.message(), "Kestry vault is locked. Authentication required.");
  EXPECT_FALSE(fs::exists(current()));

  db::install_master_key_cell(std::make_shared<FixedKey>());
  ASSERT_TRUE(append(1));
  const std::string bytes = file_bytes(current());
  EXPECT_EQ(bytes[4], static_cast<char>(kFrameSealed));
  EXPECT_TRUE(seqs(current()).empty());
  const auto key = test::fixed_key();
  EXPECT_EQ(seqs(current(), std::span<const std::uint8_t>(key)), (std::vector<std::uint64_t>{1}));
}

TEST_F(OplogAppender, RotatesAtFourMebibytes) {
  ASSERT_TRUE(append(1));
  const std::uintmax_t frame = fs::file_size(current());
  // Just under the threshold: the next entry still joins the file.
  fs::resize_file(current(), kOplogRotationSize - 1);
  // The size is checked before the write, so a file one byte under the threshold still takes a
  // whole frame and ends above it.
  ASSERT_TRUE(append(2));
  EXPECT_FALSE(fs::exists(rotated_oplog_file(oplog_directory(root()), kDevice, 2)));
  EXPECT_EQ(fs::file_size(current()), kOplogRotationSize - 1 + frame);

  // The file is now past the threshold and is moved aside first. Its new name carries the seq of
  // the entry that caused the move, 3, not that of the last entry inside it, 2.
  ASSERT_TRUE(append(3));
  const fs::path rotated = rotated_oplog_file(oplog_directory(root()), kDevice, 3);
  EXPECT_EQ(rotated.filename(), "dev_0123456789ab_3.oplog");
  ASSERT_TRUE(fs::exists(rotated));
  EXPECT_EQ(fs::file_size(rotated), kOplogRotationSize - 1 + frame);
  EXPECT_EQ(seqs(current()), (std::vector<std::uint64_t>{3}));
}

TEST_F(OplogAppender, FirstAppendCutsOffOnlyAFrameCutShort) {
  ASSERT_TRUE(append(1));
  const std::string whole = file_bytes(current());
  const std::string frame2 = *encode_oplog_frame(task_entry(2), {});
  struct Case {
    const char* name;
    std::string tail;
    bool cut;
  };
  // A tail is cut when it ends before its frame does, in the header or in the payload. A complete
  // frame with unreadable JSON stays, as do 40 bytes that do not begin a frame, and the new frame
  // goes after them.
  const std::vector<Case> cases = {
      {"ShortHeader", frame2.substr(0, 10), true},
      {"LengthPastTheEnd", frame2.substr(0, frame2.size() - 1), true},
      {"WholeFrameThatDoesNotParse", std::string(frame2).replace(kFrameHeaderSize, 1, "["), false},
      {"BadMagic", std::string(40, 'x'), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // A new file name per case, as each process cuts only before its first append to a file.
    const std::string device = std::string("dev_case_") + test.name;
    const fs::path file = current_oplog_file(oplog_directory(root()), device);
    test::write_bytes(file, whole + test.tail);
    const OpLogEntry next = task_entry(3, "t3", device);
    ASSERT_TRUE(append_oplog_entry(root().string(), next));
    const std::string kept = test.cut ? whole : whole + test.tail;
    EXPECT_EQ(test::to_hex(file_bytes(file)), test::to_hex(kept + *encode_oplog_frame(next, {})));
  }
}

TEST_F(OplogAppender, AFailedWriteIsCutBackAndReported) {
  ASSERT_TRUE(append(1));
  const std::string before = file_bytes(current());
  inject_short_append_for_tests(17);
  auto failed = append(2);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.message().starts_with("Failed to append to op-log ")) << failed.message();
  EXPECT_EQ(file_bytes(current()), before);
  // The injected failure is used up by one append, so the log continues as 1, 3 with nothing left
  // of seq 2.
  ASSERT_TRUE(append(3));
  EXPECT_EQ(seqs(current()), (std::vector<std::uint64_t>{1, 3}));
}

TEST_F(OplogAppender, AHeldFrameIsCutOffUnlessKept) {
  ASSERT_TRUE(append(1));
  const std::string before = file_bytes(current());
  {
    auto held = append_oplog_entry_held(root().string(), task_entry(2));
    ASSERT_TRUE(held);
    EXPECT_GT(fs::file_size(current()), before.size());
  }
  // Destroying the held frame without keep() shortens the file and moves the read position back
  // with it, so the two still agree.
  EXPECT_EQ(file_bytes(current()), before);
  EXPECT_EQ(oplog_read_position(current()), before.size());
  auto kept = append_oplog_entry_held(root().string(), task_entry(3));
  ASSERT_TRUE(kept);
  kept->keep();
  kept->cut();  // too late: kept frames stay
  EXPECT_EQ(seqs(current()), (std::vector<std::uint64_t>{1, 3}));
}

}  // namespace
}  // namespace kestry::sync
