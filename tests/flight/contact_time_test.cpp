// Contact times from the contact quartic, and the polynomial roots behind them.

#include "flight/contact_time.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "support/gas_arrays.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

// Checks the polynomial root finder against known roots, then the earliest contact time of an ion
// with gas particles against independently computed answers. The root tests cover the reduced
// polynomials that contact problems lead to, such as a quartic whose two highest terms vanish
// without a field. The contact tests fill a small scene, whose run rebuilds flat arrays, calls the
// solver and hands back time, partner and poll count. References come from bisection when the
// field acts and from the quadratic formula when it does not.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The list length is also the expected root count. Nonzero roots must be listed in ascending
// order, because the test sorts the computed ones before comparing by index.
struct RootsCase {
  const char* name;
  std::vector<double> p;
  std::vector<double> zero_roots_then_real;  // expected real roots (imaginary part 0), zero roots first
};

TEST(PolynomialRoots, KnownRealRoots) {
  // Coefficients run from the highest power down. In the fifth case 1e300 / 1e-300 overflows to
  // infinity, so the quadratic term is dropped and 1e300 t - 1e300 leaves the single root 1.
  const RootsCase cases[] = {
      {"quartic 1..4", {1, -10, 35, -50, 24}, {1, 2, 3, 4}},
      {"leading zeros dropped", {0, 0, 2, -6, 4}, {1, 2}},
      {"trailing zeros are zero roots", {1, -3, 2, 0, 0}, {0, 0, 1, 2}},
      {"linear is the matrix element", {0, 0, 0, 2, -3}, {1.5}},
      {"infinite ratio drops the leading coefficient", {0, 0, 1e-300, 1e300, -1e300}, {1}},
      {"constant has no root", {0, 0, 0, 0, 5}, {}},
      {"all zero has no root", {0, 0, 0, 0, 0}, {}},
  };
  for (const RootsCase& c : cases) {
    double re[4], im[4];
    const int n = polynomial_roots(c.p.data(), static_cast<int>(c.p.size()), re, im);
    // Must stop the test on a mismatch: the loops below index both the output arrays and the
    // expected list by this count.
    ASSERT_EQ(n, static_cast<int>(c.zero_roots_then_real.size())) << c.name;
    // Zero roots come first and exactly; the eigenvalues follow in any order.
    std::size_t zeros = 0;
    while (zeros < c.zero_roots_then_real.size() && c.zero_roots_then_real[zeros] == 0) {
      EXPECT_EQ(re[zeros], 0.0) << c.name;
      EXPECT_EQ(im[zeros], 0.0) << c.name;
      ++zeros;
    }
    std::vector<double> found(re + zeros, re + n);
    std::sort(found.begin(), found.end());
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_NEAR(found[k], c.zero_roots_then_real[zeros + k], 1e-12) << c.name;
      EXPECT_NEAR(im[zeros + k], 0.0, 1e-12) << c.name;
    }
  }
  // The linear root is the companion element itself.
  double re[4], im[4];
  // 2t - 3 gives 3/2, which is exact in binary, so equality can be demanded instead of a
  // tolerance.
  const double linear[] = {0, 0, 0, 2, -3};
  ASSERT_EQ(polynomial_roots(linear, 5, re, im), 1);
  EXPECT_EQ(re[0], 1.5);
  EXPECT_EQ(im[0], 0.0);
}

TEST(PolynomialRoots, ComplexPairAndNaN) {
  double re[4], im[4];
  const double pair[] = {0, 0, 1, 0, 4};  // t^2 + 4
  ASSERT_EQ(polynomial_roots(pair, 5, re, im), 2);
  EXPECT_NEAR(std::fabs(im[0]), 2.0, 1e-14);
  EXPECT_EQ(im[0], -im[1]);
  EXPECT_NEAR(re[0], 0.0, 1e-14);

  // A NaN coefficient does not lower the degree: two roots are still reported, both with NaN real
  // parts.
  const double with_nan[] = {0, 0, 1, kNaN, 1};
  ASSERT_EQ(polynomial_roots(with_nan, 5, re, im), 2);
  EXPECT_TRUE(std::isnan(re[0]) && std::isnan(re[1]));
}

