// The cross section from the encounters against collision models whose
// collision integral is known: a hard sphere (pi a^2 at every temperature)
// and a repulsive r^-2 potential, whose deflection is closed-form and whose
// collision integral is worked out here by quadrature; and the burn-in and
// batches on a hand-made track.

#include "analysis/encounter_estimator.hpp"

#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include "analysis/encounter_check.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace quorvant {
namespace {

constexpr double kB = 1.38e-23;
constexpr double pi = 3.14159265358979323846;
constexpr double amu = 1.66054e-27;
constexpr double temperature = 300;
constexpr double reduced_mass = (500 * 28.0 / 528) * amu;  // a 500 u ion in N2
constexpr double radius = 10e-10;                          // R, m

// One encounter: g^2 and 1 - cos chi.
struct Encounter {
  double g2;
  double one_minus_cos;
};
// The deflection of a model for impact parameter b and relative speed g.
using Deflection = std::function<double(double b, double g)>;  // returns 1 - cos chi

// Entries into the sphere from a gas at rest relative to the ion at
// temperature T: the flux weights the speeds as g^3 exp(-mu g^2 / (2 kB T)),
// so u = mu g^2 / (2 kB T) is Gamma(2)-distributed; b is uniform over pi R^2.
Encounter draw_encounter(std::mt19937_64& rng, const Deflection& model) {
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  const double u = -std::log(1 - uniform(rng)) - std::log(1 - uniform(rng));
  const double g2 = u * 2 * kB * temperature / reduced_mass;
  const double b = radius * std::sqrt(uniform(rng));
  return {g2, model(b, std::sqrt(g2))};
}

// K copies of S steps of 1 ps, `per_step` encounters ending in each step.
std::vector<CopyEncounters> simulated_copies(std::mt19937_64& rng, const Deflection& model, std::int64_t K,
                                             std::int64_t S, int per_step) {
  std::vector<CopyEncounters> copies;
  const std::vector<double> step_time(static_cast<std::size_t>(S), 1e-12);
  std::vector<double> track(static_cast<std::size_t>(3 * S));
  for (std::int64_t k = 0; k < K; ++k) {
    for (std::int64_t j = 0; j < S; ++j) {
      double g2 = 0, transfer = 0;
      for (int i = 0; i < per_step; ++i) {
        const Encounter e = draw_encounter(rng, model);
        g2 += e.g2;
        transfer += e.g2 * e.one_minus_cos;
      }
      track[3 * j] = per_step;
      track[1 + 3 * j] = g2;
      track[2 + 3 * j] = transfer;
    }
    copies.push_back(copy_encounters(track.data(), step_time.data(), S, BurnIn{}));
  }
  return copies;
}

Deflection hard_sphere(double a) {
  return [a](double b, double) { return b < a ? 1 - std::cos(pi - 2 * std::asin(b / a)) : 0.0; };
}

TEST(EncounterEstimator, AHardSphereGivesItsAreaWithinItsError) {
  struct Case {
    const char* name;
    double a;  // the sphere's radius, at most R
  };
  const Case cases[] = {{"a = 0.6 R", 0.6 * radius}, {"a = R: every entry is a collision", radius}};
  std::mt19937_64 rng(20240611);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CopyEncounters> copies = simulated_copies(rng, hard_sphere(c.a), 20, 500, 20);
    const EncounterEstimate e = estimate_encounters(copies, reduced_mass, temperature, radius);
    const double truth = pi * c.a * c.a;
    ASSERT_EQ(e.cross_section.samples, 20);
    EXPECT_LT(e.cross_section.standard_error / truth, 0.01);  // a test that can tell 3%
    EXPECT_LE(std::fabs(e.cross_section.mean - truth), 3 * e.cross_section.standard_error);
    EXPECT_LE(std::fabs(e.cross_section.mean - truth), 3 * e.cross_section.batch_error);
    // The speeds were drawn at T: the encounters' own temperature is T.
    EXPECT_LE(std::fabs(e.encounter_temperature.mean - temperature), 3 * e.encounter_temperature.standard_error);
    EXPECT_LT(e.encounter_temperature.standard_error, 0.01 * temperature);
    // 5% of the 500 steps (25 steps of 20) are cut.
    EXPECT_DOUBLE_EQ(e.encounters_per_copy, 475.0 * 20);
    EXPECT_EQ(e.radius, radius);
    EXPECT_EQ(e.temperature, temperature);
  }
}

