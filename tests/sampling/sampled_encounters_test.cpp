// The cross section from encounters sampled on the interaction sphere:
// the stratified estimate on hand-made deflections, a central potential
// whose collision integral is known by quadrature, the energy of every
// encounter, independence of the thread count, and refused studies.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "collision/two_site_nitrogen.hpp"
#include "numerics/constants.hpp"
#include "numerics/random.hpp"
#include "quorvant/parameters.hpp"
#include "sampling/encounter_draws.hpp"
#include "sampling/encounter_flight.hpp"
#include "sampling/encounter_sampler.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

constexpr double kSigma = 3e-10;    // the repulsive wall's U = kB T distance, m
constexpr double kRadius = 10e-10;  // the interaction sphere, m
constexpr double kT = 300;

ArrayView view(const std::vector<double>& v, std::int64_t rows, std::int64_t cols) {
  return ArrayView{v.data(), rows, cols};
}

// A study of the trajectory method held in this record's own storage: atoms
// at the given body-frame positions (A), each a centre of U = B / (12 r^12)
// with U(kSigma) = kB T, and an optional charge for the dipole term.
struct SampledStudy {
  std::vector<double> atoms;  // nat x 5
  std::vector<double> inverse_inertia{1e45, 0, 0, 0, 1e45, 0, 0, 0, 1e45};
  std::vector<double> A{0.0}, B, charges{0.0};
  ParameterRecord params;

  explicit SampledStudy(const std::vector<Vec3>& positions, double kappa = 0, double charge = 0) {
    const std::size_t nat = positions.size();
    atoms.assign(5 * nat, 0.0);
    for (std::size_t j = 0; j < nat; ++j)
      for (std::size_t c = 0; c < 3; ++c) atoms[j + c * nat] = positions[j][c];
    const double s12 = std::pow(kSigma, 12);
    B = {12 * kBoltzmann * kT * s12};
    charges = {charge};
    params.caller = 1;
    params.EHSS = 0;
    params.mixture = 0;
    params.T = kT;
    params.mg = 6.646e-27;
    params.m_w = 1e-25;
    params.timestep2 = 1e-15;
    params.t_finalb = 2e-11;
    params.practdist = kRadius / kAngstrom;
    params.enldom = 1;
    params.enhance = 1;
    params.Force_const = kappa;
    params.DATA_atomsr = view(atoms, static_cast<std::int64_t>(nat), 5);
    params.I_minvc = view(inverse_inertia, 3, 3);
    params.firstfactor = view(A, 1, 1);
    params.secondfactor = view(B, 1, 1);
    params.charge_value = view(charges, 1, 1);
  }
};

// --- The collision integral of one centre of U = B / (12 r^12) by quadrature.

double reduced_potential(double r, double energy) {
  const double ratio = kSigma / r;
  const double r6 = (ratio * ratio * ratio) * (ratio * ratio * ratio);
  return (kBoltzmann * kT) * (r6 * r6) / energy;  // U / E
}

// The deflection chi(b, E): pi - 2 b int_r0^inf dr / (r^2 sqrt(1 - b^2/r^2 - U/E)),
// with u = r0 / r = 1 - w^2 (midpoint rule in w).
double deflection(double b, double energy) {
  auto F = [&](double r) { return 1 - (b * b) / (r * r) - reduced_potential(r, energy); };
  double lo = 1e-12, hi = 1e-8;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (F(mid) > 0 ? hi : lo) = mid;
  }
  const double r0 = hi;
  const int n = 600;
  double integral = 0;
  for (int i = 0; i < n; ++i) {
    const double w = (i + 0.5) / n;
    const double u = 1 - w * w;
    integral += (2 * w) / std::sqrt(F(r0 / u)) / n;
  }
  return kPi - 2 * (b / r0) * integral;
}

