#include <gtest/gtest.h>

#include "quorvant/quorvant.hpp"

namespace quorvant {
namespace {

struct SeedCase {
  const char* what;
  double seed;
  double threadc;
  double expected;
};

// Expected values from an independent evaluation of round(|sin(seed*1e9)^2 * 4.2948e9| + 1):
// seed 1 gives 1279614493; seed pi/2 * 1e-9 gives sin = 1, so 4294800001.
TEST(SeedBase, BaseSeedAndItsGuard) {
  const SeedCase cases[] = {
      {"seed 0 gives 1", 0, 4, 1},
      {"seed 1", 1, 4, 1279614493},
      {"guard not reached one below the span", 1, 4294800000.0 - 1279614493 - 1, 1279614493},
      {"guard at exactly the span lowers by 2*threadc", 1, 4294800000.0 - 1279614493,
       1279614493 - 2 * (4294800000.0 - 1279614493)},
      {"sin = 1 puts the base above the span", 1.5707963267948966e-9, 10, 4294800001.0 - 20},
      {"guard uses threadc itself, not fix(threadc)", 1.5707963267948966e-9, 2.5, 4294800001.0 - 5},
  };
  for (const SeedCase& c : cases) {
    EXPECT_EQ(compute_seed_base(c.seed, c.threadc), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace quorvant
