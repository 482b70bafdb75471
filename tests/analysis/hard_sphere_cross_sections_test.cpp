// The two cross sections of a run with hard spheres on every atom (the
// shipped hard-sphere example: methylammonium, rigid and rotating, in
// helium) agree at low field.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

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

// Input `name`, a 3 x 3 tensor, times `factor`.
void scale_tensor(OwnedParameters& owned, const char* name, const ArrayView& tensor, double factor) {
  std::vector<double> values(tensor.data, tensor.data + 9);
  for (double& v : values) v = v * factor;
  set_matrix_input(owned, name, MatrixValue{3, 3, values});
}

// A frozen ion (each copy at its own random orientation, no turning) has the
// cross section of an ion too heavy to turn: the one whose inertia is 1000
// times the real one's, turning by the conserving scheme, where the contacts
// can no longer pass momentum into rotation. The ion that turns freely has a
// cross section about 9% lower here, so the frozen ion must stand clear of
// it. The cross sections from the encounters (about 1% at this length; the
// drift's are 4%): three runs of 48 copies of 40 ns at 4 Td.
TEST(HardSphereCrossSections, FrozenIonMatchesTheIonOfThousandfoldInertia) {
  auto run = [](double inertia_factor, RotationScheme rotation) {
    OwnedParameters owned = testing::cut_example("hard_sphere", 48, 400);
    testing::scale_field(owned, 0.4);
    scale_tensor(owned, "I_m", owned.record.I_m, inertia_factor);
    scale_tensor(owned, "I_minvc", owned.record.I_minvc, 1 / inertia_factor);
    const PhysicalSummary s = testing::summarise_recorded_run(owned, 2, rotation);
    std::cout << rotation_scheme_name(rotation) << ", inertia x " << inertia_factor << ": "
              << testing::cross_section_figures(s) << "\n";
    return s.encounter_cross_section;
  };
  const Estimate frozen = run(1, RotationScheme::frozen);
  const Estimate heavy = run(1000, RotationScheme::conserving);
  const Estimate turning = run(1, RotationScheme::conserving);
  EXPECT_LE(std::fabs(frozen.value - heavy.value), 3 * std::hypot(frozen.error, heavy.error))
      << "frozen " << frozen.value << " +/- " << frozen.error << ", heavy " << heavy.value << " +/- " << heavy.error;
  EXPECT_GT(frozen.value - turning.value, 3 * std::hypot(frozen.error, turning.error))
      << "frozen " << frozen.value << " +/- " << frozen.error << ", turning " << turning.value << " +/- "
      << turning.error;
}

}  // namespace
}  // namespace quorvant
