#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

TEST(ScaledNorm, Cases) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> x;
    double expected;
    double tolerance;  // relative
  };
  const Case cases[] = {
      {{3.0, 4.0, 0.0}, 5.0, 0.0},
      {{0.0, -3.0, 4.0}, 5.0, 0.0},
      {{0.0, 0.0, 0.0}, 0.0, 0.0},
      {{}, 0.0, 0.0},
      {{1.0, 2.0, 2.0, 4.0}, 5.0, 0.0},        // a quaternion's norm
      {{3e200, -4e200, 0.0}, 5e200, 1e-15},    // squares would overflow
      {{3e-200, 4e-200, 0.0}, 5e-200, 1e-15},  // squares would underflow
      {{1e-320, 0.0, 0.0}, 1e-320, 1e-3},      // subnormal below the starting scale
      {{1e300, 1.0, 1e-300}, 1e300, 1e-15},
      {{inf, 1.0, 2.0}, inf, 0.0},
  };
  for (const Case& c : cases) {
    const double got = scaled_norm(c.x.data(), static_cast<int>(c.x.size()));
    if (std::isinf(c.expected)) {
      EXPECT_EQ(got, c.expected);
    } else {
      EXPECT_NEAR(got, c.expected, c.tolerance * c.expected) << c.x.size() << " " << c.x[0];
    }
  }
  const std::vector<double> with_nan = {1.0, nan, 2.0};
  EXPECT_TRUE(std::isnan(scaled_norm3(with_nan.data())));
}

TEST(ScaledNorm, RescalingOrderMatters) {
  // The running scale makes the last bit depend on the order of the
  // elements: {0.3, 0.5, 1.0} rescales at the last element and ends one unit
  // in the last place below the correctly rounded norm, which the other
  // orders reach. The literals were computed once outside this code base, by
  // the same recurrence in Python's IEEE double arithmetic and checked
  // against the exact norm sqrt(1.34) from Python's fractions and decimal
  // modules (0x1.2857679c21a32p+0 is that norm correctly rounded).
  struct Case {
    std::vector<double> x;
    double expected;
  };
  const Case cases[] = {
      {{0.3, 0.5, 1.0}, 0x1.2857679c21a31p+0}, {{0.5, 0.3, 1.0}, 0x1.2857679c21a31p+0},
      {{1.0, 0.5, 0.3}, 0x1.2857679c21a32p+0}, {{0.3, 1.0, 0.5}, 0x1.2857679c21a32p+0},
      {{0.1, 0.7, 0.3}, 0x1.8946504494be3p-1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(scaled_norm3(c.x.data())), std::bit_cast<std::uint64_t>(c.expected))
        << c.x[0] << " " << c.x[1] << " " << c.x[2] << ": " << std::hexfloat << scaled_norm3(c.x.data());
  }
}

}  // namespace
}  // namespace quorvant
