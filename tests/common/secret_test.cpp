/*
 * Proves that secret buffers are zeroed before their memory is released. A release observer logs
 * the size of each freed block and whether it was all zero, and the tests compare that log with
 * the blocks they expect to lose through destruction, clear(), move assignment and resize(). The
 * log is global, so it has to be emptied before each scenario.
 */
#include "common/secret.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestry {
namespace {

// What the release observer saw: the size of each freed block and whether it was all zero.
struct Release {
  std::size_t size;
  bool zeroed;
  bool operator==(const Release&) const = default;
};
// Global because the observer is a plain function pointer and cannot carry state of its own.
std::vector<Release> g_releases;

void record_release(const std::uint8_t* storage, std::size_t size) {
  g_releases.push_back({size, std::all_of(storage, storage + size, [](auto b) { return b == 0; })});
}

SecretBytes filled(std::size_t size, std::uint8_t value) {
  std::vector<std::uint8_t> bytes(size, value);
  // The span merely borrows the local vector, so the buffer has to copy the bytes before this
  // function returns.
  return SecretBytes(std::span<const std::uint8_t>(bytes));
}

class Secret : public testing::Test {
 protected:
  void SetUp() override {
    g_releases.clear();
    // Installed after the log is cleared, and removed in TearDown so that later releases are not
    // recorded.
    set_secret_release_observer_for_tests(&record_release);
  }
  void TearDown() override { set_secret_release_observer_for_tests(nullptr); }
};

TEST_F(Secret, EveryReleasedBlockIsWiped) {
  {
    // The inner scope destroys the buffer, so its release is in the log before the check below.
    SecretBytes key = filled(32, 0xAA);
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.data()[31], 0xAA);
  }
  EXPECT_EQ(g_releases, (std::vector<Release>{{32, true}}));

  g_releases.clear();
  SecretBytes held = filled(16, 0x11);
  held.clear();
  EXPECT_TRUE(held.empty());
  // clear() gives the block up at once instead of keeping it zeroed, so the release is logged
  // while held is still alive.
  EXPECT_EQ(held.data(), nullptr);
  EXPECT_EQ(g_releases, (std::vector<Release>{{16, true}}));
}

TEST_F(Secret, MovesHandOverStorageAndWipeWhatTheyReplace) {
  SecretBytes a = filled(8, 0x5A);
  const std::uint8_t* storage = a.data();
  SecretBytes b(std::move(a));
  EXPECT_EQ(b.data(), storage);
  EXPECT_EQ(b.data()[0], 0x5A);
  EXPECT_EQ(a.size(), 0u);  // NOLINT: a moved-from buffer is empty by contract
  EXPECT_EQ(a.data(), nullptr);
  // Move construction frees nothing; the one block just changes owner.
  EXPECT_TRUE(g_releases.empty());

  SecretBytes c = filled(24, 0x77);
  c = std::move(b);  // c's own block goes, wiped
  EXPECT_EQ(g_releases, (std::vector<Release>{{24, true}}));
  EXPECT_EQ(c.data(), storage);
  EXPECT_EQ(b.data(), nullptr);  // NOLINT
}

TEST_F(Secret, ResizeKeepsThePrefixAndWipesTheOldBlock) {
  SecretBytes s = filled(4, 0xCC);
  s.resize(6);
  EXPECT_EQ(std::vector<std::uint8_t>(s.data(), s.data() + s.size()),
            (std::vector<std::uint8_t>{0xCC, 0xCC, 0xCC, 0xCC, 0, 0}));
  s.resize(2);
  EXPECT_EQ(std::vector<std::uint8_t>(s.data(), s.data() + s.size()),
            (std::vector<std::uint8_t>{0xCC, 0xCC}));
  // Shrinking moves to a new block too: 4 to 6 releases the 4-byte block, 6 to 2 releases the
  // 6-byte one, and the 2-byte block is still held.
  EXPECT_EQ(g_releases, (std::vector<Release>{{4, true}, {6, true}}));
}

TEST_F(Secret, SecretStringTakesTheTextAndWipesTheSource) {
  std::string password = "correct horse battery staple, long enough for the heap";
  SecretString secret(std::move(password));
  EXPECT_EQ(secret.view(), "correct horse battery staple, long enough for the heap");
  EXPECT_TRUE(password.empty());  // NOLINT: the source is emptied (its old bytes are not observable)

  std::string short_text = "pin";
  wipe_string(short_text);
  EXPECT_TRUE(short_text.empty());
  EXPECT_EQ(SecretString(std::string_view("abc")).view(), "abc");
}

}  // namespace
}  // namespace kestry
