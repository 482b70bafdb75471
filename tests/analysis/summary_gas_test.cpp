// The summary's gas is the gas of the simulation's box: with a mixture whose
// count of species-2 molecules (ninteger) is not a whole number the set-up
// weighs ninteger molecules of species 2 as given when it sizes the box, and
// the summary's number density is that box's.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/summary.hpp"
#include "driver/setup.hpp"
#include "numerics/random.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"

namespace quorvant {
namespace {

constexpr double kHeliumMass = 6.6464731e-27;  // kg, species 2 (m(1)); species 1 is the example's mg

// The default example (200 molecules) as a mixture with `ninteger` molecules
// of helium, cut to one copy of a few steps.
OwnedParameters mixture_study(double ninteger) {
  OwnedParameters owned = testing::cut_example("default", 1, 20);
  const ArrayView& m = owned.record.m;
  std::vector<double> masses(m.data, m.data + m.numel());
  masses[0] = kHeliumMass;
  set_matrix_input(owned, "m", MatrixValue{m.rows, m.cols, masses});
  set_scalar_input(owned, "mixture", 1);
  set_scalar_input(owned, "ninteger", ninteger);
  return owned;
}

TEST(SummaryGas, NumberDensityIsThatOfTheBoxTheSetUpSized) {
  for (const double ninteger : {10.5, 10.9, 10.0}) {
    SCOPED_TRACE(::testing::Message() << "ninteger " << ninteger);
    OwnedParameters owned = mixture_study(ninteger);
    const ParameterRecord& p = owned.record;
    const double n = static_cast<double>(p.few.numel());
    // The box's gas mass, ninteger molecules of species 2 as given.
    const double box_mass = (n - ninteger) * p.mg + ninteger * kHeliumMass;

    // That is the mass the set-up sized the box with: [0, 3L] x [0, L] x [0, L].
    ConsoleHost setup_host(nullptr, false);
    seed_stream(7);
    const CopyState box = set_up_copy(p, 1, setup_host).state;
    const double L = std::pow(box_mass / p.density / 3, 1.0 / 3);
    ASSERT_EQ(box.wall_hi[1], L);
    ASSERT_EQ(box.wall_hi[0], 3 * L);

    ConsoleHost host(nullptr, false);
    ResultArrays results;
    Quorvant(owned.record, host, results);
    const PhysicalSummary s = compute_summary(owned.record, results);
    // n molecules in the box's volume box_mass / density, exactly.
    EXPECT_EQ(s.gas_number_density, p.density / (box_mass / n));
    // The same against the walls themselves, to rounding (the cube root).
    EXPECT_NEAR(s.gas_number_density * (box.wall_hi[0] * L * L) / n, 1, 1e-14);
    // The mean mass stays that of the molecules flown: the first
    // fix(ninteger) are of species 2.
    EXPECT_EQ(s.mean_gas_mass, ((n - 10) * p.mg + 10 * kHeliumMass) / n);
  }
}

}  // namespace
}  // namespace quorvant
