#include "sync/merger.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kestry::sync {
namespace {

using Units = std::vector<std::string>;

constexpr const char* kOld = "0000018c00000-0000-dev_a";
constexpr const char* kNew = "0000018c00001-0000-dev_b";

TEST(SplitMergeUnits, CutsLinesAndTopLevelElements) {
  const std::string long_img = "<img src=\"" + std::string(30, 'a') + "\">";
  struct Case {
    std::string text;
    bool html;
    Units units;
  } cases[] = {
      {"", false, {}},
      {"\n", false, {""}},
      {"a\r\nb\n", false, {"a", "b"}},
      {"a\n\nb", false, {"a", "", "b"}},
      {"a\r", false, {"a\r"}},
      {"<p>a</p>\n<p>b</p>", true, {"<p>a</p>", "\n<p>b</p>"}},
      {"<p>a<br>b</p>", true, {"<p>a<br>b</p>"}},
      {"a<br/>b", true, {"a<br/>", "b"}},
      {"<p>A</p><p>never closed", true, {"<p>A</p>", "<p>never closed"}},
      {"<p>A</p>  \n", true, {"<p>A</p>", "  \n"}},
      {"  <hr><p>x</p>", true, {"  <hr>", "<p>x</p>"}},
      {"a<img src='x'>b", true, {"a<img src='x'>", "b"}},
      {"a" + long_img + "b<br>c", true, {"a" + long_img + "b<br>", "c"}},
      {"<p>x</p><img alt=\"Été à café\">", true, {"<p>x</p>", "<img alt=\"Été à café\">"}},
      {"<p>x</" + std::string(30, 'p') + ">y", true, {"<p>x</" + std::string(30, 'p') + ">y"}},
      {"</p>a<", true, {"</p>", "a<"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_merge_units(c.text, c.html), c.units) << c.text;
  }
}

TEST(MatchCommonUnits, LongestCommonSubsequenceUpToTheTableLimitThenPositionWise) {
  EXPECT_TRUE(match_common_units({}, {"a"}).empty());
  // On a tie the unit of the first list is passed over.
  EXPECT_EQ(match_common_units({"a", "b"}, {"b", "a"}),
            (std::vector<std::pair<std::size_t, std::size_t>>{{1, 0}}));

  // The first list is the second shifted by one: the table finds every unit, position-wise
  // matching none.
  const auto numbered = [](std::size_t count, bool shifted) {
    Units units;
    if (shifted) units.push_back("x");
    for (std::size_t k = 0; units.size() < count; ++k) units.push_back(std::to_string(k));
    return units;
  };
  const Units second = numbered(1250, false);
  EXPECT_EQ(match_common_units(numbered(2000, true), second).size(), 1250u);
  EXPECT_TRUE(match_common_units(numbered(2001, true), second).empty());
}

struct MergeCase {
  const char* name;
  std::optional<std::string> base;
  std::string local;
  std::string local_hlc;
  std::string remote;
  std::string remote_hlc;
  MergeOutcome expected;
};

TEST(MergeThreeWay, EdgeCases) {
  const MergeCase cases[] = {
      {"identical sides", "x", "a\nb\n", kOld, "a\nb\n", kNew, {"a\nb\n", false}},
      {"only remote changed", "A\n", "A\n", kNew, "A\r\nB\r\n", kOld, {"A\r\nB\r\n", false}},
      {"only local changed", "A\n", "A\nB \n", kOld, "A\n", kNew, {"A\nB \n", false}},
      {"no base, local empty", std::nullopt, "", kNew, "r\n", kOld, {"r\n", false}},
      {"no base, remote empty", std::nullopt, "l\n", kOld, "", kNew, {"l\n", false}},
      {"no base, nothing common",
       std::nullopt,
       "L1\nL2\nL1",
       kOld,
       "R1\nR2",
       kNew,
       {"R1\nR2\nL1\nL2", true}},
      {"no base, nothing common, equal stamps", std::nullopt, "L", kOld, "R", kOld, {"R\nL", true}},
      {"no base, gap of the older side first",
       std::nullopt,
       "A\nB\nC",
       kNew,
       "A\nX\nC",
       kOld,
       {"A\nX\nB\nC", false}},
      {"edit and append", "A\nB\nC", "A\nX\nC", kOld, "A\nB\nC\nD", kNew, {"A\nX\nC\nD", false}},
      {"both insert, local newer", "A\nC", "A\nX\nC", kNew, "A\nY\nC", kOld, {"A\nY\nX\nC", false}},
      {"both insert, remote newer",
       "A\nC",
       "A\nX\nC",
       kOld,
       "A\nY\nC",
       kNew,
       {"A\nX\nY\nC", false}},
      {"both insert, equal stamps",
       "A\nC",
       "A\nX\nC",
       kOld,
       "A\nY\nC",
       kOld,
       {"A\nX\nY\nC", false}},
      {"both change, remote newer", "A\nB\nC", "A\nX\nC", kOld, "A\nY\nC", kNew, {"A\nY\nC", true}},
      {"both change, equal stamps", "A\nB\nC", "A\nX\nC", kOld, "A\nY\nC", kOld, {"A\nY\nC", true}},
      {"both change, local newer", "A\nB\nC", "A\nX\nC", kNew, "A\nY\nC", kOld, {"A\nX\nC", true}},
      {"empty base, local newer", "", "L", kNew, "R", kOld, {"R\nL", false}},
      {"empty base, equal stamps", "", "L", kOld, "R", kOld, {"L\nR", false}},
      {"merged text has plain line ends",
       "A\r\nC\r\n",
       "A\r\nX\r\nC\r\n",
       kOld,
       "A\r\nC\r\nD\r\n",
       kNew,
       {"A\nX\nC\nD", false}},
      {"html mode when only local looks like html",
       std::nullopt,
       "<p>A</p>",
       kOld,
       "note <b>1</b>\n<b>2</b>",
       kNew,
       {"note <b>1</b>\n<b>2</b><p>A</p>", true}},
      {"html mode when only remote looks like html",
       std::nullopt,
       "note <b>1</b>\n<b>2</b>",
       kOld,
       "<p>A</p>",
       kNew,
       {"<p>A</p>note <b>1</b>\n<b>2</b>", true}},
      {"html units",
       "<p>A</p><p>B</p><p>C</p>",
       "<p>A</p><p>X</p><p>C</p>",
       kOld,
       "<p>A</p><p>B</p><p>C</p><p>D</p>",
       kNew,
       {"<p>A</p><p>X</p><p>C</p><p>D</p>", false}},
  };
  for (const MergeCase& c : cases) {
    EXPECT_EQ(merge_three_way(c.base, c.local, c.local_hlc, c.remote, c.remote_hlc), c.expected)
        << c.name;
  }
}

// Swapping the sides together with their stamps changes nothing while the stamps differ.
TEST(MergeThreeWay, TheOutcomeDoesNotDependOnWhichSideIsLocal) {
  std::mt19937 random(25);
  const auto text = [&] {
    std::string out;
    const int lines = static_cast<int>(random() % 7);
    for (int k = 0; k < lines; ++k) {
      out += static_cast<char>('a' + random() % 4);
      out += '\n';
    }
    return out;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::optional<std::string> base =
        round % 2 == 0 ? std::nullopt : std::optional<std::string>(text());
    const std::string a = text();
    const std::string b = text();
    EXPECT_EQ(merge_three_way(base, a, kOld, b, kNew), merge_three_way(base, b, kNew, a, kOld))
        << (base ? *base : "(no base)") << "|" << a << "|" << b;
  }
}

}  // namespace
}  // namespace kestry::sync
