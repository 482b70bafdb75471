// The run summary against figures worked out by hand from the physical
// definitions and the statistical methods of docs/summary.md.

#include "analysis/summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "numerics/numerics.hpp"
#include "quorvant/parameters.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

constexpr double e = 1.602e-19;
constexpr double kB = 1.38e-23;
constexpr double pi = 3.14159265358979323846;
constexpr double loschmidt = 101325 / (1.380649e-23 * 273.15);  // p / (kB T) at 0 degC and 1 atm, kB of the SI
constexpr double amu = 1.66054e-27;

// A run of K copies of S steps of dt each; copy k moves along the field at
// velocity[k][j] during step j + 1. Particlevpar holds `module_vx` (the
// module's own figure, which the summary's drift velocity does not use).
struct RunFixture {
  testing::RecordingHost host;
  std::vector<double> particlevpar, collisionguest, few, m, atoms;
  ParameterRecord params;
  ResultArrays results;

  RunFixture(const std::vector<std::vector<double>>& velocity, const std::vector<double>& collisions, double dt,
             double module_vx = -1) {
    const std::int64_t K = static_cast<std::int64_t>(velocity.size());
    const std::int64_t S = K > 0 ? static_cast<std::int64_t>(velocity[0].size()) : 3;
    particlevpar.assign(static_cast<std::size_t>(3 * K), 0.25);
    for (std::int64_t k = 0; k < K; ++k) particlevpar[k] = module_vx;
    collisionguest = collisions;
    params.threadc = static_cast<double>(K);
    params.ttotal = static_cast<double>(S);
    params.Particlevpar = {particlevpar.data(), K, 3};
    params.collisionguest = {collisionguest.data(), 1, K};
    few.assign(10, 1.0);
    params.few = {few.data(), 1, 10};
    set_atom_charges({1.0});
    results.step_time = HostArray(host, {S, K});
    results.pos_track = HostArray(host, {3, S, K});
    for (std::int64_t k = 0; k < K; ++k) {
      double x = 0;
      for (std::int64_t j = 0; j < S; ++j) {
        x += velocity[k][j] * dt;
        results.step_time.data()[j + S * k] = dt;
        double* p = results.pos_track.data() + 3 * (j + S * k);
        p[0] = x;
        p[1] = -7 * x;  // y and z must not matter
        p[2] = 3;
      }
    }
  }
  // One row per atom: x y z radius charge.
  void set_atom_charges(const std::vector<double>& charges) {
    const std::int64_t n = static_cast<std::int64_t>(charges.size());
    atoms.assign(static_cast<std::size_t>(5 * n), 1.0);
    for (std::int64_t i = 0; i < n; ++i) atoms[4 * n + i] = charges[i];
    params.DATA_atomsr = {atoms.data(), n, 5};
  }
  void set_gas(double mg, double m_w, double T, double density, double E_0) {
    params.mg = mg;
    params.m_w = m_w;
    params.T = T;
    params.density = density;
    params.E_0 = E_0;
    params.Twave = 0;
  }
};

