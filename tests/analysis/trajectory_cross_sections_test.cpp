// The two cross sections of a trajectory-method run (the shipped trajectory
// example: methylammonium in helium, every encounter integrated through the
// ion's Lennard-Jones and ion-induced-dipole field within a sphere of 10 A)
// agree at low field.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "analysis/summary.hpp"
#include "support/example_inputs.hpp"
#include "support/summarised_run.hpp"

namespace quorvant {
namespace {

// At 2 Td (heating about 0.5%) the drift's Mason-Schamp figure and the
// encounters' Omega(1,1) estimate the same collision integral, and the
// summary's check passes without a warning; the ratio's combined error is
// held small enough that the check could see a gap of 20%.
//
// The drift's error is the ion's diffusion over the simulated time, and at
// 2 Td the drift needs some 3 us of it for a 5% error, over a minute on 2
// threads with the example as it is. The fixture is cheaper but still the
// trajectory method with the example's ion, gas, field law and interaction
// sphere: 100 gas molecules in the box instead of 300 (the box shrinks with
// them at the same density; the contact search is a fifth of the cost with
// 300) and Beeman steps of 4e-15 s instead of 2e-15 s (the integration is
// most of the rest), 64 copies of 40 ns. That gives a combined error of
// about 6.5% in about 30 s on 2 threads (5% would take some 50 s).
TEST(TrajectoryCrossSections, TheDriftAndTheEncountersAgreeAtLowField) {
  OwnedParameters owned = testing::cut_example("trajectory", 64, 400);
  testing::scale_field(owned, 0.2);
  testing::keep_gas_molecules(owned, 100);
  set_scalar_input(owned, "timestep2", 4e-15);
  const PhysicalSummary s = testing::summarise_recorded_run(owned);
  const std::string seen = testing::cross_section_figures(s);
  std::cout << "figures: " << seen << "\n";
  ASSERT_TRUE(s.encounters_recorded);
  ASSERT_EQ(s.encounter_copies, 64);
  EXPECT_NEAR(s.reduced_field, 2, 0.01);
  EXPECT_LT(s.field_heating, 0.01) << seen;

  EXPECT_LE(std::fabs(s.cross_section_ratio - 1), 3 * s.cross_section_ratio_error) << seen;
  EXPECT_LT(s.cross_section_ratio_error, 0.075) << seen;
  EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
  // The gas met is the thermal gas: the encounters' temperature is T_eff.
  EXPECT_LE(std::fabs(s.encounter_temperature.value - s.effective_temperature), 3 * s.encounter_temperature.error)
      << seen;
}

}  // namespace
}  // namespace quorvant