double reference_cross_section() {
  const int nx = 160, nb = 240;
  const double x_max = 32, b_max = 2.2 * kSigma;  // beyond it the deflection is below 1e-6
  double omega = 0;
  for (int i = 0; i < nx; ++i) {
    const double x = (i + 0.5) * x_max / nx;
    const double energy = x * kBoltzmann * kT;
    double q = 0;
    for (int j = 0; j < nb; ++j) {
      const double b = (j + 0.5) * b_max / nb;
      q += 2 * kPi * (1 - std::cos(deflection(b, energy))) * b * (b_max / nb);
    }
    omega += 0.5 * (x * x) * std::exp(-x) * q * (x_max / nx);
  }
  return omega;
}

TEST(SampledEncounters, StratifiedEstimateOfHandMadeHardSphereDeflections) {
  // A hard sphere of radius a inside the sphere of radius R deflects by
  // 1 - cos chi = 2 (1 - b^2 / a^2) for b < a and not at all beyond: the
  // estimate must be pi a^2, and its standard error must describe its spread.
  const double a = 0.37 * kRadius;
  seed_stream(11);
  std::vector<double> estimates;
  double reported = 0;
  for (int repeat = 0; repeat < 60; ++repeat) {
    SampledCrossSection r;
    r.radius = kRadius;
    std::vector<std::vector<double>> values(kStrata);
    for (int s = 0; s < kStrata; ++s) {
      r.strata.push_back(StratumTally{stratum_of(s, kRadius)});
      const Stratum& st = r.strata.back().stratum;
      for (int i = 0; i < 200; ++i) {
        const double b2 = st.b_lo * st.b_lo + draw_uniform() * (st.b_hi * st.b_hi - st.b_lo * st.b_lo);
        values[s].push_back(b2 < a * a ? 2 * (1 - b2 / (a * a)) : 0.0);
      }
    }
    combine_strata(r, values);
    estimates.push_back(r.cross_section);
    reported += r.standard_error / 60;
  }
  double mean = 0, spread = 0;
  for (double e : estimates) mean += e / estimates.size();
  for (double e : estimates) spread += (e - mean) * (e - mean) / (estimates.size() - 1);
  spread = std::sqrt(spread);
  EXPECT_NEAR(mean, kPi * a * a, 4 * spread / std::sqrt(60.0));
  EXPECT_NEAR(reported / spread, 1.0, 0.3);
}

TEST(SampledEncounters, CentralRepulsionMatchesItsCollisionIntegral) {
  const double reference = reference_cross_section();
  SampledStudy study({Vec3{0, 0, 0}});
  testing::RecordingHost host;
  for (const EncounterSteps steps : {EncounterSteps::fixed, EncounterSteps::adaptive}) {
    SamplingOptions options;
    options.precision = 0.005;
    options.ion_rotates = false;
    options.steps = steps;
    const SampledCrossSection r = sample_cross_section(study.params, options, host);
    SCOPED_TRACE(steps == EncounterSteps::fixed ? "fixed steps" : "adaptive steps");
    EXPECT_EQ(r.end, SamplingEnd::reached_precision);
    EXPECT_LE(r.relative_error, 0.005);
    EXPECT_EQ(r.budget_spent, 0);
    EXPECT_NEAR(r.cross_section / reference, 1.0, 3 * r.relative_error + 0.002) << reference;
  }
}

