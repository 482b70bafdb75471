// The mobility at zero field from the ion's diffusion (Einstein) against the
// drift's mobility at two low fields extrapolated to zero field, on the
// shipped hard-sphere example (methylammonium in helium).

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <iostream>

#include "analysis/summary.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"
#include "support/hosts.hpp"
#include "support/run_checks.hpp"

namespace quorvant {
namespace {

struct Mobility {
  double value;
  double error;  // the larger of the between-copy and the batch-means error
};

// `copies` copies of 40 ns of the example at `factor` times its field of
// 10 Td, the ion turned by the conserving rotation scheme: the written one
// leaves the ion colder than the gas (docs/rotation.md), and the Einstein
// relation holds for an ion at the gas temperature.
PhysicalSummary run_at(double factor, std::int64_t copies) {
  OwnedParameters owned = testing::cut_example("hard_sphere", copies, 400);
  set_scalar_input(owned, "E_0", owned.record.E_0 * factor);
  omp_set_dynamic(0);
  omp_set_num_threads(2);
  testing::RecordingHost host;
  ResultArrays results;
  SimulationOptions options;
  options.rotation = RotationScheme::conserving;
  Quorvant(owned.record, host, results, options);
  testing::expect_sound_finished_run(owned.record, results, "hard-sphere run");
  return compute_summary(owned.record, results);
}

Mobility mobility_of(const PhysicalSummary& s) {
  return {s.reduced_mobility.value, s.relative_error * std::fabs(s.reduced_mobility.value)};
}

// In the low-field range K = K(0) (1 + c (E/N)^2): from 2 and 5 Td,
// K(0) = (25 K(2) - 4 K(5)) / 21. The zero-field K must agree with it within
// 3 combined errors; its own error (about 7% from 24 copies) is a little smaller
// than the extrapolation's (about 8% from 40 copies at 2 Td and 16 at 5 Td).
// About 45 s on 2 threads.
TEST(ZeroFieldMobility, TheEinsteinMobilityAgreesWithTheDriftExtrapolatedToZeroField) {
  const PhysicalSummary zero = run_at(0, 24);
  ASSERT_TRUE(zero.zero_field);
  ASSERT_EQ(zero.diffusion_copies, 24);
  EXPECT_EQ(zero.effective_temperature, zero.temperature);
  const Mobility k0 = mobility_of(zero);
  const Mobility k2 = mobility_of(run_at(0.2, 40));
  const Mobility k5 = mobility_of(run_at(0.5, 16));
  const Mobility extrapolated{(25 * k2.value - 4 * k5.value) / 21,
                              std::sqrt(625 * k2.error * k2.error + 16 * k5.error * k5.error) / 21};
  char seen[256];
  std::snprintf(seen, sizeof seen,
                "K0: zero field %.4g +/- %.2g, 2 Td %.4g +/- %.2g, 5 Td %.4g +/- %.2g, extrapolated %.4g +/- %.2g",
                k0.value, k0.error, k2.value, k2.error, k5.value, k5.error, extrapolated.value, extrapolated.error);
  std::cout << seen << "\n";
  EXPECT_LT(k0.error, 0.1 * k0.value) << seen;
  EXPECT_LE(std::fabs(k0.value - extrapolated.value),
            3 * std::sqrt(k0.error * k0.error + extrapolated.error * extrapolated.error))
      << seen;
  // The cross section from the encounters is not there (no record), the
  // Mason-Schamp one follows from K, without field heating.
  EXPECT_TRUE(std::isfinite(zero.cross_section.value) && zero.cross_section.value > 0);
  EXPECT_EQ(zero.field_heating, 0);
}

}  // namespace
}  // namespace quorvant
