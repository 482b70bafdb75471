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

#include "support/bitwise.hpp"

namespace quorvant::flight_detail {
namespace {

// The arrays are held by component (x of every particle, then y, then z).
TEST(SubStepPass, MatchesThePlainExpressionsBitForBit) {
  std::mt19937_64 gen(99);
  std::uniform_real_distribution<double> place(0.0, 2e-9);
  std::normal_distribution<double> speed(0.0, 400.0);
  testing::SpecialValueDraw special(5);
  const Vec3 ion_pos{1e-9, 1e-9, 1e-9};
  const Vec3 ion_vel{120, -30, 45};
  const double b = 7.3e11;
  const double contact_sq = 0.8e-18;  // about a third of the particles overlap
  for (std::int64_t n : {0, 1, 2, 3, 4, 5, 7, 8, 13, 64, 203}) {
    // Plain gas, then gas with zeros of both signs, infinities, NaN payloads,
    // subnormals and extreme magnitudes mixed into positions and velocities.
    for (double special_rate : {0.0, 0.1}) {
      SCOPED_TRACE(::testing::Message() << n << " particles, special rate " << special_rate);
      std::vector<double> pos(3 * n), vel(3 * n);
      for (std::int64_t i = 0; i < 3 * n; ++i) {
        pos[i] = special_rate > 0 && special.chance(special_rate) ? special.any(1e-9, 1.0) : place(gen);
        vel[i] = special_rate > 0 && special.chance(special_rate) ? special.any(400, 1.0) : speed(gen);
      }
      if (n >= 3) vel[n + 2] = std::nan("");  // particle 3 has no overlap measure
      for (double t : {kSubStep, 3.1e-14}) {
        const Vec3 ion = advanced_ion_position(ion_pos, ion_vel, t, t * t, b);
        std::vector<double> tentative(3 * n, -1), d2(n, -1);
        const std::int64_t overlaps =
            tentative_pass(pos.data(), vel.data(), n, t, ion, contact_sq, tentative.data(), d2.data());

        std::vector<double> expected_tentative(3 * n), expected_d2(n);
        std::int64_t expected_overlaps = 0;
        for (std::int64_t j = 0; j < n; ++j) {
          double g[3];
          for (int k = 0; k < 3; ++k) {
            g[k] = t * vel[j + k * n] + pos[j + k * n];
            expected_tentative[j + k * n] = g[k];
          }
          const double dx = g[0] - ion[0];
          const double dy = g[1] - ion[1];
          const double dz = g[2] - ion[2];
          expected_d2[j] = ((dx * dx + dy * dy) + dz * dz) - contact_sq;
          if (expected_d2[j] < 0) ++expected_overlaps;
        }
        testing::expect_same_bits(tentative.data(), expected_tentative.data(), tentative.size(), "tentative gas");
        testing::expect_same_bits(d2.data(), expected_d2.data(), d2.size(), "overlap measure");
        EXPECT_EQ(overlaps, expected_overlaps);
        if (n == 64 && special_rate == 0) {
          EXPECT_GT(expected_overlaps, 0);
          EXPECT_LT(expected_overlaps, n);
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvant::flight_detail
