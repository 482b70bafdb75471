// The gas torque on the ion against the plain form written out here: the
// reaction on each atom as a vector, its cross product with the atom's offset
// into one array per component, and the blocked sum of each array. Every bit
// must agree, for ions below, at and above one summation block, with zeros,
// infinities, NaN payloads, subnormals and extreme magnitudes mixed in.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collision/torque.hpp"
#include "motion/rotation.hpp"
#include "numerics/numerics.hpp"
#include "support/bitwise.hpp"

namespace quorvant {
namespace {

using testing::expect_same_bits;
using testing::SpecialValueDraw;

struct TorqueInputs {
  std::vector<double> lj_atom, dip_atom, lj_sum, dip_sum, atoms_space;
  double m_p = 0;
};

Vec3 plain_torque(const TorqueInputs& in) {
  const std::size_t nat = in.atoms_space.size() / 3;
  std::vector<double> terms(3 * nat);
  for (std::size_t j = 0; j < nat; ++j) {
    Vec3 F;
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t i = j + c * nat;
      F[c] = (-in.lj_atom[i] - in.lj_sum[i]) - (in.m_p * in.dip_atom[i] + in.dip_sum[i]);
    }
    const Vec3 r{in.atoms_space[3 * j], in.atoms_space[3 * j + 1], in.atoms_space[3 * j + 2]};
    const Vec3 rf = cross(r, F);
    for (std::size_t c = 0; c < 3; ++c) terms[j + c * nat] = rf[c];
  }
  Vec3 tau;
  for (std::size_t c = 0; c < 3; ++c) tau[c] = blocked_sum(terms.data() + c * nat, static_cast<std::int64_t>(nat));
  return tau;
}

TEST(GasTorque, MatchesThePlainFormBitForBit) {
  SpecialValueDraw draw(23);
  std::vector<double> scratch;
  for (std::size_t nat : {0u, 1u, 2u, 7u, 8u, 100u, 1023u, 1024u, 1025u, 4100u}) {
    const int trials = nat > 1000 ? 6 : 60;
    for (int trial = 0; trial < trials; ++trial) {
      // Special values in a quarter of the trials, then now and then per entry.
      const double rate = trial % 4 == 0 ? 0.05 : 0.0;
      TorqueInputs in;
      for (auto* v : {&in.lj_atom, &in.dip_atom, &in.lj_sum, &in.dip_sum}) {
        v->resize(3 * nat);
        for (double& x : *v) x = trial % 3 == 0 ? draw.wide(600) : draw.any(1e-10, rate);
      }
      in.atoms_space.resize(3 * nat);
      for (double& x : in.atoms_space) x = draw.any(1e-10, rate);
      in.m_p = trial % 5 == 0 ? draw.any(1e-26, 0.5) : 6.6e-27;
      const Vec3 expected = plain_torque(in);
      const Vec3 got = gas_torque(in.lj_atom, in.dip_atom, in.m_p, in.lj_sum, in.dip_sum, in.atoms_space, scratch);
      expect_same_bits(got.data(), expected.data(), 3, "torque, " + std::to_string(nat) + " atoms");
    }
  }
}

// A torque that a plain sum would give exactly: two atoms on the x axis, the
// reaction along y, so tau = (0, 0, sum of x_j F_y,j).
TEST(GasTorque, LeverArmsAlongX) {
  TorqueInputs in;
  in.atoms_space = {1.0, 0.0, 0.0, -2.0, 0.0, 0.0};
  in.lj_atom = {0.0, 0.0, -3.0, -5.0, 0.0, 0.0};  // nat x 3: F_y = 3 and 5
  in.dip_atom.assign(6, 0.0);
  in.lj_sum.assign(6, 0.0);
  in.dip_sum.assign(6, 0.0);
  in.m_p = 1.0;
  std::vector<double> scratch;
  const Vec3 tau = gas_torque(in.lj_atom, in.dip_atom, in.m_p, in.lj_sum, in.dip_sum, in.atoms_space, scratch);
  EXPECT_EQ(tau[0], 0.0);
  EXPECT_EQ(tau[1], 0.0);
  EXPECT_EQ(tau[2], 1.0 * 3.0 + -2.0 * 5.0);
}

}  // namespace
}  // namespace quorvant
