// The two cross sections of a sphere-mode run (the shipped default example:
// a 300 u ion as one hard sphere of contact distance D = practdist * enldom
// in N2): the encounters' against the area the contact rule must give, the
// drift's against the encounters' at low field, and the summary's warning
// when a heated ion parts the two.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "analysis/summary.hpp"
#include "support/example_inputs.hpp"
#include "support/summarised_run.hpp"

namespace quorvant {
namespace {

constexpr double pi = 3.14159265358979323846;

// pi D^2 of the example, angstrom^2.
double sphere_area(const ParameterRecord& params) {
  const double D = params.practdist * params.enldom;
  return pi * D * D;
}

// What the encounters must give. The contact gives the ion its elastic
// recoil, so the drift sees a hard sphere, Omega(1,1) = pi D^2, and the
// record takes the elastic exit g - 2 (g.n) n (the molecule then keeps its
// lab speed, which the ion never feels): 1 - cos chi = 2 u^2 with
// u = g.n / |g|, u^2 = 1 - b^2 / D^2 and b^2 uniform over the disc, whose
// mean is 1, so the encounters give pi D^2 itself. Recording the molecule's
// velocity after its speed is restored instead would turn chi with the
// ion's thermal velocity and fall short of pi D^2 by about
// mu / (6 (M + m)) = 1.3% here (1.58% with the higher orders, averaged
// numerically over thermal pairs): the test must be able to tell that apart.
constexpr double kSpeedKeepingShare = 0.0158;

// Low field (3 Td: the ion is heated by 0.2%): the encounters give
// pi D^2 within 3 of each of their errors, and those errors are small
// enough to tell it from the speed-keeping shortfall; the drift gives pi D^2 within 3 of
// its errors, and the summary's check of the one against the other passes
// without a warning. 64 copies of 150 ns, about 25 s on 2 threads.
TEST(SphereModeCrossSections, TheEncountersGiveTheSphereAndTheDriftAgrees) {
  OwnedParameters owned = testing::cut_example("default", 64, 1500);
  testing::scale_field(owned, 0.3);
  const double area = sphere_area(owned.record);
  const PhysicalSummary s = testing::summarise_recorded_run(owned);
  const std::string seen = testing::cross_section_figures(s);
  std::cout << "figures: " << seen << "\n";
  ASSERT_TRUE(s.encounters_recorded);
  ASSERT_EQ(s.encounter_copies, 64);
  EXPECT_LT(s.field_heating, 0.005) << seen;

  const double expected = area;
  const Estimate& enc = s.encounter_cross_section;
  EXPECT_LE(std::fabs(enc.value - expected), 3 * enc.error) << seen;
  EXPECT_LE(std::fabs(enc.value - expected), 3 * enc.batch_error) << seen;
  // The test has teeth: 3 errors are less than the share itself.
  EXPECT_LT(3 * std::fmax(enc.error, enc.batch_error), kSpeedKeepingShare * area) << seen;
  // The gas met is the thermal gas: the encounters' temperature is T_eff.
  EXPECT_LE(std::fabs(s.encounter_temperature.value - s.effective_temperature), 3 * s.encounter_temperature.error)
      << seen;

  const Estimate& drift = s.cross_section;
  EXPECT_LE(std::fabs(drift.value - area), 3 * std::fmax(drift.error, drift.batch_error)) << seen;
  EXPECT_LE(std::fabs(s.cross_section_ratio - 1), 3 * s.cross_section_ratio_error) << seen;
  EXPECT_LT(s.cross_section_ratio_error, 0.065) << seen;
  EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
}

// High field (50 Td, the ion heated by some 30%): Mason-Schamp at the gas
// temperature exceeds the encounters' figure at T_eff by far more than 3
// combined errors, and the summary warns, naming the field heating with this
// run's figure.
TEST(SphereModeCrossSections, AHeatedIonPartsTheTwoAndTheWarningNamesTheFieldHeating) {
  OwnedParameters owned = testing::cut_example("default", 4, 500);
  testing::scale_field(owned, 5);
  const PhysicalSummary s = testing::summarise_recorded_run(owned);
  const std::string seen = testing::cross_section_figures(s);
  std::cout << "figures: " << seen << "\n";
  ASSERT_TRUE(s.encounters_recorded);
  EXPECT_GT(s.field_heating, 0.2) << seen;
  EXPECT_GT(s.cross_section.value, sphere_area(owned.record)) << seen;
  EXPECT_GT(s.cross_section_ratio - 1, 3 * s.cross_section_ratio_error) << seen;

  char heating[64];
  std::snprintf(heating, sizeof heating, "field heating (T_eff is %.3g%% above T", 100 * s.field_heating);
  const auto check = std::find_if(s.warnings.begin(), s.warnings.end(), [](const std::string& w) {
    return w.rfind("the cross sections from the drift and from the encounters differ", 0) == 0;
  });
  ASSERT_NE(check, s.warnings.end()) << seen;
  EXPECT_THAT(*check, ::testing::HasSubstr(heating));
  EXPECT_THAT(*check, ::testing::HasSubstr("Mason-Schamp at T then exceeds the encounters' figure"));
}

}  // namespace
}  // namespace quorvant