std::vector<double> steps_of(double start, const std::vector<double>& rest) {
  std::vector<double> v{start};
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

// Three copies of 11 steps of 1 ns. The default burn-in (5% of 11 ns) cuts
// the first step; the 10 steps left are the 10 batches of one step each.
//   copy 1: 100 120 80 100 110 90 100 100 105 95 -> mean 100, batch variance 1050/9/10
//   copy 2: ten times 110                          -> mean 110, batch variance 0
//   copy 3: 120 60 and eight times 90              -> mean 90,  batch variance 1800/9/10
// Over the copies: mean 100, s^2 = (0 + 100 + 100)/2 = 100, standard error
// sqrt(100/3), 95% half-width t(0.975, 2) = 4.302652729749464 times that,
// batch error sqrt(1050/90 + 0 + 1800/90) / 3.
RunFixture hand_computed_run() {
  return RunFixture(
      {steps_of(-500, {100, 120, 80, 100, 110, 90, 100, 100, 105, 95}), steps_of(0, std::vector<double>(10, 110)),
       steps_of(1000, {120, 60, 90, 90, 90, 90, 90, 90, 90, 90})},
      {10, 20, 30}, 1e-9, 50);
}

void expect_relative(double actual, double expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << "expected " << expected;
}

TEST(Summary, ErrorsOfTheDriftVelocityAndWhatFollowsFromItMatchTheHandComputedTable) {
  RunFixture run = hand_computed_run();
  const double N = 2.5e25;
  const double mg = 4 * amu;
  const double m_w = 100 * amu;
  run.set_gas(mg, m_w, 300, N * mg, 1e5);
  const PhysicalSummary s = compute_summary(run.params, run.results);

  const double se = std::sqrt(100.0 / 3.0);
  const double ci = 4.302652729749464 * se;
  const double batch = std::sqrt(1050.0 / 90.0 + 1800.0 / 90.0) / 3.0;
  EXPECT_EQ(s.drift_copies, 3);
  EXPECT_DOUBLE_EQ(s.burn_in_fraction, 0.05);
  expect_relative(s.mean_burn_in_time, 1e-9);
  expect_relative(s.drift_velocity.value, 100);
  expect_relative(s.drift_velocity.error, se);
  expect_relative(s.drift_velocity.ci95, ci);
  expect_relative(s.drift_velocity.batch_error, batch);
  EXPECT_DOUBLE_EQ(s.module_drift_velocity, 50);  // the module's figure, reported beside it

  // K = v / E, K0 = K N / N0 * 1e4, Omega ~ 1/K: every error scales alike.
  struct Row {
    const char* name;
    Estimate estimate;
    double value;
  };
  const double K = 100 / 1e5;
  const double mu = m_w * mg / (m_w + mg);
  const double omega = 3 * e / (16 * N) * std::sqrt(2 * pi / (mu * kB * 300)) / K * 1e20;
  const Row rows[] = {
      {"mobility", s.mobility, K},
      {"reduced mobility", s.reduced_mobility, K * N / loschmidt * 1e4},
      {"cross section", s.cross_section, omega},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    expect_relative(row.estimate.value, row.value);
    expect_relative(row.estimate.error, row.value * se / 100);
    expect_relative(row.estimate.ci95, row.value * ci / 100);
    expect_relative(row.estimate.batch_error, row.value * batch / 100);
  }
  // The larger of the two standard errors, relative.
  expect_relative(s.relative_error, se / 100);
}

TEST(Summary, BurnInIsAFixedTimeWhenGivenAndCopiesWithoutTimeLeftAreLeftOut) {
  RunFixture run = hand_computed_run();
  run.set_gas(4 * amu, 100 * amu, 300, 0.1, 1e5);
  SummaryOptions options;
  options.burn_in_ns = 3;  // cuts steps 1 to 3
  const PhysicalSummary s = compute_summary(run.params, run.results, options);
  // Steps 4..11: copy 1 (80+100+110+90+100+100+105+95)/8, copy 2 110, copy 3 90.
  expect_relative(s.drift_velocity.value, (780.0 / 8 + 110 + 90) / 3);
  EXPECT_TRUE(std::isnan(s.burn_in_fraction));
  expect_relative(s.burn_in, 3e-9);
  // 8 steps left is fewer than the batches: no batch-means estimate.
  EXPECT_TRUE(std::isnan(s.drift_velocity.batch_error));
  expect_relative(s.relative_error, s.drift_velocity.error / s.drift_velocity.value);

  options.burn_in_ns = 11;  // all of every copy
  const PhysicalSummary none = compute_summary(run.params, run.results, options);
  EXPECT_EQ(none.drift_copies, 0);
  EXPECT_TRUE(std::isnan(none.drift_velocity.value));
  ASSERT_EQ(none.warnings.size(), 1u);
  EXPECT_NE(none.warnings[0].find("3 of 3 copies have no simulated time after the burn-in"), std::string::npos);
}

TEST(Summary, FewerThanTwoCopiesGiveNoErrorsRatherThanZero) {
  RunFixture one({std::vector<double>(20, 40)}, {12}, 1e-10);
  one.set_gas(28 * amu, 300 * amu, 300, loschmidt * 28 * amu, 10e-21 * loschmidt);
  const PhysicalSummary s = compute_summary(one.params, one.results);
  expect_relative(s.drift_velocity.value, 40);
  for (const Estimate& estimate : {s.drift_velocity, s.mobility, s.reduced_mobility, s.cross_section}) {
    EXPECT_TRUE(std::isnan(estimate.error));
    EXPECT_TRUE(std::isnan(estimate.ci95));
    EXPECT_TRUE(std::isnan(estimate.batch_error));
  }
  const std::string text = format_summary_text(s);
  EXPECT_NE(text.find("40 +/- n/a m/s (95%: +/- n/a; batch means: +/- n/a)"), std::string::npos) << text;
  const nlohmann::json json = nlohmann::json::parse(format_summary_json(s));
  EXPECT_TRUE(json["cross_section_error"].is_null());
  // At N = N0 and 10 Td, K0 = K in cm^2/(V s).
  expect_relative(s.reduced_field, 10);
  expect_relative(s.reduced_mobility.value, 40 / (10e-21 * loschmidt) * 1e4);
}

TEST(Summary, ChargeStateComesFromTheAtomTableOrTheOption) {
  struct Case {
    std::vector<double> charges;
    int option;
    int z;
    bool warned;
  };
  const Case cases[] = {
      {{0.5, 0.5}, 0, 1, false},  {{0.6, 0.395}, 0, 1, false},   // within 0.01 of 1
      {{0.6, 0.42}, 0, 1, true},                                 // 1.02: rounded, with a warning
      {{1.2, 0.8}, 0, 2, false},  {{-0.5, -0.5}, 0, -1, false},  // an anion
      {{0.3, -0.3}, 0, 1, true},                                 // neutral: the charge of the field force
      {{0.6, 0.42}, 3, 3, false},                                // the option wins, nothing to warn about
  };
  for (const Case& c : cases) {
    RunFixture run = hand_computed_run();
    run.set_gas(4 * amu, 100 * amu, 300, 0.1, 1e5);
    run.set_atom_charges(c.charges);
    SummaryOptions options;
    options.charge = c.option;
    const PhysicalSummary s = compute_summary(run.params, run.results, options);
    SCOPED_TRACE(::testing::Message() << "charges " << c.charges[0] << ", " << c.charges[1] << ", option " << c.option);
    EXPECT_EQ(s.charge, c.z);
    EXPECT_EQ(s.charge_from_atoms, c.option == 0);
    EXPECT_EQ(s.warnings.size(), c.warned ? 1u : 0u);
  }
}

TEST(Summary, ChargeTwoDoublesTheCrossSectionForTheSameMobility) {
  const double N = 2.5e25, mu = 3e-27, T = 300, K = 2e-3;
  const double single = mason_schamp_cross_section(K, 1, N, mu, T);
  expect_relative(single, 3 * e / (16 * N) * std::sqrt(2 * pi / (mu * kB * T)) / K);
  EXPECT_DOUBLE_EQ(mason_schamp_cross_section(K, 2, N, mu, T), 2 * single);
  EXPECT_DOUBLE_EQ(mason_schamp_cross_section(K, -2, N, mu, T), 2 * single);

  // The simulation pushes the ion with e E_0; for z = 2 that is the force
  // of the field E_0 / 2 on the ion, so the same drift is twice the
  // mobility at half the reduced field, and the cross section is the
  // doubled Mason-Schamp figure of the doubled mobility.
  RunFixture run = hand_computed_run();
  run.set_gas(4 * amu, 100 * amu, 300, 0.1, 1e5);
  const PhysicalSummary one = compute_summary(run.params, run.results);
  run.set_atom_charges({1.5, 0.5});
  const PhysicalSummary two = compute_summary(run.params, run.results);
  EXPECT_EQ(two.charge, 2);
  expect_relative(two.field, one.field / 2);
  expect_relative(two.reduced_field, one.reduced_field / 2);
  expect_relative(two.mobility.value, 2 * one.mobility.value);
  expect_relative(two.reduced_mobility.error, 2 * one.reduced_mobility.error);
  const double N2 = two.gas_number_density;
  expect_relative(two.cross_section.value,
                  2 * mason_schamp_cross_section(two.mobility.value, 1, N2, two.reduced_mass, 300) * 1e20);
  expect_relative(two.cross_section.value, one.cross_section.value);
}

TEST(Summary, WannierWarningAppearsAboveTheHeatingThresholdOnly) {
  // Heating (T_eff - T) / T = M v^2 / (3 kB T); v set for a chosen heating.
  const double M = 4 * amu, T = 300;
  struct Case {
    double heating;
    bool warned;
  };
  for (const Case c : {Case{0.02, false}, Case{0.049, false}, Case{0.051, true}, Case{0.2, true}}) {
    const double v = std::sqrt(c.heating * 3 * kB * T / M);
    RunFixture run({std::vector<double>(20, v), std::vector<double>(20, v)}, {1, 1}, 1e-9);
    run.set_gas(M, 19 * amu, T, 0.16, 1e5);
    const PhysicalSummary s = compute_summary(run.params, run.results);
    SCOPED_TRACE(c.heating);
    expect_relative(s.field_heating, c.heating, 1e-6);
    expect_relative(s.effective_temperature, T * (1 + c.heating), 1e-6);
    expect_relative(s.drift_to_thermal_speed, std::sqrt(c.heating), 1e-6);
    // The field at which the heating (~ E^2) would be 5%.
    expect_relative(s.low_field_reduced_field, s.reduced_field * std::sqrt(0.05 / c.heating), 1e-6);
    const std::string text = format_summary_text(s);
    const bool warned = text.find("warning: field heating") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << text;
    if (c.warned) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "about %.3g Td or less", s.low_field_reduced_field);
      EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
  }
}

