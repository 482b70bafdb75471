// The sub-step pass against the plain expressions, element by element and
// bit for bit, by every way the processor runs (plain, AVX, AVX-512), for
// particle counts that exercise every tail length of the vector forms, with
// overlapping and NaN entries and the corners of the arithmetic.

#include "flight/substep.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "flight/substep_paths.hpp"
#include "support/bitwise.hpp"

namespace quorvant::flight_detail {
namespace {

struct Width {
  VectorWidth width;
  const char* name;
};
constexpr double kInf = std::numeric_limits<double>::infinity();
const Width kWidths[] = {{VectorWidth::plain, "plain"}, {VectorWidth::avx, "AVX"}, {VectorWidth::avx512, "AVX-512"}};

// The pass as the plain loop writes it: the reference.
struct Expected {
  std::vector<double> tentative, d2;
  std::int64_t overlaps = 0;
};
Expected plain_pass(const std::vector<double>& pos, const std::vector<double>& vel, std::int64_t n, double t,
                    const Vec3& ion, double contact_sq) {
  Expected e{std::vector<double>(3 * n), std::vector<double>(n), 0};
  for (std::int64_t j = 0; j < n; ++j) {
    double g[3];
    for (int k = 0; k < 3; ++k) {
      g[k] = t * vel[j + k * n] + pos[j + k * n];
      e.tentative[j + k * n] = g[k];
    }
    const double dx = g[0] - ion[0];
    const double dy = g[1] - ion[1];
    const double dz = g[2] - ion[2];
    e.d2[j] = ((dx * dx + dy * dy) + dz * dz) - contact_sq;
    if (e.d2[j] < 0) ++e.overlaps;
  }
  return e;
}

// Runs every available way on the inputs and compares with the plain loop:
// the positions always, the measure whenever the pass reports overlaps (it
// is written only then).
void expect_every_width_matches(const std::vector<double>& pos, const std::vector<double>& vel, std::int64_t n,
                                double t, const Vec3& ion, double contact_sq) {
  const Expected expected = plain_pass(pos, vel, n, t, ion, contact_sq);
  for (const Width& w : kWidths) {
    if (!vector_width_available(w.width)) continue;
    SCOPED_TRACE(w.name);
    std::vector<double> tentative(3 * n, -1), d2(n, -1);
    const std::int64_t overlaps =
        tentative_pass_by(w.width, pos.data(), vel.data(), n, t, ion, contact_sq, tentative.data(), d2.data());
    testing::expect_same_bits(tentative.data(), expected.tentative.data(), tentative.size(), "tentative gas");
    ASSERT_EQ(overlaps, expected.overlaps);
    if (overlaps > 0) testing::expect_same_bits(d2.data(), expected.d2.data(), d2.size(), "overlap measure");
  }
  // What the flight routine calls takes one of the ways above.
  std::vector<double> tentative(3 * n), d2(n);
  EXPECT_EQ(tentative_pass(pos.data(), vel.data(), n, t, ion, contact_sq, tentative.data(), d2.data()),
            expected.overlaps);
  testing::expect_same_bits(tentative.data(), expected.tentative.data(), tentative.size(), "tentative gas");
}

// The arrays are held by component (x of every particle, then y, then z).
TEST(SubStepPass, MatchesThePlainExpressionsBitForBit) {
  std::mt19937_64 gen(99);
  std::uniform_real_distribution<double> place(0.0, 2e-9);
  std::normal_distribution<double> speed(0.0, 400.0);
  testing::SpecialValueDraw special(5);
  const Vec3 ion_pos{1e-9, 1e-9, 1e-9};
  const Vec3 ion_vel{120, -30, 45};
  const double b = 7.3e11;
  for (std::int64_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 15, 16, 17, 64, 203}) {
    // Plain gas, then gas with zeros of both signs, infinities, NaN payloads,
    // subnormals and extreme magnitudes mixed into positions and velocities.
    for (double special_rate : {0.0, 0.1}) {
      // About a third of the particles overlap, then none (the measure is
      // not formed), then all.
      for (double contact_sq : {0.8e-18, 1e-30, 1e10}) {
        SCOPED_TRACE(::testing::Message()
                     << n << " particles, special rate " << special_rate << ", D^2 " << contact_sq);
        std::vector<double> pos(3 * n), vel(3 * n);
        for (std::int64_t i = 0; i < 3 * n; ++i) {
          pos[i] = special_rate > 0 && special.chance(special_rate) ? special.any(1e-9, 1.0) : place(gen);
          vel[i] = special_rate > 0 && special.chance(special_rate) ? special.any(400, 1.0) : speed(gen);
        }
        if (n >= 3) vel[n + 2] = std::nan("");  // particle 3 has no overlap measure
        for (double t : {kSubStep, 3.1e-14, 0.0, -0.0, 1e300, kInf, -kInf, std::nan("")}) {
          const Vec3 ion = advanced_ion_position(ion_pos, ion_vel, t, t * t, b);
          expect_every_width_matches(pos, vel, n, t, ion, contact_sq);
        }
      }
    }
  }
}

// One overlapping particle, in turn at every place of a gas of 203 (every
// lane of every round, and the tail), found by every way; and an ion at a
// NaN or infinite place, which overlaps nothing.
TEST(SubStepPass, FindsALoneOverlapAnywhere) {
  const std::int64_t n = 203;
  const double contact_sq = 1e-18;
  std::vector<double> pos(3 * n), vel(3 * n, 0.0);
  for (std::int64_t j = 0; j < n; ++j) {
    for (int k = 0; k < 3; ++k) pos[j + k * n] = 1e-8 * static_cast<double>(j + 1);
  }
  const Vec3 far{1, 1, 1};
  for (std::int64_t lone = 0; lone < n; ++lone) {
    SCOPED_TRACE(::testing::Message() << "particle " << lone);
    const double place = pos[lone];
    const Vec3 ion{place + 1e-10, place, place - 1e-10};
    expect_every_width_matches(pos, vel, n, kSubStep, ion, contact_sq);
  }
  for (const Vec3& ion : {far, Vec3{std::nan(""), 0, 0}, Vec3{kInf, 1e-8, 1e-8}, Vec3{1e-8, -kInf, 1e-8}}) {
    expect_every_width_matches(pos, vel, n, kSubStep, ion, contact_sq);
  }
}

// The AVX-512 way reads and writes nothing past the n particles of a row:
// the masked last round leaves the guard values around the arrays alone.
TEST(SubStepPass, WritesOnlyTheParticles) {
  for (std::int64_t n : {1, 5, 8, 11}) {
    std::vector<double> pos(3 * n, 1e-9), vel(3 * n, 300.0);
    const double guard = 12345.0;
    std::vector<double> out(3 * n + 16, guard);
    for (const Width& w : kWidths) {
      if (!vector_width_available(w.width)) continue;
      tentative_pass_by(w.width, pos.data(), vel.data(), n, kSubStep, Vec3{1, 1, 1}, 1e-18, out.data() + 8, nullptr);
      for (int g = 0; g < 8; ++g) {
        EXPECT_EQ(out[g], guard) << w.name << " n " << n;
        EXPECT_EQ(out[3 * n + 8 + g], guard) << w.name << " n " << n;
      }
    }
  }
}

}  // namespace
}  // namespace quorvant::flight_detail