TEST(SampledEncounters, EveryEncounterKeepsItsEnergyAndOnlyARotatingIonChangesTheSpeed) {
  // Three atoms off the centre, charged, with the dipole term: the torque
  // turns the ion and trades energy between its rotation and the relative
  // motion; the sum is kept.
  SampledStudy study({Vec3{1.2, 0, 0}, Vec3{-0.6, 1.0, 0}, Vec3{-0.6, -1.0, 0.3}}, 2e-40, 1.0 / 3);
  study.inverse_inertia = {1 / 3e-46, 0, 0, 0, 1 / 4e-46, 0, 0, 0, 1 / 6e-46};
  study.params.I_minvc = view(study.inverse_inertia, 3, 3);
  for (const bool rotates : {true, false})
    for (const EncounterSteps steps : {EncounterSteps::fixed, EncounterSteps::adaptive}) {
      SCOPED_TRACE(std::string(rotates ? "rotating" : "fixed") + " ion, " +
                   (steps == EncounterSteps::fixed ? "fixed" : "adaptive") + " steps");
      const SampledIon ion = sampled_ion_from(study.params, RotationScheme::conserving, rotates, steps);
      EncounterScratch scratch;
      seed_stream(5);
      double largest_speed_change = 0;
      int deflected = 0;
      for (int i = 0; i < 200; ++i) {
        const Stratum st = stratum_of(i % (2 * kSpeedSlices), ion.radius);  // the inner two rings
        const EncounterOutcome out = fly_encounter(ion, draw_start(st, ion), scratch);
        ASSERT_EQ(out.end, EncounterEnd::left_sphere);
        EXPECT_NEAR(out.energy_out / out.energy_in, 1.0, 2e-3);
        largest_speed_change = std::max(largest_speed_change, std::fabs(out.speed_ratio - 1));
        if (out.one_minus_cos > 0.1) ++deflected;
      }
      EXPECT_GT(deflected, 20);
      if (rotates)
        EXPECT_GT(largest_speed_change, 1e-2);
      else
        EXPECT_LT(largest_speed_change, 2e-3);
    }
}

TEST(SampledEncounters, TwoSiteNitrogenEncountersKeepTheirEnergy) {
  // Nitrogen's mass, site coefficients of the size of C-N ones and the
  // quadrupole against charged atoms: energy flows between the relative
  // motion, the ion's rotation and the molecule's, and the sum (with the
  // potential) is kept.
  SampledStudy study({Vec3{1.2, 0, 0}, Vec3{-0.6, 1.0, 0}, Vec3{-0.6, -1.0, 0.3}}, 0, 1.0 / 3);
  study.inverse_inertia = {1 / 3e-46, 0, 0, 0, 1 / 4e-46, 0, 0, 0, 1 / 6e-46};
  study.params.I_minvc = view(study.inverse_inertia, 3, 3);
  study.params.mg = 2 * kNitrogenAtomMass * kAtomicMassUnit;
  study.A = {2.4e-78};
  study.B = {1.5e-135};
  for (const EncounterSteps steps : {EncounterSteps::fixed, EncounterSteps::adaptive}) {
    SCOPED_TRACE(steps == EncounterSteps::fixed ? "fixed steps" : "adaptive steps");
    const SampledIon ion =
        sampled_ion_from(study.params, RotationScheme::conserving, true, steps, GasModel::two_site_nitrogen);
    EncounterScratch scratch;
    seed_stream(8);
    double largest_speed_change = 0;
    int trapped = 0;  // the rotations can take enough energy to hold the pair for the whole budget
    for (int i = 0; i < 100; ++i) {
      const EncounterOutcome out = fly_encounter(ion, draw_start(stratum_of(i % 8, ion.radius), ion), scratch);
      if (out.end == EncounterEnd::budget_spent) {
        ++trapped;
        continue;
      }
      // A wrong force or torque loses several per cent; the long-lived
      // encounters of the adaptive steps keep the energy to 0.2-0.3%.
      EXPECT_NEAR(out.energy_out / out.energy_in, 1.0, 3e-3) << i;
      largest_speed_change = std::max(largest_speed_change, std::fabs(out.speed_ratio - 1));
    }
    EXPECT_LT(trapped, 10);
    EXPECT_GT(largest_speed_change, 1e-2);  // the rotations take and give energy
  }
  // A study in another gas is refused for the two-site model.
  study.params.mg = 6.646e-27;
  EXPECT_THROW(sampled_ion_from(study.params, RotationScheme::conserving, true, EncounterSteps::adaptive,
                                GasModel::two_site_nitrogen),
               std::invalid_argument);
}

