// The sub-step pass against the plain expressions, element by element and
// bit for bit, for particle counts that exercise every tail length of the
// vector form, with overlapping and NaN entries.

#include "flight/substep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace quorvant::flight_detail {
namespace {

TEST(SubStepPass, MatchesThePlainExpressionsBitForBit) {
  std::mt19937_64 gen(99);
  std::uniform_real_distribution<double> place(0.0, 2e-9);
  std::normal_distribution<double> speed(0.0, 400.0);
  const Vec3 ion_pos{1e-9, 1e-9, 1e-9};
  const Vec3 ion_vel{120, -30, 45};
  const double b = 7.3e11;
  const double contact_sq = 0.8e-18;  // about a third of the particles overlap
  for (std::int64_t n : {0, 1, 2, 3, 4, 5, 7, 8, 13, 64}) {
    SCOPED_TRACE(n);
    std::vector<double> pos(3 * n), vel(3 * n);
    for (std::int64_t i = 0; i < 3 * n; ++i) {
      pos[i] = place(gen);
      vel[i] = speed(gen);
    }
    if (n >= 3) vel[3 * 2 + 1] = std::nan("");  // particle 3 has no overlap measure
    for (double t : {kSubStep, 3.1e-14}) {
      const Vec3 ion = advanced_ion_position(ion_pos, ion_vel, t, t * t, b);
      std::vector<double> tentative(3 * n, -1), d2(n, -1);
      const std::int64_t overlaps =
          tentative_pass(pos.data(), vel.data(), n, t, ion, contact_sq, tentative.data(), d2.data());

      std::int64_t expected_overlaps = 0;
      for (std::int64_t j = 0; j < n; ++j) {
        double g[3];
        for (int k = 0; k < 3; ++k) {
          g[k] = t * vel[3 * j + k] + pos[3 * j + k];
          EXPECT_EQ(std::memcmp(&tentative[3 * j + k], &g[k], sizeof(double)), 0) << "particle " << j;
        }
        const double dx = g[0] - ion[0];
        const double dy = g[1] - ion[1];
        const double dz = g[2] - ion[2];
        const double d = ((dx * dx + dy * dy) + dz * dz) - contact_sq;
        EXPECT_EQ(std::memcmp(&d2[j], &d, sizeof(double)), 0) << "particle " << j;
        if (d < 0) ++expected_overlaps;
      }
      EXPECT_EQ(overlaps, expected_overlaps);
      if (n == 64) {
        EXPECT_GT(expected_overlaps, 0);
        EXPECT_LT(expected_overlaps, n);
      }
    }
  }
}

}  // namespace
}  // namespace quorvant::flight_detail
