#include "sync/merger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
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
       {"L1\nL2\nL1\nR1\nR2", true}},
      {"no base, nothing common, equal stamps", std::nullopt, "R", kOld, "L", kOld, {"L\nR", true}},
      {"no base, the gaps interleaved by their lines",
       std::nullopt,
       "A\nX\nC",
       kNew,
       "A\nB\nC",
       kOld,
       {"A\nB\nX\nC", false}},
      {"edit and append", "A\nB\nC", "A\nX\nC", kOld, "A\nB\nC\nD", kNew, {"A\nX\nC\nD", false}},
      {"both insert, local newer", "A\nC", "A\nX\nC", kNew, "A\nY\nC", kOld, {"A\nX\nY\nC", false}},
      {"both insert, remote newer",
       "A\nC",
       "A\nY\nC",
       kOld,
       "A\nX\nC",
       kNew,
       {"A\nX\nY\nC", false}},
      {"both insert, equal stamps",
       "A\nC",
       "A\nY\nC",
       kOld,
       "A\nX\nC",
       kOld,
       {"A\nX\nY\nC", false}},
      {"both insert runs, each kept in its order",
       "A\nC",
       "A\nY\nB\nC",
       kNew,
       "A\nX\nZ\nC",
       kOld,
       {"A\nX\nY\nB\nZ\nC", false}},
      {"both insert after a base older than both, the common line once",
       "A\nC",
       "A\nX\nP\nC",
       kOld,
       "A\nQ\nP\nC",
       kNew,
       {"A\nQ\nX\nP\nC", false}},
      {"both change, remote newer", "A\nB\nC", "A\nX\nC", kOld, "A\nY\nC", kNew, {"A\nY\nC", true}},
      {"both change, equal stamps", "A\nB\nC", "A\nX\nC", kOld, "A\nY\nC", kOld, {"A\nY\nC", true}},
      {"both change, local newer", "A\nB\nC", "A\nX\nC", kNew, "A\nY\nC", kOld, {"A\nX\nC", true}},
      {"empty base, local newer", "", "R", kNew, "L", kOld, {"L\nR", false}},
      {"empty base, equal stamps", "", "R", kOld, "L", kOld, {"L\nR", false}},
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
       {"<p>A</p>note <b>1</b>\n<b>2</b>", true}},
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

// Three devices insert at the same places of one base; each device merges the others' versions
// into its own as they arrive. Whatever the order and the stamps, every device ends with one
// text. Before the insertions were ordered by the units, the older version's went first, and a
// device whose own version was the newest ordered the other two differently.
TEST(MergeThreeWay, InsertionsAtOnePlaceEndInOneOrderWhicheverOrderTheyArriveIn) {
  std::mt19937 random(2025);
  const auto join = [](const Units& units) {
    std::string text;
    for (std::size_t k = 0; k < units.size(); ++k) text += (k ? "\n" : "") + units[k];
    return text;
  };
  int line = 0;
  for (int round = 0; round < 500; ++round) {
    Units base_units;
    for (int k = static_cast<int>(random() % 3); k > 0; --k)
      base_units.push_back("b" + std::to_string(++line));
    const std::string base = join(base_units);
    std::string versions[3];
    std::string stamps[3];
    for (int v = 0; v < 3; ++v) {
      Units units = base_units;
      for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) {
        const auto at = static_cast<std::ptrdiff_t>(random() % (units.size() + 1));
        units.insert(units.begin() + at, std::string(1, static_cast<char>('a' + random() % 26)) +
                                             std::to_string(++line));
      }
      versions[v] = join(units);
      stamps[v] = "0000018c0000" + std::to_string(random() % 3) + "-000" + std::to_string(v);
    }
    std::optional<std::string> first;
    int order[3] = {0, 1, 2};
    do {
      const auto& [own, second, third] = order;
      std::string stamp = stamps[own];
      std::string text = versions[own];
      for (const int incoming : {second, third}) {
        text = merge_three_way(base, text, stamp, versions[incoming], stamps[incoming]).text;
        stamp = std::max(stamp, stamps[incoming]);
      }
      if (!first) first = text;
      EXPECT_EQ(text, *first) << "base " << base << " | " << versions[0] << " | " << versions[1]
                              << " | " << versions[2] << " | order " << own << second << third;
    } while (std::next_permutation(std::begin(order), std::end(order)));
  }
}

// A line that one edit put in reaches a device through more than one version, and merges on
// other devices may have put it elsewhere relative to its neighbours; the merge keeps it once.
// Blank lines and lines a version holds twice may have been put in by both sides and stay.
TEST(MergeThreeWay, ALineOneEditPutInIsKeptOnceWhereverTheSidesHoldIt) {
  const MergeCase cases[] = {
      {"no base, two lines in other orders", std::nullopt, "X\nY\nC", kOld, "Y\nX\nC", kNew,
       {"X\nY\nC", false}},
      {"a line both sides put at other places", "C\nA", "X\nC\nA", kOld, "C\nX\nA", kNew,
       {"X\nC\nA", false}},
      {"a blank line both sides put in", "A", "A\n\nL", kOld, "R\n\nA", kNew,
       {"R\n\nA\n\nL", false}},
      {"no base, a line one side holds twice", std::nullopt, "P\nQ\nP", kOld, "Q\nR\nP", kNew,
       {"P\nQ\nR\nP", false}},
  };
  for (const MergeCase& c : cases) {
    EXPECT_EQ(merge_three_way(c.base, c.local, c.local_hlc, c.remote, c.remote_hlc), c.expected)
        << c.name;
    EXPECT_EQ(merge_three_way(c.base, c.remote, c.remote_hlc, c.local, c.local_hlc), c.expected)
        << c.name << ", sides swapped";
  }
}

// Three devices start from A, B. Device 0 appends e0, device 1 appends e1 and merges e0 in;
// device 2 takes e0 and puts e2 before it; device 0 merges e1 in and puts d0 at the top. Device
// 2 then merges e1 against A, B, and device 0's last version without a base (it never held the
// merged text that version started from), whose e1 stands after e0 where device 2's stands
// before e2. It kept e1 twice, and every later merge kept both.
TEST(MergeThreeWay, ALineMergedInElsewhereOnAnotherDeviceIsNotDoubled) {
  const std::string device2 = merge_three_way("A\nB", "A\nB\ne2\ne0", "0000018c00002-0000-dev_2",
                                              "A\nB\ne1", "0000018c00001-0000-dev_1")
                                  .text;
  ASSERT_EQ(device2, "A\nB\ne1\ne2\ne0");
  const MergeOutcome merged = merge_three_way(std::nullopt, device2, "0000018c00002-0000-dev_2",
                                              "d0\nA\nB\ne0\ne1", "0000018c00002-0000-dev_0");
  EXPECT_EQ(merged, (MergeOutcome{"d0\nA\nB\ne1\ne2\ne0", false}));
}

}  // namespace
}  // namespace kestry::sync
