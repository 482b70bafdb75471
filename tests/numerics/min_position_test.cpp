#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <random>

#include <gtest/gtest.h>

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

TEST(MinPosition, Cases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> x;
    std::int64_t position;
  };
  const Case cases[] = {
      {{3.0, 1.0, 2.0}, 2},
      {{1.0, 0.5, 0.5, 2.0}, 2},    // first of equal minima
      {{nan, 4.0, nan, 3.0}, 4},    // NaN skipped, also at the front
      {{nan, nan, nan}, 1},         // all NaN
      {{}, 1},
      {{inf, inf}, 1},
      {{inf, -inf, nan}, 2},
      {{0.0, -0.0}, 1},             // -0 is not smaller than 0
      {{nan, 7.0}, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(min_position(c.x.data(), static_cast<std::int64_t>(c.x.size())), c.position) << c.x.size();
}

// The vectorised search must agree with a plain left-to-right scan on long
// arrays with NaN, signed zeros, infinities and ties in every lane position.
TEST(MinPosition, AgreesWithPlainScan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double pool[] = {nan, 0.0, -0.0, 1.0, -1.0, 2.0, inf, -inf, 0.5, nan};
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(0, 9);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<double> x(static_cast<std::size_t>(trial % 41));
    for (double& v : x) v = pool[pick(gen)];
    std::int64_t expected = 1;
    bool found = false;
    double smallest = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
      if (std::isnan(x[k])) continue;
      if (!found || x[k] < smallest) {
        smallest = x[k];
        expected = static_cast<std::int64_t>(k) + 1;
        found = true;
      }
    }
    ASSERT_EQ(min_position(x.data(), static_cast<std::int64_t>(x.size())), expected) << trial;
  }
}

}  // namespace
}  // namespace quorvant
