/*
 * Checks that a result holds either a value or an error message, that the error passes unchanged
 * from Result<int> to Status, and that a move-only value can be taken out.
 */
#include "common/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kestry {
namespace {

Result<int> half(int n) {
  if (n % 2 != 0) return fail("odd: " + std::to_string(n));
  return n / 2;
}

Status pass_on(int n) {
  auto r = half(n);
  if (!r) return r.error();
  return {};
}

TEST(Result, CarriesValueOrError) {
  EXPECT_EQ(*half(4), 2);
  EXPECT_EQ(half(3).message(), "odd: 3");
  EXPECT_TRUE(pass_on(2).ok());
  EXPECT_EQ(pass_on(5).message(), "odd: 5");
}

TEST(Result, HoldsMoveOnlyValues) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  ASSERT_TRUE(r);
  // value() must be called on an rvalue here, since a unique_ptr cannot be copied out.
  std::unique_ptr<int> p = std::move(r).value();
  EXPECT_EQ(*p, 7);
}

}  // namespace
}  // namespace kestry