// Many small runs: the Student-t interval covers pi a^2 in about 95% of
// them, and so does 1.96 batch-means errors. An error half as large as the
// truth would cover about 68%.
TEST(EncounterEstimator, ItsErrorsAreHonest) {
  const double a = 0.7 * radius;
  const double truth = pi * a * a;
  std::mt19937_64 rng(77);
  const int runs = 400;
  int covered_t = 0, covered_batch = 0;
  for (int r = 0; r < runs; ++r) {
    const EncounterEstimate e =
        estimate_encounters(simulated_copies(rng, hard_sphere(a), 8, 100, 3), reduced_mass, temperature, radius);
    const double miss = std::fabs(e.cross_section.mean - truth);
    covered_t += miss <= e.cross_section.ci95 ? 1 : 0;
    covered_batch += miss <= 1.96 * e.cross_section.batch_error ? 1 : 0;
  }
  // sqrt(0.95 * 0.05 / 400) = 1.1%: these bounds are about 4 of those away.
  EXPECT_GT(covered_t, 0.905 * runs);
  EXPECT_LT(covered_t, 0.99 * runs);
  EXPECT_GT(covered_batch, 0.905 * runs);
  EXPECT_LT(covered_batch, 0.99 * runs);
}

// A repulsive V = alpha / r^2 deflects by chi = pi (1 - b / sqrt(b^2 +
// 2 alpha / (mu g^2))) (the centrifugal term takes up alpha exactly); inside
// the sphere only, so Q(g) = 2 pi int_0^R (1 - cos chi) b db falls with g.
// Its collision integral by quadrature: with u = mu g^2 / (2 kB T),
// Omega = (1/2) int_0^inf Q(g(u)) u^2 exp(-u) du.
TEST(EncounterEstimator, AnInverseSquarePotentialGivesItsCollisionIntegral) {
  const double alpha = (4e-10 * 4e-10) * 2 * kB * temperature;  // deflection length 4 A at mu g^2 = 4 kB T
  const Deflection model = [alpha](double b, double g) {
    const double chi = pi * (1 - b / std::sqrt(b * b + 2 * alpha / (reduced_mass * g * g)));
    return 1 - std::cos(chi);
  };
  const auto simpson = [](const std::function<double(double)>& f, double lo, double hi, int intervals) {
    const double h = (hi - lo) / intervals;
    double sum = f(lo) + f(hi);
    for (int i = 1; i < intervals; ++i) sum += (i % 2 == 1 ? 4 : 2) * f(lo + i * h);
    return sum * h / 3;
  };
  const auto momentum_transfer = [&](double g) {
    return 2 * pi * simpson([&](double b) { return model(b, g) * b; }, 0, radius, 400);
  };
  const double quadrature = 0.5 * simpson(
                                      [&](double u) {
                                        if (u == 0) return 0.0;
                                        const double g = std::sqrt(u * 2 * kB * temperature / reduced_mass);
                                        return momentum_transfer(g) * u * u * std::exp(-u);
                                      },
                                      0, 50, 2000);
  // The model is far from a hard sphere: Q varies with g over the thermal range.
  ASSERT_LT(quadrature, 0.8 * pi * radius * radius);
  ASSERT_GT(momentum_transfer(std::sqrt(kB * temperature / reduced_mass)),
            2 * momentum_transfer(std::sqrt(16 * kB * temperature / reduced_mass)));

  std::mt19937_64 rng(5);
  const EncounterEstimate e =
      estimate_encounters(simulated_copies(rng, model, 20, 1000, 20), reduced_mass, temperature, radius);
  EXPECT_LT(e.cross_section.standard_error / quadrature, 0.005);
  EXPECT_LE(std::fabs(e.cross_section.mean - quadrature), 3 * e.cross_section.standard_error)
      << e.cross_section.mean << " against " << quadrature;
}