TEST(Summary, PrecisionTargetIsReportedAsReachedOrNot) {
  RunFixture run = hand_computed_run();  // relative error sqrt(100/3)/100 = 5.8%
  run.set_gas(4 * amu, 100 * amu, 300, 0.1, 1e5);
  SummaryOptions options;
  options.precision_target = 0.1;
  EXPECT_NE(format_summary_text(compute_summary(run.params, run.results, options)).find("(asked: 10%, reached)"),
            std::string::npos);
  options.precision_target = 0.01;
  const PhysicalSummary s = compute_summary(run.params, run.results, options);
  EXPECT_NE(format_summary_text(s).find("(asked: 1%, not reached)"), std::string::npos);
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_EQ(s.warnings[0], "the precision asked, 1% on the cross section, was not reached: 5.77% with 3 copies");
}

// The hand-computed run with an encounter record: every step of copy k ends
// 2 encounters, each with g^2 = G = 4 kB T_eff / mu and 1 - cos chi =
// 1 + delta_k, delta = -1%, 0, +1%; so copy k's cross section is
// pi R^2 (1 + delta_k), the mean pi R^2 with the standard error
// pi R^2 * 1% / sqrt(3) (no spread within a copy: batch error 0), and
// T_enc = T_eff. R is set so that pi R^2 is `share` times the drift's
// Mason-Schamp cross section.
struct EncounterRun {
  RunFixture run = hand_computed_run();
  PhysicalSummary without_record;
  std::vector<double> track;
  EncounterRun(double share, int copies_with_encounters = 3) {
    run.set_gas(4 * amu, 100 * amu, 300, 0.1, 1e5);
    without_record = compute_summary(run.params, run.results);
    run.params.practdist = std::sqrt(share * without_record.cross_section.value / pi);
    run.params.enldom = 1;
    const double G = 4 * kB * without_record.effective_temperature / without_record.reduced_mass;
    const std::int64_t S = 11;
    track.assign(3 * S * 3, 0.0);
    for (int k = 0; k < copies_with_encounters; ++k) {
      for (std::int64_t j = 0; j < S; ++j) {
        double* step = track.data() + 3 * (j + S * k);
        step[0] = 2;
        step[1] = 2 * G;
        step[2] = 2 * G * (1 + 0.01 * (k - 1));
      }
    }
    run.results.track_every = 1;
    run.results.encounter_track = HostArray(run.host, {3, S, 3});
    std::copy(track.begin(), track.end(), run.results.encounter_track.data());
  }
};

