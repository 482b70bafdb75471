#include <cmath>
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
      {{1.0, 2.0, 2.0, 4.0}, 5.0, 0.0},                // a quaternion's norm
      {{3e200, -4e200, 0.0}, 5e200, 1e-15},            // squares would overflow
      {{3e-200, 4e-200, 0.0}, 5e-200, 1e-15},          // squares would underflow
      {{1e-320, 0.0, 0.0}, 1e-320, 1e-3},              // subnormal below the starting scale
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
  // The result follows the running-scale recurrence bit for bit.
  const std::vector<double> x = {0.1, 0.7, 0.3};
  double scale = 0.1, y = 1.0;
  for (double a : {0.7, 0.3}) {
    if (a > scale) {
      const double t = scale / a;
      y = (y * t) * t + 1.0;
      scale = a;
    } else {
      const double t = a / scale;
      y = y + t * t;
    }
  }
  EXPECT_EQ(scaled_norm3(x.data()), scale * std::sqrt(y));
}

}  // namespace
}  // namespace quorvant