TEST(SampledEncounters, ResultDoesNotDependOnTheThreadCount) {
  SampledStudy study({Vec3{1.2, 0, 0}, Vec3{-0.6, 1.0, 0}, Vec3{-0.6, -1.0, 0.3}}, 2e-40, 1.0 / 3);
  study.inverse_inertia = {1 / 3e-46, 0, 0, 0, 1 / 4e-46, 0, 0, 0, 1 / 6e-46};
  study.params.I_minvc = view(study.inverse_inertia, 3, 3);
  testing::RecordingHost host;
  std::vector<SampledCrossSection> results;
  for (const int threads : {1, 3}) {
    SamplingOptions options;
    options.precision = 0.01;
    options.threads = threads;
    options.seed = 42;
    results.push_back(sample_cross_section(study.params, options, host));
  }
  EXPECT_GT(results[0].rounds, 1);
  EXPECT_EQ(results[0].trajectories, results[1].trajectories);
  EXPECT_EQ(results[0].cross_section, results[1].cross_section);
  EXPECT_EQ(results[0].standard_error, results[1].standard_error);
  SamplingOptions other;
  other.precision = 0.01;
  other.seed = 43;
  EXPECT_NE(sample_cross_section(study.params, other, host).cross_section, results[0].cross_section);
}

TEST(SampledEncounters, StopsAtTheTrajectoryLimitWithTheEstimateSoFar) {
  SampledStudy study({Vec3{0, 0, 0}});
  testing::RecordingHost host;
  SamplingOptions options;
  options.precision = 1e-4;
  options.ion_rotates = false;
  options.max_trajectories = kStrata * kPilotPerStratum + 200;
  const SampledCrossSection r = sample_cross_section(study.params, options, host);
  EXPECT_EQ(r.end, SamplingEnd::reached_limit);
  EXPECT_GT(r.trajectories, kStrata * kPilotPerStratum);
  EXPECT_LE(r.trajectories, options.max_trajectories);
  EXPECT_GT(r.relative_error, options.precision);
  EXPECT_TRUE(std::isfinite(r.cross_section) && r.cross_section > 0);
}

TEST(SampledEncounters, StudiesItCannotTakeAreRefusedNamingTheInput) {
  struct Case {
    const char* what;
    void (*spoil)(ParameterRecord&);
    const char* names;
  };
  const Case cases[] = {
      {"ion as one sphere", [](ParameterRecord& p) { p.caller = 0; }, "'caller'"},
      {"hard-sphere model", [](ParameterRecord& p) { p.EHSS = 1; }, "'EHSS'"},
      {"gas mixture", [](ParameterRecord& p) { p.mixture = 1; }, "'mixture'"},
      {"temperature", [](ParameterRecord& p) { p.T = 0; }, "'T'"},
      {"step", [](ParameterRecord& p) { p.timestep2 = std::nan(""); }, "'timestep2'"},
      {"sphere", [](ParameterRecord& p) { p.practdist = -1; }, "'practdist'"},
  };
  testing::RecordingHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampledStudy study({Vec3{0, 0, 0}});
    c.spoil(study.params);
    try {
      sample_cross_section(study.params, SamplingOptions{}, host);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos) << error.what();
    }
  }
  SampledStudy study({Vec3{0, 0, 0}});
  SamplingOptions options;
  options.precision = 1.5;
  EXPECT_THROW(sample_cross_section(study.params, options, host), std::invalid_argument);
}

TEST(SampledEncounters, Gamma3QuantileInvertsItsDistribution) {
  for (const double u : {1e-12, 1e-6, 0.01, 0.25, 0.5, 0.75, 0.99, 1 - 1e-9}) {
    const double x = gamma3_quantile(u);
    const double tail = std::exp(-x) * (1 + x + x * x / 2);
    EXPECT_NEAR(1 - tail, u, 1e-13 + 1e-12 * u) << u;
  }
}

}  // namespace
}  // namespace quorvant