bool has_figure(const PhysicalSummary& s, const std::string& name) {
  for (const SummaryFigure& f : summary_figures(s))
    if (f.name == name) return true;
  return false;
}

TEST(Summary, TheCrossSectionFromTheEncountersAndItsCheckAgainstTheDrift) {
  EncounterRun recorded(1.0);
  const PhysicalSummary& plain = recorded.without_record;
  // Without the record the summary is what it was.
  EXPECT_FALSE(plain.encounters_recorded);
  EXPECT_FALSE(has_figure(plain, "encounter_cross_section"));
  EXPECT_EQ(format_summary_text(plain).find("encounter"), std::string::npos);

  const PhysicalSummary s = compute_summary(recorded.run.params, recorded.run.results);
  const double area = pi * recorded.run.params.practdist * recorded.run.params.practdist;  // angstrom^2
  ASSERT_TRUE(s.encounters_recorded);
  expect_relative(s.interaction_radius, recorded.run.params.practdist);
  EXPECT_EQ(s.encounter_copies, 3);
  EXPECT_DOUBLE_EQ(s.encounters_per_copy, 20);  // 10 steps of 2 after the cut of the first
  expect_relative(s.encounter_cross_section.value, area);
  expect_relative(s.encounter_cross_section.error, area * 0.01 / std::sqrt(3.0), 1e-6);
  expect_relative(s.encounter_cross_section.ci95, 4.302652729749464 * area * 0.01 / std::sqrt(3.0), 1e-6);
  EXPECT_NEAR(s.encounter_cross_section.batch_error, 0, 1e-12 * area);
  expect_relative(s.encounter_relative_error, 0.01 / std::sqrt(3.0), 1e-6);
  expect_relative(s.encounter_temperature.value, s.effective_temperature);
  // The drift's figures are untouched.
  EXPECT_EQ(s.cross_section.value, plain.cross_section.value);
  EXPECT_EQ(s.relative_error, plain.relative_error);
  // The ratio with the two relative errors combined.
  expect_relative(s.cross_section_ratio, 1);
  expect_relative(s.cross_section_ratio_error,
                  std::sqrt(s.relative_error * s.relative_error + (0.01 / std::sqrt(3.0)) * (0.01 / std::sqrt(3.0))),
                  1e-6);
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
  for (const char* name :
       {"interaction_radius", "encounter_copies", "encounters_per_copy", "encounter_cross_section",
        "encounter_cross_section_batch_error", "encounter_cross_section_relative_error", "encounter_temperature",
        "encounter_temperature_ci95", "cross_section_ratio", "cross_section_ratio_error"}) {
    EXPECT_TRUE(has_figure(s, name)) << name;
  }
  const std::string text = format_summary_text(s);
  EXPECT_NE(text.find("cross section from encounters"), std::string::npos) << text;
  EXPECT_NE(text.find("ratio drift/encounters         1.000 +/- 0.058 (combined standard error)\n"), std::string::npos)
      << text;

  // Half the drift's cross section: 2 +/- 0.12 is far more than 3 errors from 1.
  EncounterRun half(0.5);
  const PhysicalSummary off = compute_summary(half.run.params, half.run.results);
  expect_relative(off.cross_section_ratio, 2);
  ASSERT_EQ(off.warnings.size(), 1u);
  EXPECT_NE(off.warnings[0].find("drift / encounters = 2 +/- "), std::string::npos) << off.warnings[0];
  EXPECT_NE(off.warnings[0].find("field heating"), std::string::npos);
  // 10% apart is within 3 combined errors (about 6% each).
  EXPECT_TRUE(compute_summary(EncounterRun(0.9).run.params, EncounterRun(0.9).run.results).warnings.empty());

  // A copy without encounters is left out, with a warning.
  EncounterRun two(1.0, 2);
  const PhysicalSummary fewer = compute_summary(two.run.params, two.run.results);
  EXPECT_EQ(fewer.encounter_copies, 2);
  EXPECT_DOUBLE_EQ(fewer.encounters_per_copy, 40.0 / 3);
  ASSERT_FALSE(fewer.warnings.empty());
  EXPECT_EQ(fewer.warnings[0],
            "1 of 3 copies have no encounter after the burn-in and are left out of the cross section from the "
            "encounters");
}

