// A deferring record (the flight between contacts) leaves the atoms to be
// turned once when they are read; the atoms formed then are the bits that
// turning them at every step gives, for every scheme and step, with special
// values among the atoms and in the orientation.

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/conserving_rotation.hpp"
#include "motion/rigid_ion.hpp"
#include "motion/rotation.hpp"

namespace quorvant {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Ion {
  Quat quat{};
  Vec3 ang_mom = {3e-33, -1e-33, 2e-33};
  Vec3 ang_vel{};
  Vec3 charge_arm{};
  Vec3 charge_arm_body = {1.2e-10, -0.4e-10, 0.7e-10};
  Mat3 inv_inertia = {1.0e43, 0.1e43, -0.05e43, 0.1e43, 2.0e43, 0.2e43, -0.05e43, 0.2e43, 1.5e43};
  std::vector<double> atoms_space;
  std::vector<double> atoms_body;
  AtomTurn turn;

  RigidIon record(bool defer) {
    return {.quat = quat,
            .ang_mom = ang_mom,
            .ang_vel = ang_vel,
            .charge_arm = charge_arm,
            .charge_arm_body = charge_arm_body,
            .inv_inertia_body = inv_inertia,
            .atoms_space = atoms_space,
            .atoms_body = atoms_body,
            .turn = &turn,
            .defer_atoms = defer};
  }
};

enum class Step { written, half_kick, conserving, conserving_half_kick };

void take_step(Step step, const RigidIon& ion) {
  const Vec3 tau{2e-24, -1e-24, 5e-25};
  switch (step) {
    case Step::written:
      rotate_under_field(3e4, ion, 2e-13, 1.0);
      break;
    case Step::half_kick:
      rotate_with_half_kick(3e4, ion, 1e-13, tau, 1.0);
      break;
    case Step::conserving:
      rotate_conserving(3e4, ion, 2e-13, 1.0);
      break;
    case Step::conserving_half_kick:
      rotate_conserving_half_kick(3e4, ion, 1e-13, tau, 1.0);
      break;
  }
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  // An empty vector may have no storage at all, which memcmp may not be given.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

struct Case {
  std::string name;
  std::vector<double> atoms_body;
  Quat quat;
};

TEST(DeferredTurn, FormedAtomsAreTheBitsOfTurningAtEveryStep) {
  std::vector<double> many;
  for (int i = 0; i < 3 * 700; ++i) many.push_back(1e-10 * ((i * 37) % 101 - 50) / 7.0);  // past the stack buffer
  const Quat tilted{0.8, 0.3, -0.4, 0.35};
  const Case cases[] = {
      {"plain", {1e-10, 0, 0, 0, 2e-10, 0, -1e-10, -1e-10, 3e-10}, tilted},
      {"signed zeros", {-0.0, 0.0, -0.0, -0.0, -0.0, -0.0, 1e-10, -0.0, 0.0}, tilted},
      {"inf and nan atoms", {kInf, 0, 0, 0, -kInf, 1e-10, kNaN, 2e-10, 0}, tilted},
      {"nan orientation", {1e-10, 0, 0, 0, 2e-10, 0}, {kNaN, 0.3, -0.4, 0.35}},
      {"no atoms", {}, tilted},
      {"700 atoms", many, tilted},
  };
  for (const Step step : {Step::written, Step::half_kick, Step::conserving, Step::conserving_half_kick}) {
    for (const Case& c : cases) {
      const std::string where = c.name + ", step " + std::to_string(static_cast<int>(step));
      Ion eager, deferred;
      for (Ion* ion : {&eager, &deferred}) {
        ion->atoms_body = c.atoms_body;
        ion->atoms_space = c.atoms_body;
        ion->quat = c.quat;
      }
      for (int k = 0; k < 5; ++k) {
        take_step(step, eager.record(false));
        take_step(step, deferred.record(true));
      }
      EXPECT_FALSE(eager.turn.pending) << where;
      ASSERT_TRUE(deferred.turn.pending) << where;
      EXPECT_TRUE(same_bits(deferred.atoms_space, c.atoms_body)) << where << ": the deferring steps turned atoms";
      form_turned_atoms(deferred.turn, deferred.atoms_body, deferred.atoms_space);
      EXPECT_FALSE(deferred.turn.pending) << where;
      EXPECT_TRUE(same_bits(deferred.atoms_space, eager.atoms_space)) << where;
      EXPECT_EQ(std::memcmp(deferred.quat.data(), eager.quat.data(), sizeof(Quat)), 0) << where;
      EXPECT_EQ(std::memcmp(deferred.charge_arm.data(), eager.charge_arm.data(), sizeof(Vec3)), 0) << where;

      // An eager step after deferred ones overwrites the atoms and clears the
      // pending turn, so a later form changes nothing.
      take_step(step, deferred.record(true));
      take_step(step, eager.record(false));
      take_step(step, deferred.record(false));
      take_step(step, eager.record(false));
      EXPECT_FALSE(deferred.turn.pending) << where;
      form_turned_atoms(deferred.turn, deferred.atoms_body, deferred.atoms_space);
      EXPECT_TRUE(same_bits(deferred.atoms_space, eager.atoms_space)) << where;
    }
  }
}

}  // namespace
}  // namespace quorvant