// Smallest t in (0, 9e-14] where |S + Q t + b t^2 e_x|^2 - D^2 changes sign,
// by bisection on a fine grid; NaN when there is none.
double first_crossing(Vec3 S, Vec3 Q, double b, double D) {
  auto f = [&](double t) {
    const double x = S[0] + Q[0] * t + b * t * t, y = S[1] + Q[1] * t, z = S[2] + Q[2] * t;
    return x * x + y * y + z * z - D * D;
  };
  // The grid step is 9e-14 / 9000 = 1e-17 s. Two crossings within one step would cancel and go
  // unnoticed.
  const int steps = 9000;
  double lo = 0;
  for (int k = 1; k <= steps; ++k) {
    const double hi = 9e-14 * k / steps;
    // Comparing signs in both directions also catches a pair that starts overlapped and separates.
    if ((f(lo) < 0) != (f(hi) < 0)) {
      double a = lo, c = hi;
      for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (a + c);
        if ((f(a) < 0) != (f(mid) < 0))
          c = mid;
        else
          a = mid;
      }
      return 0.5 * (a + c);
    }
    lo = hi;
  }
  return kNaN;
}

// d2 is the overlap measure handed to the solver, negative for a candidate. It is set by hand to
// fix the processing order and need not match pos: 2.9e-10 m from the ion would give about
// -5.9e-21, yet a test below uses -1e-21.
struct Particle {
  Vec3 pos, vel;
  double d2;
};

struct Scene {
  Vec3 ion_pos{0, 0, 0}, ion_vel{0, 0, 0};
  double D = 3e-10;
  double b = 0;
  std::vector<Particle> particles;

  double run(double& partner, int& polls) {
    // The solver overwrites d2, so each run rebuilds the arrays from particles; the member copy
    // stays readable afterwards for the tests.
    gas_pos.clear();
    gas_vel.clear();
    d2.clear();
    double count = 0;
    for (const Particle& p : particles) {
      testing::append_particle(gas_pos, p.pos);
      testing::append_particle(gas_vel, p.vel);
      d2.push_back(p.d2);
      // The solver expects the number of negative entries, so it is counted here from the same
      // values.
      if (p.d2 < 0) ++count;
    }
    testing::RecordingHost host;
    const double t = earliest_contact_time(ion_pos, ion_vel, gas_pos, gas_vel, D * D, d2.data(),
                                           static_cast<std::int64_t>(particles.size()), b, count, partner, host);
    polls = static_cast<int>(host.polls());
    return t;
  }
  std::vector<double> gas_pos, gas_vel, d2;
};