// With the record a run to precision aims at the encounters by default, and
// the summary says so; --precision-of drift keeps the drift's.
TEST(Summary, ThePrecisionTargetNamesTheCrossSectionItAppliesTo) {
  EncounterRun recorded(1.0);
  SummaryOptions options;
  options.precision_target = 0.01;  // the encounters' 0.58% reaches it, the drift's 5.8% does not
  const PhysicalSummary aimed = compute_summary(recorded.run.params, recorded.run.results, options);
  EXPECT_EQ(aimed.precision_figure, PrecisionFigure::encounters);
  EXPECT_TRUE(aimed.warnings.empty());
  const std::string text = format_summary_text(aimed);
  EXPECT_NE(text.find("encounters' --precision error  0.577% (the larger of the standard and the batch-means error) "
                      "(asked: 1%, reached)"),
            std::string::npos)
      << text;
  EXPECT_EQ(nlohmann::json::parse(format_summary_json(aimed))["precision_of"], "encounters");

  options.precision_figure = PrecisionFigure::drift;
  const PhysicalSummary on_drift = compute_summary(recorded.run.params, recorded.run.results, options);
  EXPECT_EQ(on_drift.precision_figure, PrecisionFigure::drift);
  ASSERT_EQ(on_drift.warnings.size(), 1u);
  EXPECT_EQ(on_drift.warnings[0], "the precision asked, 1% on the cross section, was not reached: 5.77% with 3 copies");
  EXPECT_NE(format_summary_text(on_drift).find("(asked: 1%, not reached)"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(format_summary_json(on_drift))["precision_of"], "drift");

  options.precision_figure = PrecisionFigure::encounters;
  options.precision_target = 0.001;
  const PhysicalSummary missed = compute_summary(recorded.run.params, recorded.run.results, options);
  ASSERT_EQ(missed.warnings.size(), 1u);
  EXPECT_EQ(missed.warnings[0],
            "the precision asked, 0.1% on the cross section from the encounters, was not reached: 0.577% with 3 "
            "copies");
  // Without a target the JSON names none.
  EXPECT_FALSE(nlohmann::json::parse(format_summary_json(compute_summary(recorded.run.params, recorded.run.results)))
                   .contains("precision_of"));
}

TEST(Summary, JsonHoldsEveryFigureByNameAndTheWarnings) {
  RunFixture run = hand_computed_run();
  run.set_gas(4 * amu, 100 * amu, 300, 0.1, 1e5);
  run.set_atom_charges({0.6, 0.42});
  const PhysicalSummary s = compute_summary(run.params, run.results);
  const std::string text = format_summary_json(s);
  ASSERT_EQ(text.find('\n'), text.size() - 1);  // one line
  const nlohmann::json json = nlohmann::json::parse(text);
  for (const SummaryFigure& figure : summary_figures(s)) {
    SCOPED_TRACE(figure.name);
    ASSERT_TRUE(json.contains(figure.name));
    if (std::isfinite(figure.value)) {
      EXPECT_EQ(json[figure.name].get<double>(), figure.value);  // 17 digits: bit for bit
    } else {
      EXPECT_TRUE(json[figure.name].is_null());
    }
  }
  EXPECT_EQ(json["charge_source"], "atom table");
  ASSERT_EQ(json["warnings"].size(), s.warnings.size());
  EXPECT_EQ(json["warnings"][0].get<std::string>(), s.warnings[0]);

  // Text with quotes, backslashes and control characters stays one line of
  // valid JSON that reads back as written.
  PhysicalSummary odd = s;
  odd.warnings = {"a \"quoted\" C:\\path", "two\nlines\tand a tab\x01", "T_rot 1.1 T \xc3\x85"};
  const std::string odd_text = format_summary_json(odd);
  ASSERT_EQ(odd_text.find('\n'), odd_text.size() - 1);
  const nlohmann::json odd_json = nlohmann::json::parse(odd_text);
  EXPECT_EQ(odd_json["warnings"].get<std::vector<std::string>>(), odd.warnings);
}

// The figures come from the table: every name once, and an estimate as its
// value followed by its three error forms.
TEST(Summary, FiguresComeFromTheTableWithTheErrorFormsOfEachEstimate) {
  RunFixture run = hand_computed_run();
  run.set_gas(4 * amu, 100 * amu, 300, 0.1, 1e5);
  const PhysicalSummary s = compute_summary(run.params, run.results);
  const std::vector<SummaryFigure> figures = summary_figures(s);
  std::set<std::string> names;
  for (const SummaryFigure& figure : figures) EXPECT_TRUE(names.insert(figure.name).second) << figure.name;

  auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
  std::size_t at = 0;
  for (const FigureRow& figure_row : summary_figure_table()) {
    if (!listed_in(figure_row, s)) continue;
    SCOPED_TRACE(figure_row.name);
    ASSERT_LT(at, figures.size());
    EXPECT_EQ(summary_figure_spec(figure_row.name), &figure_row);
    const Estimate estimate = figure_row.value(s);
    EXPECT_STREQ(figures[at].name, figure_row.name);
    EXPECT_STREQ(figures[at].unit, figure_row.unit);
    EXPECT_TRUE(same(figures[at].value, estimate.value));
    ++at;
    if (figure_row.errors != ErrorForms::estimate) continue;
    ASSERT_LE(at + 3, figures.size());
    const std::string name = figure_row.name;
    EXPECT_EQ(figures[at].name, name + "_error");
    EXPECT_TRUE(same(figures[at].value, estimate.error));
    EXPECT_EQ(figures[at + 1].name, name + "_ci95");
    EXPECT_TRUE(same(figures[at + 1].value, estimate.ci95));
    EXPECT_EQ(figures[at + 2].name, name + "_batch_error");
    EXPECT_TRUE(same(figures[at + 2].value, estimate.batch_error));
    at += 3;
  }
  EXPECT_EQ(at, figures.size());
  EXPECT_EQ(summary_figure_spec("reduced_mobility_error"), nullptr);  // an error form, not a row
}

// The whole text form, line for line: the lines the figure table gives, in
// their order, with the notes, the custom lines and the lines after them.
TEST(Summary, TextFormReadsLineForLine) {
  struct Case {
    const char* what;
    std::function<PhysicalSummary()> summary;
    const char* text;
  };
  const Case cases[] = {
      {"constant field, charge 2 by option, a target reached",
       [] {
         RunFixture run = hand_computed_run();
         run.set_gas(4 * amu, 100 * amu, 300, 0.1, 1e5);
         SummaryOptions options;
         options.charge = 2;
         options.precision_target = 0.1;
         return compute_summary(run.params, run.results, options);
       },
       "--- summary ---\n"
       "(+/- is the standard error between the copies, 1 sigma; 95%: the half-width of the Student-t 95% "
       "interval; batch means: the standard error from the batches within the copies)\n"
       "ion copies                     3\n"
       "steps per copy                 11\n"
       "charge state z                 2 (--charge)\n"
       "burn-in                        first 5% of each copy's simulated time (mean 1 ns cut)\n"
       "mean drift velocity v_x        100.0 +/- 5.8 m/s (95%: +/- 25; batch means: +/- 1.9)\n"
       "mean Particlevpar v_x          50 m/s (no burn-in)\n"
       "field E                        50000 V/m (E_0 / 2)\n"
       "gas temperature T              300 K\n"
       "mean gas molecule mass         6.64216e-27 kg\n"
       "gas number density N           1.50553e+25 1/m^3\n"
       "reduced field E/N              3.32108 Td\n"
       "mobility K                     0.00200 +/- 0.00012 m^2/(V s) (95%: +/- 0.00050; batch means: +/- 3.8e-05)\n"
       "reduced mobility K0            11.21 +/- 0.65 cm^2/(V s) (95%: +/- 2.8; batch means: +/- 0.21)\n"
       "reduced mass of ion and gas    6.38669e-27 kg\n"
       "Mason-Schamp cross section     97.3 +/- 5.6 A^2 (95%: +/- 24; batch means: +/- 1.8)\n"
       "cross section relative error   5.8% (the +/-)\n"
       "error aimed at by --precision  5.77% (the larger of the standard and the batch-means error) (asked: 10%, "
       "reached)\n"
       "effective ion temperature      301.6 K (Wannier; 0.535% above T)\n"
       "drift / thermal gas speed      0.0731\n"
       "mean collisions per copy       20\n"
       "mean simulated time per copy   1.1e-08 s\n"
       "collisions per simulated ns    1.81818 1/ns\n"},
      {"travelling wave, fixed burn-in, a warning",
       [] {
         RunFixture run = hand_computed_run();
         run.set_gas(4 * amu, 100 * amu, 300, 0.1, 1e5);
         run.set_atom_charges({0.6, 0.42});
         run.params.Twave = 1;
         SummaryOptions options;
         options.burn_in_ns = 2;
         return compute_summary(run.params, run.results, options);
       },
       "--- summary ---\n"
       "(+/- is the standard error between the copies, 1 sigma; 95%: the half-width of the Student-t 95% "
       "interval; batch means: the standard error from the batches within the copies)\n"
       "ion copies                     3\n"
       "steps per copy                 11\n"
       "charge state z                 1 (atom table)\n"
       "burn-in                        first 2 ns of each copy (mean 2 ns cut)\n"
       "mean drift velocity v_x        98.9 +/- 6.8 m/s (95%: +/- 29; batch means: +/- n/a)\n"
       "mean Particlevpar v_x          50 m/s (no burn-in)\n"
       "gas temperature T              300 K\n"
       "mean gas molecule mass         6.64216e-27 kg\n"
       "gas number density N           1.50553e+25 1/m^3\n"
       "reduced mass of ion and gas    6.38669e-27 kg\n"
       "effective ion temperature      301.57 K (Wannier; 0.523% above T)\n"
       "drift / thermal gas speed      0.0723\n"
       "mean collisions per copy       20\n"
       "mean simulated time per copy   1.1e-08 s\n"
       "collisions per simulated ns    1.81818 1/ns\n"
       "travelling-wave field: no mobility figures (they need a constant field)\n"
       "warning: the charges of the atom table add up to 1.02 e, not an integer; the summary takes z = 1 "
       "(--charge sets z)\n"},
      {"no copies",
       [] {
         RunFixture run({}, {}, 1e-9);
         run.set_gas(1e-26, 1e-25, 300, 1, 1e5);
         return compute_summary(run.params, run.results);
       },
       "--- summary ---\n"
       "(+/- is the standard error between the copies, 1 sigma; 95%: the half-width of the Student-t 95% "
       "interval; batch means: the standard error from the batches within the copies)\n"
       "ion copies                     0\n"
       "steps per copy                 3\n"
       "charge state z                 1 (atom table)\n"
       "burn-in                        first 5% of each copy's simulated time (mean n/a ns cut)\n"
       "mean drift velocity v_x        n/a +/- n/a m/s\n"
       "mean Particlevpar v_x          n/a m/s (no burn-in)\n"
       "field E                        100000 V/m\n"
       "gas temperature T              300 K\n"
       "mean gas molecule mass         1e-26 kg\n"
       "gas number density N           1e+26 1/m^3\n"
       "reduced field E/N              1 Td\n"
       "mobility K                     n/a +/- n/a m^2/(V s)\n"
       "reduced mobility K0            n/a +/- n/a cm^2/(V s)\n"
       "reduced mass of ion and gas    9.09091e-27 kg\n"
       "Mason-Schamp cross section     n/a +/- n/a A^2\n"
       "cross section relative error   n/a\n"
       "error aimed at by --precision  n/a\n"
       "effective ion temperature      n/a K (Wannier; n/a% above T)\n"
       "drift / thermal gas speed      n/a\n"
       "mean collisions per copy       n/a\n"
       "mean simulated time per copy   n/a s\n"
       "collisions per simulated ns    n/a 1/ns\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(format_summary_text(c.summary()), c.text);
  }
}

TEST(Summary, MixtureUsesTheNumberWeightedMeanMass) {
  struct Case {
    double mixture, ninteger, expected_mean_mass;
    double box_mass_per_molecule;  // the box's mass over its molecules: density over it is N
  };
  // 10 molecules; species 1 of 4e-26 kg, species 2 (m(1)) of 2e-26 kg.
  const Case cases[] = {
      {0, 3, 4e-26, 4e-26},                                                // no mixture: ninteger is not read
      {1, 0, 4e-26, 4e-26},                                                // mixture with no species-2 molecule
      {1, 3, (7 * 4e-26 + 3 * 2e-26) / 10, (7 * 4e-26 + 3 * 2e-26) / 10},  // three of ten are species 2
      // Three molecules of species 2 fly (the count is truncated), but the
      // set-up sizes the box with 3.9 of them.
      {1, 3.9, (7 * 4e-26 + 3 * 2e-26) / 10, (6.1 * 4e-26 + 3.9 * 2e-26) / 10},
      {1, 10, 2e-26, 2e-26},  // all species 2
  };
  for (const Case& c : cases) {
    RunFixture run({std::vector<double>(4, 100)}, {1}, 1e-9);
    run.m = {2e-26, 9e-26};
    run.params.m = {run.m.data(), 1, 2};
    run.set_gas(4e-26, 5e-25, 300, 1.2, 1e5);
    run.params.mixture = c.mixture;
    run.params.ninteger = c.ninteger;
    const PhysicalSummary s = compute_summary(run.params, run.results);
    SCOPED_TRACE(::testing::Message() << "mixture " << c.mixture << ", ninteger " << c.ninteger);
    EXPECT_NEAR(s.mean_gas_mass / c.expected_mean_mass, 1, 1e-14);
    EXPECT_NEAR(s.gas_number_density * c.box_mass_per_molecule / 1.2, 1, 1e-14);
    // The reduced mass stays that of the ion and species 1.
    EXPECT_NEAR(s.reduced_mass, 5e-25 * 4e-26 / (5e-25 + 4e-26), 1e-40);
  }
}

TEST(Summary, RatesCountEveryCopy) {
  RunFixture run({std::vector<double>(5, 1), std::vector<double>(5, 2)}, {10, 30}, 2e-9);
  run.set_gas(1e-26, 1e-25, 300, 1, 1e5);
  const PhysicalSummary s = compute_summary(run.params, run.results);
  EXPECT_DOUBLE_EQ(s.mean_collisions, 20);
  EXPECT_NEAR(s.mean_simulated_time, 1e-8, 1e-22);
  EXPECT_NEAR(s.collisions_per_ns, 40.0 / 20.0, 1e-12);  // 40 contacts in 2 copies x 10 ns
}

TEST(Summary, TravellingWaveLeavesTheFieldFiguresUndefined) {
  RunFixture run({std::vector<double>(20, 1), std::vector<double>(20, 3)}, {5, 7}, 1e-9);
  run.set_gas(1e-26, 1e-25, 300, 1, 1e5);
  run.params.Twave = 1;  // E_0 is not the field when the wave is on
  const PhysicalSummary s = compute_summary(run.params, run.results);
  EXPECT_FALSE(s.constant_field);
  expect_relative(s.drift_velocity.value, 2);
  for (double figure : {s.field, s.mobility.value, s.mobility.error, s.reduced_field, s.reduced_mobility.value,
                        s.cross_section.value, s.cross_section.error, s.low_field_reduced_field}) {
    EXPECT_TRUE(std::isnan(figure));
  }
  const std::string text = format_summary_text(s);
  EXPECT_EQ(text.find("mobility K "), std::string::npos);
  EXPECT_NE(text.find("travelling-wave"), std::string::npos);
  EXPECT_NE(format_summary_json(s).find("\"mobility\": null"), std::string::npos);
}

TEST(Summary, NoCopiesGiveNoFiguresRatherThanGarbage) {
  RunFixture run({}, {}, 1e-9);
  run.set_gas(1e-26, 1e-25, 300, 1, 1e5);
  const PhysicalSummary s = compute_summary(run.params, run.results);
  EXPECT_EQ(s.copies, 0);
  EXPECT_TRUE(std::isnan(s.drift_velocity.value));
  EXPECT_TRUE(std::isnan(s.mean_collisions));
  EXPECT_TRUE(std::isnan(s.collisions_per_ns));
  EXPECT_NE(format_summary_text(s).find("n/a +/- n/a m/s"), std::string::npos);
}

// A burn-in longer than the copy cuts every step. The cut is summed step by
// step and the copy's time in blocks, so with step times whose sums round
// differently their difference is a residue, never time left: such a copy
// has no drift velocity (it is not 0 m/s).
TEST(DriftStatistics, ACopyCutToItsLastStepHasNoVelocityWhateverTheRounding) {
  struct Case {
    const char* name;
    std::int64_t steps;
    double (*step)(std::int64_t j);
  };
  const Case cases[] = {
      {"2000 steps of varying length", 2000, [](std::int64_t j) { return 1e-10 * (1 + 0.5 * std::sin(j)); }},
      {"long and short steps in turn", 2000, [](std::int64_t j) { return j % 2 == 1 ? 1e-10 : 1e-12; }},
      {"tenths of a nanosecond", 2000, [](std::int64_t) { return 0.1e-9; }},
      {"one step", 1, [](std::int64_t) { return 0.3e-9; }},
  };
  bool some_residue = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> dt(static_cast<std::size_t>(c.steps));
    std::vector<double> x(static_cast<std::size_t>(3 * c.steps));
    double in_order = 0, before_last = 0;
    for (std::int64_t j = 0; j < c.steps; ++j) {
      dt[j] = c.step(j);
      before_last = in_order;
      in_order += dt[j];
      x[3 * j] = 50 * in_order;
    }
    some_residue = some_residue || blocked_sum(dt.data(), c.steps) > in_order;
    for (const double burn_in : {1e-3, in_order}) {
      BurnIn cut;
      cut.time = burn_in;
      const CopyDrift d = copy_drift(x.data(), dt.data(), c.steps, cut);
      EXPECT_TRUE(std::isnan(d.velocity)) << "burn-in " << burn_in << " s: " << d.velocity << " m/s";
      EXPECT_TRUE(std::isnan(d.batch_variance));
    }
    // A cut at the end of the last step but one leaves that step: it is the
    // copy's drift.
    BurnIn all_but_one;
    all_but_one.time = before_last;
    if (c.steps > 1) {
      const CopyDrift d = copy_drift(x.data(), dt.data(), c.steps, all_but_one);
      EXPECT_NEAR(d.velocity, 50, 1e-3);
    }
  }
  // The fault showed only where the blocked sum comes out above the
  // step-by-step one: the table must hold such a case.
  EXPECT_TRUE(some_residue);
  // And the summary leaves such copies out of the drift copies.
  std::vector<CopyDrift> copies(3);
  for (CopyDrift& c : copies) c.velocity = std::numeric_limits<double>::quiet_NaN();
  copies[0].velocity = 10;
  EXPECT_EQ(estimate_mean(copies).samples, 1);
}

TEST(DriftStatistics, StudentQuantilesMatchTheTablesAndTendToTheNormal) {
  EXPECT_DOUBLE_EQ(student_t_975(1), 12.706204736174698);
  EXPECT_DOUBLE_EQ(student_t_975(4), 2.7764451051977934);
  EXPECT_NEAR(student_t_975(31), 2.0395134463964077, 1e-5);
  EXPECT_NEAR(student_t_975(60), 2.0002978220142609, 1e-6);
  EXPECT_NEAR(student_t_975(100000), 1.959963984540054, 1e-4);
  EXPECT_TRUE(std::isnan(student_t_975(0)));
}

}  // namespace
}  // namespace quorvant
