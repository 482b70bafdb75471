#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "quorvant/numerics.hpp"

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

}  // namespace
}  // namespace quorvant
