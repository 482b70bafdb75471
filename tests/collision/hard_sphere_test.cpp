// One hard-sphere encounter between a gas particle and the rigid molecular ion.

#include "collision/hard_sphere_internal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collision/collision.hpp"
#include "motion/rotation.hpp"
#include "quorvant/host.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

// Sends one gas particle at an ion of rigid spheres and compares the result with two-body
// mechanics, conservation laws or a step-by-step replay. A Scene is turned by build into a World
// holding the copy state and parameters, and the encounter then runs either through run or by a
// direct call when an error, an interrupt or an immediate end is expected. The encounter changes
// the ion inside world.state, while the particle's final velocity is reported in the
// HardSphereOutcome, so tests keep whatever starting values they need beforehand.
constexpr double kA = 1e-10;  // angstrom in metres

struct Atom {
  Vec3 pos;       // body frame, angstrom
  double radius;  // angstrom
};

// Units are mixed: atoms are given in angstrom, but the gas position, gas radius and contact
// distance are in metres.
struct Scene {
  std::vector<Atom> atoms;
  Vec3 gas_pos;  // partner, m
  Vec3 gas_vel;
  // Counted from one, as the encounter expects. It must lie in 1 to gas_n, because build uses it
  // to index the gas arrays.
  std::int64_t partner = 1;
  std::int64_t gas_n = 3;
  double gas_radius = 1.5 * kA;
  double contact = 10 * kA;
  Mat3 inertia_inverse{1e45, 0, 0, 0, 2e45, 0, 0, 0, 1.5e45};  // 1/(kg m^2), body frame
};

// The view params.m points into masses. Moving a World keeps that buffer and so the view, but the
// view in a copied World would still refer to the masses of the one it was copied from.
struct World {
  CopyState state;
  ParameterRecord params;
  std::vector<double> masses{9.0e-26, 3.0e-26};
};

// A copy state built by hand: ion at rest at the origin in its body
// orientation, the partner in column `partner`, the other gas particles far away.
World build(const Scene& scene) {
  World world;
  CopyState& s = world.state;
  const std::size_t n = static_cast<std::size_t>(scene.gas_n);
  // Everything is filled with the far-away values first and the partner's column overwritten
  // afterwards. At 1e-6 m on each axis the others are thousands of angstrom away, against a
  // contact distance of 10.
  s.gas_pos.assign(3 * n, 1e-6);
  s.gas_vel.assign(3 * n, -300.0);
  s.gas_radius.assign(n, scene.gas_radius);
  set_gas_vector(s.gas_pos, static_cast<std::size_t>(scene.partner - 1), scene.gas_pos);
  set_gas_vector(s.gas_vel, static_cast<std::size_t>(scene.partner - 1), scene.gas_vel);
  s.gas_count = static_cast<double>(n);
  s.contact = scene.contact;
  // The square is stored separately from the distance, so a test that changes one has to change
  // both.
  s.contact_sq = scene.contact * scene.contact;

  const std::size_t nat = scene.atoms.size();
  s.atom_rows = static_cast<std::int64_t>(nat);
  s.atom_cols = 5;
  s.atom_table.assign(5 * nat, 0.0);
  s.atoms_body.resize(3 * nat);
  for (std::size_t i = 0; i < nat; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      // The same coordinates go into two layouts. The table is column-major and in angstrom, while
      // atoms_body holds x, y, z together for each atom and is in metres. For the z of the second
      // of three atoms these are indices 1 + 2 * 3 = 7 and 3 * 1 + 2 = 5.
      s.atom_table[i + c * nat] = scene.atoms[i].pos[c];
      s.atoms_body[3 * i + c] = scene.atoms[i].pos[c] * kA;
    }
    s.atom_table[i + 3 * nat] = scene.atoms[i].radius;
  }
  // Space and body coordinates coincide only because the quaternion set next is the identity. For
  // the same reason the impulse tensor can start as a plain copy of the body-frame inverse
  // inertia. A test starting from another orientation would have to set all of these consistently.
  s.atoms_space = s.atoms_body;
  s.quat = {1, 0, 0, 0};
  s.inv_inertia_body = scene.inertia_inverse;
  s.impulse_tensor = scene.inertia_inverse;

  ParameterRecord& p = world.params;
  p.m_w = 1.5e-25;
  p.mg = 6.6e-26;
  p.m = ArrayView{world.masses.data(), 1, 2};
  // With mixture at zero the partner's mass is mg, unless a test sets mixture and ninteger after
  // build.
  p.mixture = 0;
  p.ninteger = 0;
  p.enhance = 0;
  return world;
}

