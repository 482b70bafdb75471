// The two cross sections of a run with hard spheres on every atom (the
// shipped hard-sphere example: methylammonium, rigid and rotating, in
// helium) agree at low field.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "analysis/summary.hpp"
#include "support/example_inputs.hpp"
#include "support/summarised_run.hpp"

namespace quorvant {
namespace {

// At 4 Td the ion is heated by about 2% (within the summary's low-field
// range), so Mason-Schamp at T stands about 1% above Omega(1,1) at T_eff,
// far inside the check's errors: the summary's check passes without a
// warning, with a combined error that could see a gap of 10%. The contacts
// exchange energy with the ion's rotation, so |g_out| is not |g_in| and
// g^2 (1 - cos chi) is not exactly the momentum-transfer weight
// g . (g - g_out); the run shows the difference within the errors. 48 copies
// of 40 ns of the example as it is, about 20 s on 2 threads.
TEST(HardSphereCrossSections, TheDriftAndTheEncountersAgreeAtLowField) {
  OwnedParameters owned = testing::cut_example("hard_sphere", 48, 400);
  testing::scale_field(owned, 0.4);
  const PhysicalSummary s = testing::summarise_recorded_run(owned);
  const std::string seen = testing::cross_section_figures(s);
  std::cout << "figures: " << seen << "\n";
  ASSERT_TRUE(s.encounters_recorded);
  ASSERT_EQ(s.encounter_copies, 48);
  EXPECT_LT(s.field_heating, 0.05) << seen;

  EXPECT_LE(std::fabs(s.cross_section_ratio - 1), 3 * s.cross_section_ratio_error) << seen;
  EXPECT_LT(s.cross_section_ratio_error, 0.045) << seen;
  EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
}

}  // namespace
}  // namespace quorvant
