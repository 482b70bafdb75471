/*
 * Checks the dipole calculation and its two printed lines on small atom tables written out in the
 * tests, without running a simulation. compute_dipole forms the dipole twice, as a direct sum over
 * the atoms and through the centre of charge, and print_dipole writes the norm of the second and
 * the components of the first. The two agree for a charged ion, but a total charge of 0 leaves the
 * centre undefined.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quorvant/console_host.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// The norm line is matched by a regular expression because platforms may print NaN with or without
// a sign; the vector line is compared exactly.
struct DipoleCase {
  const char* what;
  std::vector<double> atoms;  // nat x 5, column-major
  std::int64_t nat;
  const char* norm_line_regex;
  const char* vector_line;
};

// 1 A * 1 e in debye: 1e-10 * 1.602e-19 / 3.34e-30 = 4.7964071856...
TEST(Dipole, PrintsNormOfChargeCentreDipoleAndComponentsOfDirectSum) {
  // The atom at (1,2,2) lies 3 A from the origin, so its norm is 3 * 4.796407 = 14.389222.
  const DipoleCase cases[] = {
      {"+1/-1 pair: neutral, so the centre and the first line are NaN",
       {0, 1, 0, 0, 0, 0, 1.5, 1.5, 1, -1},
       2,
       "Dipole moment value is given by -?nan Debyes \n",
       "Dipole moment vector value is given by -4.796407 0.000000 0.000000 Debyes \n"},
      {"one +1 atom at (1,2,2): both lines agree",
       {1, 2, 2, 1.5, 1},
       1,
       "Dipole moment value is given by 14\\.389222 Debyes \n",
       "Dipole moment vector value is given by 4.796407 9.592814 9.592814 Debyes \n"},
      {"empty atom table: zero vector, NaN norm",
       {},
       0,
       "Dipole moment value is given by -?nan Debyes \n",
       "Dipole moment vector value is given by 0.000000 0.000000 0.000000 Debyes \n"},
  };
  for (const DipoleCase& c : cases) {
    ConsoleHost host(nullptr, true);
    print_dipole(compute_dipole(ArrayView{c.atoms.data(), c.nat, 5}), host);
    EXPECT_THAT(host.lines(), ElementsAre(MatchesRegex(c.norm_line_regex), c.vector_line)) << c.what;
  }
}

TEST(Dipole, ChargeCentreDipoleMatchesDirectSumForChargedIon) {
  // Three atoms with total charge 1 (7 columns, the last two unread).
  const std::vector<double> atoms = {0.5, -1.0, 2.0,  0.25, 3.0, -0.75, 1.0, -2.0, 0.5, 1, 1,
                                     1,   0.6,  -0.2, 0.6,  9,   9,     9,   9,    9,   9};
  const DipoleMoment d = compute_dipole(ArrayView{atoms.data(), 3, 7});
  const double unit = 1e-10 * 1.602e-19 / 3.34e-30;
  // Without the unit the sums are 1.7, -0.9 and 1.3.
  const double expected[3] = {(0.5 * 0.6 + 1.0 * 0.2 + 2.0 * 0.6) * unit, (0.25 * 0.6 - 3.0 * 0.2 - 0.75 * 0.6) * unit,
                              (1.0 * 0.6 + 2.0 * 0.2 + 0.5 * 0.6) * unit};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(d.d1_debye[j], expected[j], 1e-12) << j;
    EXPECT_NEAR(d.d2_debye[j], d.d1_debye[j], 1e-12) << j;
  }
  EXPECT_NEAR(d.d2_norm, std::hypot(expected[0], expected[1], expected[2]), 1e-12);
}

}  // namespace
}  // namespace quorvant