double run(World& world, std::int64_t partner, HardSphereOutcome& outcome, double b = 0.0, double E = 0.0) {
  testing::RecordingHost host;
  // FieldStep takes E before b, the reverse of this helper's own parameter order. Both default to
  // zero, which means no field.
  const double t = hard_sphere_encounter_with_limit(world.state, world.params, partner, FieldStep{E, b}, host,
                                                    kHardSphereMaxSteps, &outcome);
  // Holds for each run made through this helper: the host is polled once per counted step, so a
  // long encounter stays interruptible.
  EXPECT_EQ(host.polls(), outcome.steps);
  return t;
}

Vec3 momentum(double m_g, const Vec3& w, double m_w, const Vec3& v) {
  return {m_g * w[0] + m_w * v[0], m_g * w[1] + m_w * v[1], m_g * w[2] + m_w * v[2]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

TEST(HardSphere, OneAtomAtTheCentreCollidesLikeTwoSpheres) {
  struct Case {
    Vec3 gas_pos, gas_vel, ion_vel;
    double m_w;
  };
  const Case cases[] = {
      {{6 * kA, 0, 0}, {-600, 0, 0}, {0, 0, 0}, 1.5e-25},                      // head on
      {{6 * kA, 1.2 * kA, -0.5 * kA}, {-500, 30, 0}, {40, -20, 10}, 1.5e-25},  // glancing
      {{-2 * kA, 6 * kA, 0.3 * kA}, {20, -700, 5}, {0, 100, 0}, 6.6e-26},      // equal masses
  };
  for (const Case& k : cases) {
    Scene scene;
    scene.atoms = {{{0, 0, 0}, 2.0}};
    scene.gas_pos = k.gas_pos;
    scene.gas_vel = k.gas_vel;
    World world = build(scene);
    // The ion's mass and velocity are set after build, which fills in its own defaults.
    world.params.m_w = k.m_w;
    world.state.ion_vel = k.ion_vel;
    HardSphereOutcome outcome;
    run(world, 1, outcome);
    // A second impulse would make the velocity change a sum of two, and no single normal could be
    // read from it.
    ASSERT_EQ(outcome.impulses, 1);
    const double m_g = world.params.mg;
    const Vec3 dv{world.state.ion_vel[0] - k.ion_vel[0], world.state.ion_vel[1] - k.ion_vel[1],
                  world.state.ion_vel[2] - k.ion_vel[2]};
    // The velocity change lies along the contact normal; its size is the
    // two-sphere impulse over the ion mass, with the approach velocity along n.
    const double dv_norm = norm(dv);
    ASSERT_GT(dv_norm, 0.0);
    Vec3 n{-dv[0] / dv_norm, -dv[1] / dv_norm, -dv[2] / dv_norm};  // j < 0 on approach
    const Vec3 v_rel{k.gas_vel[0] - k.ion_vel[0], k.gas_vel[1] - k.ion_vel[1], k.gas_vel[2] - k.ion_vel[2]};
    // Elastic two-sphere impulse along n. Head on, the approach velocity is -600 m/s and the
    // masses are 6.6e-26 and 1.5e-25, so the ion changes by 2 * 6.6e-26 * (-600) / 2.16e-25, about
    // -367 m/s. With equal masses j / m_w is just the approach velocity.
    const double j = 2 * m_g * k.m_w * dot(v_rel, n) / (m_g + k.m_w);
    ASSERT_LT(dot(v_rel, n), 0.0);
    // Since n was taken from dv itself, this line compares sizes. The direction is covered by the
    // sign of the approach above and of the separation below.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(dv[c], j * n[c] / k.m_w, 1e-10 * dv_norm);
    // The normal points from the atom to the gas particle: the particle ends
    // up moving away along it.
    EXPECT_GT(dot(outcome.gas_vel, n) - dot(world.state.ion_vel, n), 0.0);
    // A lever arm along the normal gives no torque.
    EXPECT_LT(norm(world.state.ang_mom), 1e-12 * std::fabs(j) * 2 * kA);
  }
}

TEST(HardSphere, ImpulsesConserveMomentumAndLeaveTheGasArraysAlone) {
  struct Case {
    Vec3 gas_pos, gas_vel;
  };
  const Case cases[] = {
      {{6 * kA, 0.7 * kA, 0.2 * kA}, {-800, 0, 0}},
      {{0.5 * kA, -6 * kA, 1.0 * kA}, {0, 650, -40}},
      {{-1 * kA, 1 * kA, 7 * kA}, {30, -20, -900}},
      {{5 * kA, 4 * kA, 0}, {-600, -500, 0}},
  };
  for (const Case& k : cases) {
    Scene scene;
    scene.atoms = {{{1.2, 0.0, 0.0}, 1.6}, {{-0.6, 1.0, 0.3}, 1.4}, {{-0.6, -1.0, -0.3}, 1.2}};
    scene.gas_pos = k.gas_pos;
    scene.gas_vel = k.gas_vel;
    scene.partner = 2;
    World world = build(scene);
    // Copies taken before the run, because the encounter works on the state that owns these arrays
    // and must leave them unchanged.
    const std::vector<double> gas_pos = world.state.gas_pos;
    const std::vector<double> gas_vel = world.state.gas_vel;
    const double m_g = world.params.mg, m_w = world.params.m_w;
    const Vec3 before = momentum(m_g, k.gas_vel, m_w, world.state.ion_vel);
    HardSphereOutcome outcome;
    run(world, 2, outcome);
    // With three atoms the particle may strike more than once. Momentum is conserved by each
    // impulse, so that check holds for any number of them.
    ASSERT_GE(outcome.impulses, 1);
    const Vec3 after = momentum(m_g, outcome.gas_vel, m_w, world.state.ion_vel);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[c], before[c], 1e-13 * norm(before));
    EXPECT_EQ(world.state.gas_pos, gas_pos);
    EXPECT_EQ(world.state.gas_vel, gas_vel);
    if (outcome.impulses == 1) {
      // One impulse at the starting orientation, where the impulse tensor is
      // the inverse inertia: translational plus rotational energy is kept.
      const Vec3& L = world.state.ang_mom;
      // The tensor times L is the angular velocity, so half of L . ML is the rotational energy.
      const Vec3 ML = mat3_times(world.state.impulse_tensor, L);
      // The ion starts at rest and without spin, so the whole initial energy is the gas
      // particle's.
      const double e0 = 0.5 * m_g * dot(k.gas_vel, k.gas_vel);
      const double e1 = 0.5 * m_g * dot(outcome.gas_vel, outcome.gas_vel) +
                        0.5 * m_w * dot(world.state.ion_vel, world.state.ion_vel) + 0.5 * dot(L, ML);
      // Makes sure the hit was off centre; with L = 0 the energy balance would not test the
      // rotational part.
      EXPECT_GT(norm(L), 0.0);
      EXPECT_NEAR(e1, e0, 1e-12 * e0);
    }
  }
}

TEST(HardSphere, WithoutOverlapTheIonOnlyAcceleratesAndTurns) {
  Scene scene;
  scene.atoms = {{{1.0, 0.0, 0.0}, 1.0}, {{-1.0, 0.5, 0.0}, 1.0}};
  // The start is about 12.8 A from the ion, within the sqrt(2) * 10 A at which an encounter ends.
  // The path at y = 8 A stays clear of the atoms, whose contact needs a centre distance of 2.5 A.
  scene.gas_pos = {-10 * kA, 8 * kA, 0.5 * kA};
  scene.gas_vel = {500, 0, 0};
  World world = build(scene);
  CopyState& s = world.state;
  s.ion_vel = {120, -40, 15};
  s.ang_mom = {1e-33, -2e-33, 5e-34};
  s.charge_arm_body = {0.3 * kA, 0.2 * kA, -0.1 * kA};
  world.params.enhance = 1;
  const double E = 2e6, b = 1e12;
  // A full copy of the state, needed because the replay must begin from exactly the same
  // orientation, velocity and angular momentum.
  const CopyState start = s;

  HardSphereOutcome outcome;
  const double t = run(world, 1, outcome, b, E);
  EXPECT_EQ(outcome.impulses, 0);
  ASSERT_GT(outcome.steps, 100);

  // Replay: the exit step moves and turns the ion too, and is not counted.
  CopyState replay = start;
  double elapsed = 0;
  for (std::int64_t i = 0; i <= outcome.steps; ++i) {
    rotate_hard_sphere_step(E, rigid_ion_of(replay), 1);
    // The products are grouped as (2 * b) * 1e-14, which gives 0.02 m/s per step. Floating-point
    // products depend on their grouping, and the result is compared with EXPECT_EQ.
    replay.ion_vel[0] = replay.ion_vel[0] + (2 * b) * 1e-14;
    // Time is built up by repeated addition because t is compared exactly; steps * 1e-14 could
    // differ in the last bits.
    if (i < outcome.steps) elapsed += 1e-14;
  }
  EXPECT_EQ(t, elapsed);
  EXPECT_EQ(s.ion_vel, replay.ion_vel);
  EXPECT_EQ(s.ang_mom, replay.ang_mom);
  EXPECT_EQ(s.ang_vel, replay.ang_vel);
  EXPECT_EQ(s.quat, replay.quat);
  EXPECT_EQ(s.atoms_space, replay.atoms_space);
  EXPECT_EQ(s.charge_arm, replay.charge_arm);
  EXPECT_NE(s.quat, start.quat);
  EXPECT_NE(s.ang_mom, start.ang_mom);  // the field torque acts
  // The gas particle flew straight.
  EXPECT_EQ(outcome.gas_vel, scene.gas_vel);
  // The ion's centre moved with its velocity plus the field.
  const double steps = static_cast<double>(outcome.steps + 1);
  // The y component is used because the field accelerates the ion along x only, so its y velocity
  // stays at -40 m/s and the displacement is a simple product.
  EXPECT_NEAR(s.ion_pos[1], start.ion_vel[1] * 1e-14 * steps, 1e-9 * kA);
}

TEST(HardSphere, MixturePicksThePartnersMass) {
  struct Case {
    double mixture, ninteger;
    std::int64_t partner;
    bool first_of_m;
  };
  // The first mass applies if mixture equals 1 and the partner's number is at most ninteger. With
  // ninteger 2, partner 2 gets it and partner 3 does not; a mixture of 0 or 2 always gives mg.
  const Case cases[] = {
      {1, 2, 2, true}, {1, 2, 3, false}, {1, 3, 1, true}, {0, 3, 1, false}, {1, 0, 1, false}, {2, 3, 1, false},
  };
  for (const Case& k : cases) {
    Scene scene;
    scene.atoms = {{{0, 0, 0}, 2.0}};
    scene.gas_pos = {6 * kA, 0, 0};
    scene.gas_vel = {-600, 0, 0};
    scene.partner = k.partner;
    World world = build(scene);
    world.params.mixture = k.mixture;
    world.params.ninteger = k.ninteger;
    HardSphereOutcome outcome;
    run(world, k.partner, outcome);
    ASSERT_EQ(outcome.impulses, 1);
    const double m_g = k.first_of_m ? world.masses[0] : world.params.mg;
    const double m_w = world.params.m_w;
    // The two masses give clearly different answers: -450 m/s for 9.0e-26 and about -367 m/s for
    // mg, so a wrong choice cannot pass.
    const double expected = 2 * m_g * (-600.0) / (m_g + m_w);  // head on: n = +x
    EXPECT_NEAR(world.state.ion_vel[0], expected, 1e-12 * std::fabs(expected))
        << "mixture " << k.mixture << " ninteger " << k.ninteger << " partner " << k.partner;
  }
}

TEST(HardSphere, DeepestAtomIsResolvedAndTheLowerNumberWinsATie) {
  struct Case {
    std::vector<Atom> atoms;
    std::int64_t first;
  };
  // The particle flies in along the x axis and moves 0.09 A per step. A tied pair is reached at x
  // = sqrt(3^2 - 1.5^2), about 2.6 A, by both atoms in the same step. In the third case atom 2 is
  // met 0.3 A earlier, before atom 1 overlaps at all. In the last case atom 1 sits 3 A off the
  // axis, beyond its contact distance of 2.5 A, so the tie is between atoms 2 and 3.
  const Case cases[] = {
      {{{{0, 1.5, 0}, 1.5}, {{0, -1.5, 0}, 1.5}}, 1},    // equal depths
      {{{{0, -1.5, 0}, 1.5}, {{0, 1.5, 0}, 1.5}}, 1},    // equal depths, mirrored
      {{{{0, 1.5, 0}, 1.5}, {{0.3, -1.5, 0}, 1.5}}, 2},  // atom 2 nearer the gas
      {{{{0, 0, 3}, 1.0}, {{0, 1.5, 0}, 1.5}, {{0, -1.5, 0}, 1.5}}, 2},
  };
  for (const Case& k : cases) {
    Scene scene;
    scene.atoms = k.atoms;
    scene.gas_pos = {7 * kA, 0, 0};
    scene.gas_vel = {-900, 0, 0};
    World world = build(scene);
    HardSphereOutcome outcome;
    run(world, 1, outcome);
    EXPECT_EQ(outcome.first_atom, k.first);
  }
}

TEST(HardSphere, FarAwayAfterTheFirstMoveTakesNoTime) {
  Scene scene;
  scene.atoms = {{{0, 0, 0}, 2.0}};
  scene.gas_pos = {14.2 * kA, 0, 0};  // just beyond sqrt(2) * 10 A
  scene.gas_vel = {0, 0, 0};
  World world = build(scene);
  world.state.ion_vel = {-1000, 0, 0};  // a step of 0.1 A does not bring it back inside
  testing::RecordingHost host;
  EXPECT_EQ(hard_sphere_encounter(world.state, world.params, 1, FieldStep{}, host), 0.0);
  EXPECT_EQ(host.polls(), 0);
  // The ion has still made its first move of 0.1 A, although the encounter returns zero time and
  // the host was not polled.
  EXPECT_EQ(world.state.ion_pos[0], -1000 * 1e-14);
}

TEST(HardSphere, EncounterThatCannotEndIsBoundedAndInterruptible) {
  Scene scene;
  scene.atoms = {{{0, 0, 0}, 2.0}};
  scene.gas_pos = {6 * kA, 0, 0};
  // With equal velocities the separation stays at 6 A, above the 3.5 A of contact and below the
  // 14.1 A where the encounter would end, so neither event can occur.
  scene.gas_vel = {300, 100, 0};  // travels with the ion
  scene.partner = 3;
  World world = build(scene);
  world.state.ion_vel = {300, 100, 0};
  {
    testing::RecordingHost host;
    try {
      // A limit of 2000 steps reaches the bound quickly; each of them must have polled the host
      // once.
      hard_sphere_encounter_with_limit(world.state, world.params, 3, FieldStep{}, host, 2000);
      ADD_FAILURE() << "no error at the step bound";
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), kEncounterNotEnded);
      EXPECT_NE(std::string(error.what()).find("gas particle 3"), std::string::npos) << error.what();
    }
    EXPECT_EQ(host.polls(), 2000);
  }
  {
    // The first half has moved the ion, so the state is built anew. The ion's velocity must then
    // be set again, since build leaves the ion at rest.
    world = build(scene);
    world.state.ion_vel = {300, 100, 0};
    // This host interrupts on its 25th poll, and the encounter must stop right there without
    // another poll.
    testing::RecordingHost host(25);
    EXPECT_THROW(hard_sphere_encounter(world.state, world.params, 3, FieldStep{}, host), InterruptError);
    EXPECT_EQ(host.polls(), 25);
  }
}

TEST(HardSphere, BadPartnerOrAtomTableIsAHostError) {
  Scene scene;
  scene.atoms = {{{0, 0, 0}, 2.0}};
  scene.gas_pos = {6 * kA, 0, 0};
  scene.gas_vel = {-600, 0, 0};
  struct Case {
    std::int64_t partner;
    std::int64_t atom_cols;
    const char* identifier;
  };
  // Partners 0 and 4 lie just outside the valid range 1 to 3. A table of three columns holds the
  // coordinates but not the radius, which sits in the fourth.
  const Case cases[] = {{0, 5, "quorvant:badPartner"}, {4, 5, "quorvant:badPartner"}, {1, 3, "quorvant:badAtomTable"}};
  for (const Case& k : cases) {
    World world = build(scene);
    // The bad values are applied after build. The partner number goes to the encounter alone,
    // because build would use it as an index.
    world.state.atom_cols = k.atom_cols;
    testing::RecordingHost host;
    try {
      hard_sphere_encounter(world.state, world.params, k.partner, FieldStep{}, host);
      ADD_FAILURE() << "no error for partner " << k.partner;
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), k.identifier);
    }
  }
}

}  // namespace
}  // namespace quorvant