// 23 steps: three of 2 ps, then 1 ps each. A fixed burn-in of 5 ps ends in
// step 3, so steps 1..3 (whose encounters would swamp the rest) are cut, as
// the drift velocity cuts them; the 20 steps left make 10 batches of 2,
// batch b with 1 - cos chi = b + 1 for its every encounter.
TEST(EncounterEstimator, TheBurnInAndTheBatchesAreThoseOfTheDrift) {
  const std::int64_t S = 23;
  std::vector<double> step_time(S, 1e-12), track(3 * S), x(3 * S, 0.0);
  double kept_count = 0, kept_transfer = 0, position = 0;
  for (std::int64_t j = 1; j <= S; ++j) {
    const bool cut = j <= 3;
    if (cut) step_time[j - 1] = 2e-12;
    const double count = cut ? 7 : 1 + j % 3;
    const double g2_each = cut ? 1000 : 4;
    const double ratio = cut ? 1000 : static_cast<double>((j - 4) / 2 + 1);
    track[3 * (j - 1)] = count;
    track[1 + 3 * (j - 1)] = count * g2_each;
    track[2 + 3 * (j - 1)] = count * g2_each * ratio;
    if (!cut) {
      kept_count += count;
      kept_transfer += count * g2_each * ratio;
    }
    // The ion moves at 100 m/s in the cut steps, 10 m/s after.
    position += (cut ? 100 : 10) * step_time[j - 1];
    x[3 * (j - 1)] = position;
  }
  BurnIn burn_in;
  burn_in.time = 5e-12;
  const CopyEncounters c = copy_encounters(track.data(), step_time.data(), S, burn_in);
  EXPECT_EQ(c.encounters, kept_count);
  EXPECT_DOUBLE_EQ(c.mean_g2, 4);
  EXPECT_DOUBLE_EQ(c.mean_transfer, kept_transfer / kept_count);
  EXPECT_DOUBLE_EQ(c.g2_batch_variance, 0);
  // The batch ratios 4 (b + 1), b = 0..9: sample variance 16 * 55/6, over 10.
  EXPECT_NEAR(c.transfer_batch_variance, 16 * (55.0 / 6) / 10, 1e-12);
  const CopyDrift d = copy_drift(x.data(), step_time.data(), S, burn_in);
  EXPECT_DOUBLE_EQ(d.burn_in_time, 6e-12);
  EXPECT_NEAR(d.velocity, 10, 1e-9);

  // The default share, 5% of 26 ps, ends in step 1: only it is cut, and 22
  // steps are left for the batches.
  const CopyEncounters by_share = copy_encounters(track.data(), step_time.data(), S, BurnIn{});
  EXPECT_EQ(by_share.encounters, kept_count + 14);
  EXPECT_TRUE(std::isfinite(by_share.transfer_batch_variance));

  // A batch without encounters leaves the copy's mean but no batch variance.
  std::vector<double> gap = track;
  for (std::int64_t j = 4; j <= 5; ++j) gap[3 * (j - 1)] = gap[1 + 3 * (j - 1)] = gap[2 + 3 * (j - 1)] = 0;
  const CopyEncounters with_gap = copy_encounters(gap.data(), step_time.data(), S, burn_in);
  EXPECT_TRUE(std::isfinite(with_gap.mean_transfer));
  EXPECT_TRUE(std::isnan(with_gap.transfer_batch_variance));
  EXPECT_TRUE(std::isnan(with_gap.g2_batch_variance));

  // Fewer steps left than batches: no batch variance.
  burn_in.time = 18e-12;  // ends at step 15: 8 steps left
  const CopyEncounters short_copy = copy_encounters(track.data(), step_time.data(), S, burn_in);
  EXPECT_GT(short_copy.encounters, 0);
  EXPECT_TRUE(std::isnan(short_copy.transfer_batch_variance));

  // A burn-in past the copy's end leaves no encounter: the copy is left out,
  // but counts in the encounters per copy.
  burn_in.time = 1e-9;
  const CopyEncounters none = copy_encounters(track.data(), step_time.data(), S, burn_in);
  EXPECT_EQ(none.encounters, 0);
  EXPECT_TRUE(std::isnan(none.mean_transfer));
  const EncounterEstimate e = estimate_encounters({c, c, none}, reduced_mass, temperature, radius);
  EXPECT_EQ(e.cross_section.samples, 2);
  EXPECT_DOUBLE_EQ(e.encounters_per_copy, 2 * kept_count / 3);
  EXPECT_DOUBLE_EQ(e.cross_section.mean,
                   (reduced_mass / (4 * kB * temperature)) * (pi * radius * radius) * (kept_transfer / kept_count));
  EXPECT_EQ(e.cross_section.standard_error, 0);
  EXPECT_DOUBLE_EQ(e.encounter_temperature.mean, reduced_mass * 4 / (4 * kB));
  EXPECT_EQ(mean_momentum_transfer({c, none}).samples, 1);
}

// The check of the drift's cross section against the encounters': the
// ratio's error combines the two relative errors; a ratio more than 3 of
// them from 1 is reported with the likely causes and the figures behind them.
TEST(EncounterEstimator, TheCheckAgainstTheDriftWarnsBeyondThreeCombinedErrors) {
  const CrossSectionRatio r = cross_section_ratio(110, 0.03, 100, 0.04);
  EXPECT_DOUBLE_EQ(r.ratio, 1.1);
  EXPECT_DOUBLE_EQ(r.error, 1.1 * 0.05);
  struct Case {
    const char* name;
    CrossSectionRatio ratio;
    bool warned;
  };
  const Case cases[] = {
      {"within 3 errors", {1.029, 0.01}, false},
      {"below, within", {0.971, 0.01}, false},
      {"beyond 3 errors", {1.031, 0.01}, true},
      {"below, beyond", {0.969, 0.01}, true},
      {"no drift figure (travelling wave)", {std::nan(""), std::nan("")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string w = cross_section_check_warning(CrossSectionCheck{c.ratio, 0.12, 9.5e-10, 3456});
    EXPECT_EQ(!w.empty(), c.warned) << w;
    if (!c.warned) continue;
    for (const char* cause : {"field heating (T_eff is 12% above T", "too small an interaction sphere (R = 9.5 A",
                              "practdist", "too few encounters (3456 per copy)"}) {
      EXPECT_THAT(w, ::testing::HasSubstr(cause));
    }
  }
}

}  // namespace
}  // namespace quorvant