Vec3 minus(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

TEST(EarliestContactTime, ContactTimeOfTheQuarticWithTheField) {
  Scene s;
  s.ion_vel = {-100, 0, 0};
  s.b = 2e16;
  // Relative to the ion the first particle moves at 400 m/s along x. At 2e-14 s that term and b
  // t^2 both amount to 8e-12 m, so the field cannot be neglected. The second particle has a
  // positive d2 and is no candidate.
  s.particles = {{{-(s.D + 1e-11), 2e-11, 0}, {300, 50, 20}, -1e-21}, {{1e-8, 0, 0}, {0, 0, 0}, 1e-16}};
  double partner = 0;
  int polls = 0;
  const double t = s.run(partner, polls);
  const double expected =
      first_crossing(minus(s.particles[0].pos, s.ion_pos), minus(s.particles[0].vel, s.ion_vel), s.b, s.D);
  ASSERT_FALSE(std::isnan(expected));
  const double without_field =
      first_crossing(minus(s.particles[0].pos, s.ion_pos), minus(s.particles[0].vel, s.ion_vel), 0, s.D);
  ASSERT_GT(std::fabs(without_field - expected), 0.1 * expected) << "the field term must matter here";
  EXPECT_NEAR(t, expected, 1e-9 * expected);
  EXPECT_LT(t, 9e-14);
  EXPECT_EQ(partner, 1.0);
  // A processed candidate's entry is replaced by a positive value, so it no longer counts as an
  // overlap; the entry that was never a candidate keeps its value.
  EXPECT_EQ(s.d2[0], 5e-14);
  EXPECT_EQ(s.d2[1], 1e-16);
  EXPECT_EQ(polls, 1);
}

TEST(EarliestContactTime, WithoutFieldTheQuadraticDecides) {
  struct Case {
    const char* name;
    Vec3 pos, vel;
  };
  const Case cases[] = {
      {"approaching from outside", {3.2e-10, 0, 0}, {-2000, 0, 0}},
      {"overlapping and leaving", {0, 2.9e-10, 0}, {0, 500, 300}},
  };
  for (const Case& c : cases) {
    Scene s;
    s.ion_vel = {10, -5, 0};
    s.particles = {{c.pos, c.vel, -1e-22}};
    double partner = 0;
    int polls = 0;
    const double t = s.run(partner, polls);
    const Vec3 S = minus(c.pos, s.ion_pos), Q = minus(c.vel, s.ion_vel);
    const double qq = Q[0] * Q[0] + Q[1] * Q[1] + Q[2] * Q[2];
    const double sq = S[0] * Q[0] + S[1] * Q[1] + S[2] * Q[2];
    const double ss = S[0] * S[0] + S[1] * S[1] + S[2] * S[2] - s.D * s.D;
    const double root = std::sqrt(sq * sq - qq * ss);
    const double small = (-sq - root) / qq, large = (-sq + root) / qq;
    // From outside, both roots are positive and the smaller is the touch. From an overlap, ss is
    // negative, the roots have opposite signs, and the positive one is the moment of separation.
    const double expected = small > 0 ? small : large;
    EXPECT_NEAR(t, expected, 1e-9 * expected) << c.name;
    EXPECT_EQ(partner, 1.0) << c.name;
  }
}

TEST(EarliestContactTime, NoRootKeepsTheBoundAndTheNearestAsPartner) {
  Scene s;
  // With neither relative velocity nor field, only the constant term of the polynomial remains, so
  // there is no root to take.
  s.particles = {{{2.9e-10, 0, 0}, {0, 0, 0}, -1e-21},  // at rest relative to the ion
                 {{0, 2.8e-10, 0}, {0, 0, 0}, -3e-21},  // nearest
                 {{0, 0, 1e-9}, {0, 0, 0}, 1e-18}};
  double partner = 0;
  int polls = 0;
  EXPECT_EQ(s.run(partner, polls), 9e-14);
  EXPECT_EQ(partner, 2.0);
  EXPECT_EQ(s.d2[0], 5e-14);
  EXPECT_EQ(s.d2[1], 5e-14);
  EXPECT_EQ(s.d2[2], 1e-18);
  // One poll for each of the two overlapping candidates; the third particle is never processed.
  EXPECT_EQ(polls, 2);
}

TEST(EarliestContactTime, EqualContactTimesGoToTheLaterProcessed) {
  // Two mirror-image approaches give identical coefficients.
  const Vec3 pos_a{3.1e-10, 0, 0}, vel_a{-3000, 0, 0};
  const Vec3 pos_b{0, 3.1e-10, 0}, vel_b{0, -3000, 0};
  struct Case {
    double d2_a, d2_b, partner;
  };
  // The most negative d2 is processed first, so swapping the two values swaps the order and, with
  // equal times, the winner.
  const Case cases[] = {{-2e-21, -1e-21, 2.0}, {-1e-21, -2e-21, 1.0}};
  for (const Case& c : cases) {
    Scene s;
    s.particles = {{pos_a, vel_a, c.d2_a}, {pos_b, vel_b, c.d2_b}};
    double partner = 0;
    int polls = 0;
    const double t = s.run(partner, polls);
    EXPECT_LT(t, 9e-14);
    EXPECT_EQ(partner, c.partner);
  }
}

TEST(EarliestContactTime, ContactsBeyondTheSubStepAreNotTaken) {
  Scene s;
  // Nearest: would touch only after 2e-13 s. Second: touches at about 5e-14 s.
  s.particles = {{{3.2e-10, 0, 0}, {-100, 0, 0}, -2e-21}, {{0, 3.15e-10, 0}, {0, -300, 0}, -1e-21}};
  double partner = 0;
  int polls = 0;
  const double t = s.run(partner, polls);
  // The gap is 3.15e-10 - 3e-10 = 1.5e-11 m, closed at 300 m/s in 5e-14 s. The nearest particle
  // needs 2e-11 / 100 = 2e-13 s, beyond the 9e-14 s limit.
  EXPECT_NEAR(t, 1.5e-11 / 300, 1e-9 * t);
  EXPECT_EQ(partner, 2.0);

  s.particles.pop_back();
  // Cleared so that the partner seen below can only come from the second run.
  partner = 0;
  EXPECT_EQ(s.run(partner, polls), 9e-14);
  EXPECT_EQ(partner, 1.0);  // set in the first iteration all the same
}

}  // namespace
}  // namespace quorvant
