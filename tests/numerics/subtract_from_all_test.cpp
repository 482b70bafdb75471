// The count-down of a whole vector against the plain element-by-element
// subtraction, at every vector width the processor runs: every bit, for
// every length around the vector widths, from
// unaligned starts, with special values both in the vector and as the
// subtracted time.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/numerics.hpp"
#include "numerics/subtract_from_all_paths.hpp"
#include "support/bitwise.hpp"

namespace quorvant {
namespace {

TEST(SubtractFromAll, MatchesThePlainSubtraction) {
  testing::SpecialValueDraw draw(31);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::size_t n = static_cast<std::size_t>(trial % 53);
    const std::size_t offset = static_cast<std::size_t>(trial % 3);
    std::vector<double> x(n + offset);
    for (double& v : x) v = draw.any(1e-12, 0.2);
    const double t = trial % 7 == 0 ? draw.any(1e-12, 1.0) : draw.any(1e-13, 0.1);
    std::vector<double> expected(x);
    for (std::size_t k = offset; k < x.size(); ++k) expected[k] = expected[k] - t;
    std::vector<double> dispatched(x);
    subtract_from_all(dispatched.data() + offset, static_cast<std::int64_t>(n), t);
    testing::expect_same_bits(dispatched.data(), expected.data(), x.size(), "trial " + std::to_string(trial));
    // Every width the processor runs, the elements around the vector left alone.
    for (VectorWidth width : {VectorWidth::plain, VectorWidth::avx, VectorWidth::avx512}) {
      if (!vector_width_available(width)) continue;
      std::vector<double> y(x);
      y.push_back(-7.0);
      numerics_detail::subtract_from_all_by(width, y.data() + offset, static_cast<std::int64_t>(n), t);
      EXPECT_EQ(y.back(), -7.0) << "width " << static_cast<int>(width);
      const std::string what = "width " + std::to_string(static_cast<int>(width)) + ", trial " + std::to_string(trial);
      testing::expect_same_bits(y.data(), expected.data(), x.size(), what);
    }
  }
}

TEST(SubtractFromAll, CountsDownAndKeepsTheRestAlone) {
  std::vector<double> x = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
  subtract_from_all(x.data() + 1, 8, 0.5);
  EXPECT_EQ(x, (std::vector<double>{1.0, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 10.0}));
}

}  // namespace
}  // namespace quorvant
