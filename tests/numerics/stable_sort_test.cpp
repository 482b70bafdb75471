/*
 * Checks an in-place ascending sort that puts NaN last and keeps equal elements in their original
 * order, for one vector and for the columns of a matrix. The optional permutation holds, for each
 * sorted slot, the 1-based position the element came from. Sorted values are compared through
 * expect_same, since NaN never equals itself under EXPECT_EQ.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares with NaN equal to NaN.
void expect_same(const std::vector<double>& got, const std::vector<double>& want) {
  // A size mismatch returns from this helper only, before got or want could be read past its end;
  // the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (std::isnan(want[k])) {
      EXPECT_TRUE(std::isnan(got[k])) << k;
    } else {
      EXPECT_EQ(got[k], want[k]) << k;
    }
  }
}

TEST(StableSort, Cases) {
  struct Case {
    std::vector<double> x;
    std::vector<double> sorted;
    std::vector<std::int64_t> perm;
  };
  const Case cases[] = {
      {{3.0, 1.0, 2.0}, {1.0, 2.0, 3.0}, {2, 3, 1}},
      {{2.0, 1.0, 2.0, 1.0}, {1.0, 1.0, 2.0, 2.0}, {2, 4, 1, 3}},  // ties keep their order
      {{kNaN, 2.0, kNaN, -1.0}, {-1.0, 2.0, kNaN, kNaN}, {4, 2, 1, 3}},
      {{kNaN, kNaN}, {kNaN, kNaN}, {1, 2}},
      {{5.0}, {5.0}, {1}},
      {{}, {}, {}},
      {{-std::numeric_limits<double>::infinity(), kNaN, std::numeric_limits<double>::infinity(), 0.0},
       {-std::numeric_limits<double>::infinity(), 0.0, std::numeric_limits<double>::infinity(), kNaN},
       {1, 4, 3, 2}},
  };
  for (const Case& c : cases) {
    std::vector<double> x = c.x;
    // -1 is no valid position, so a slot the sort leaves unwritten shows up.
    std::vector<std::int64_t> perm(x.size(), -1);
    stable_sort(x.data(), static_cast<std::int64_t>(x.size()), perm.data());
    expect_same(x, c.sorted);
    EXPECT_EQ(perm, c.perm);
  }
}

TEST(StableSort, NullPermutationIsAllowed) {
  std::vector<double> x = {2.0, kNaN, 1.0};
  stable_sort(x.data(), 3, nullptr);
  expect_same(x, {1.0, 2.0, kNaN});
}

TEST(StableSort, ColumnsAreSortedIndependently) {
  // 3 x 2, column-major.
  std::vector<double> x = {3.0, kNaN, 1.0, 1.0, 1.0, 0.0};
  std::vector<std::int64_t> perm(6, -1);
  stable_sort_columns(x.data(), 3, 2, perm.data());
  expect_same(x, {1.0, 3.0, kNaN, 0.0, 1.0, 1.0});
  // Positions restart at 1 in each column: the second, {1, 1, 0}, gives 3, 1, 2 and not 6, 4, 5.
  EXPECT_EQ(perm, (std::vector<std::int64_t>{3, 1, 2, 3, 1, 2}));
}

}  // namespace
}  // namespace quorvant
