// The run summary against figures worked out from the physical definitions.

#include "cli/summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quorvant/parameters.hpp"

namespace quorvant::cli {
namespace {

constexpr double e = 1.602e-19;
constexpr double kB = 1.38e-23;
constexpr double pi = 3.14159265358979323846;
constexpr double loschmidt = 2.6867811e25;
constexpr double amu = 1.66054e-27;

struct DefaultHost : HostServices {
  void print_line(std::string_view) override {}
  void check_interrupt() override {}
};

// A run of K copies of S steps with the given per-copy results.
struct RunFixture {
  DefaultHost host;
  std::vector<double> particlevpar, collisionguest, few, m;
  ParameterRecord params;
  ResultArrays results;

  RunFixture(const std::vector<double>& vx, const std::vector<double>& collisions, std::int64_t S, double dt) {
    const std::int64_t K = static_cast<std::int64_t>(vx.size());
    particlevpar.assign(static_cast<std::size_t>(3 * K), 0.25);  // y and z columns must not matter
    for (std::int64_t k = 0; k < K; ++k) particlevpar[k] = vx[k];
    collisionguest = collisions;
    params.threadc = static_cast<double>(K);
    params.ttotal = static_cast<double>(S);
    params.Particlevpar = {particlevpar.data(), K, 3};
    params.collisionguest = {collisionguest.data(), 1, K};
    few.assign(10, 1.0);
    params.few = {few.data(), 1, 10};
    results.step_time = HostArray(host, {S, K});
    for (std::size_t i = 0; i < results.step_time.numel(); ++i) results.step_time.data()[i] = dt;
  }
};

TEST(Summary, ConstantFieldFiguresFollowThePhysicalDefinitions) {
  // One copy of an ion of 300 u in nitrogen at 300 K, at the Loschmidt
  // density, under exactly 10 Td: then N = N0, E/N = 10 Td and K0 = K.
  RunFixture run({40}, {12}, 4, 1e-10);
  const double mg = 28.0134 * amu;
  const double m_w = 300 * amu;
  run.params.mg = mg;
  run.params.m_w = m_w;
  run.params.T = 300;
  run.params.density = loschmidt * mg;
  run.params.E_0 = 10e-21 * loschmidt;
  run.params.Twave = 0;

  const PhysicalSummary s = compute_summary(run.params, run.results);

  const double N = loschmidt;
  const double K = 40 / (10e-21 * loschmidt);  // m^2/(V s)
  const double mu = 1 / (1 / m_w + 1 / mg);
  // Mason-Schamp solved for the cross section, in angstrom^2.
  const double omega = 3.0 / 16.0 * e / (N * K) * std::sqrt(2 * pi / (mu * kB * 300)) * 1e20;

  EXPECT_EQ(s.copies, 1);
  EXPECT_EQ(s.steps, 4);
  EXPECT_TRUE(s.constant_field);
  EXPECT_DOUBLE_EQ(s.mean_drift_velocity, 40);
  EXPECT_TRUE(std::isnan(s.drift_velocity_error));  // one copy: no spread to estimate
  EXPECT_NEAR(s.gas_number_density / N, 1, 1e-14);
  EXPECT_NEAR(s.reduced_field, 10, 1e-12);
  EXPECT_NEAR(s.mobility / K, 1, 1e-14);
  EXPECT_NEAR(s.reduced_mobility, K * 1e4, K * 1e4 * 1e-12);
  EXPECT_NEAR(s.reduced_mass / mu, 1, 1e-14);
  EXPECT_NEAR(s.cross_section / omega, 1, 1e-12);
  // A 300 u ion of K0 ~ 1.5 cm^2/(V s) in nitrogen has a cross section of order 100 A^2.
  EXPECT_GT(s.cross_section, 10);
  EXPECT_LT(s.cross_section, 1000);
  EXPECT_DOUBLE_EQ(s.mean_collisions, 12);
  EXPECT_NEAR(s.mean_simulated_time, 4e-10, 1e-24);
  EXPECT_NEAR(s.collisions_per_ns, 12 / 0.4, 1e-9);
}

TEST(Summary, SpreadAndRatesOverSeveralCopies) {
  // Drift velocities 1, 2, 3, 6: mean 3, sample variance (4+1+0+9)/3 = 14/3.
  RunFixture run({1, 2, 3, 6}, {10, 20, 30, 40}, 5, 2e-9);
  run.params.mg = 1e-26;
  run.params.m_w = 1e-25;
  run.params.density = 1;
  run.params.E_0 = 1e5;
  run.params.T = 300;
  const PhysicalSummary s = compute_summary(run.params, run.results);
  EXPECT_DOUBLE_EQ(s.mean_drift_velocity, 3);
  EXPECT_NEAR(s.drift_velocity_error, std::sqrt(14.0 / 3.0 / 4.0), 1e-14);
  EXPECT_DOUBLE_EQ(s.mean_collisions, 25);
  EXPECT_NEAR(s.mean_simulated_time, 1e-8, 1e-22);
  // 100 contacts in 4 copies x 10 ns.
  EXPECT_NEAR(s.collisions_per_ns, 2.5, 1e-12);
}

TEST(Summary, MixtureUsesTheNumberWeightedMeanMass) {
  struct Case {
    double mixture, ninteger, expected_mean_mass;
  };
  // 10 molecules; species 1 of 4e-26 kg, species 2 (m(1)) of 2e-26 kg.
  const Case cases[] = {
      {0, 3, 4e-26},                        // no mixture: ninteger is not read
      {1, 0, 4e-26},                        // mixture with no species-2 molecule
      {1, 3, (7 * 4e-26 + 3 * 2e-26) / 10},  // three of ten are species 2
      {1, 3.9, (7 * 4e-26 + 3 * 2e-26) / 10},  // the count is truncated
      {1, 10, 2e-26},                       // all species 2
  };
  for (const Case& c : cases) {
    RunFixture run({100}, {1}, 1, 1e-9);
    run.m = {2e-26, 9e-26};
    run.params.m = {run.m.data(), 1, 2};
    run.params.mg = 4e-26;
    run.params.m_w = 5e-25;
    run.params.density = 1.2;
    run.params.mixture = c.mixture;
    run.params.ninteger = c.ninteger;
    run.params.E_0 = 1e5;
    run.params.T = 300;
    const PhysicalSummary s = compute_summary(run.params, run.results);
    SCOPED_TRACE(testing::Message() << "mixture " << c.mixture << ", ninteger " << c.ninteger);
    EXPECT_NEAR(s.mean_gas_mass / c.expected_mean_mass, 1, 1e-14);
    EXPECT_NEAR(s.gas_number_density * c.expected_mean_mass / 1.2, 1, 1e-14);
    // The reduced mass stays that of the ion and species 1.
    EXPECT_NEAR(s.reduced_mass, 5e-25 * 4e-26 / (5e-25 + 4e-26), 1e-40);
  }
}

TEST(Summary, TravellingWaveLeavesTheFieldFiguresUndefined) {
  RunFixture run({1, 3}, {5, 7}, 2, 1e-9);
  run.params.mg = 1e-26;
  run.params.m_w = 1e-25;
  run.params.density = 1;
  run.params.E_0 = 1e5;  // not the field when the wave is on
  run.params.Twave = 1;
  const PhysicalSummary s = compute_summary(run.params, run.results);
  EXPECT_FALSE(s.constant_field);
  EXPECT_DOUBLE_EQ(s.mean_drift_velocity, 2);
  for (double figure : {s.field, s.mobility, s.reduced_field, s.reduced_mobility, s.cross_section}) {
    EXPECT_TRUE(std::isnan(figure));
  }
  const std::string text = format_summary_text(s);
  EXPECT_EQ(text.find("mobility K "), std::string::npos);
  EXPECT_NE(text.find("travelling-wave"), std::string::npos);
  EXPECT_NE(format_summary_json(s).find("\"mobility\": null"), std::string::npos);
}

TEST(Summary, NoCopiesGiveNoFiguresRatherThanGarbage) {
  RunFixture run({}, {}, 3, 1e-9);
  run.params.mg = 1e-26;
  run.params.m_w = 1e-25;
  run.params.density = 1;
  run.params.E_0 = 1e5;
  const PhysicalSummary s = compute_summary(run.params, run.results);
  EXPECT_EQ(s.copies, 0);
  EXPECT_TRUE(std::isnan(s.mean_drift_velocity));
  EXPECT_TRUE(std::isnan(s.mean_collisions));
  EXPECT_TRUE(std::isnan(s.collisions_per_ns));
  EXPECT_NE(format_summary_text(s).find("n/a +/- n/a m/s"), std::string::npos);
}

}  // namespace
}  // namespace quorvant::cli
