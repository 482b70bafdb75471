// Trajectory-method encounters on hand-built ions and gas: exactness of the
// integration without forces, the exits, the speed cap, wall events inside
// the encounter, joining capacity, box returns, the partner's exit speed and
// the conservation laws with a real force field.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "collision/collision.hpp"
#include "collision/force_cutoff.hpp"
#include "collision/trajectory_state.hpp"
#include "motion/rotation.hpp"
#include "support/tm_fixture.hpp"

namespace quorvant {
namespace {

using testing::minus;
using testing::norm;
using testing::TmFixture;

constexpr double kStep = TmFixture::kStep;
constexpr double kD = TmFixture::kSphere;

TEST(Trajectory, WithoutForcesTheMotionIsExactForConstantFieldAcceleration) {
  TmFixture f;
  const Vec3 v0{300, -50, 20};
  const Vec3 gas_v{310, -40, 25};
  const Vec3 offset{3e-10, 1e-10, 0};
  f.state.ion_vel = v0;
  f.state.ang_mom = {1e-34, -2e-34, 3e-34};  // turning changes nothing without forces
  f.params.velpotincrease = 2;
  f.add_gas(offset, gas_v);
  f.add_gas({2e-8, 0, 0}, {0, 0, 0});
  f.close_box();
  const double b = 1e12;
  const Vec3 x0 = f.state.ion_pos;
  const Vec3 xp0{x0[0] + offset[0], x0[1] + offset[1], x0[2] + offset[2]};

  TrajectoryTrace trace;
  const TrajectoryOutcome out = f.run(1, b, &trace);

  ASSERT_GE(trace.steps.size(), 30u);
  double t = 0;
  for (const TrajectoryTrace::Step& s : trace.steps) {
    t += s.dt;
    EXPECT_NEAR(s.x_ion[0], x0[0] + v0[0] * t + b * t * t, 1e-21);
    EXPECT_NEAR(s.x_ion[1], x0[1] + v0[1] * t, 1e-21);
    EXPECT_NEAR(s.x_ion[2], x0[2] + v0[2] * t, 1e-21);
    EXPECT_NEAR(s.v_ion[0], v0[0] + 2 * b * t, 1e-12);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(s.v_p[c], 2 * gas_v[c]);
      EXPECT_NEAR(s.x_p[c], xp0[c] + 2 * gas_v[c] * t, 1e-21);
    }
  }
  // Ends at the budget, with the partner's velocity still the scaled one.
  EXPECT_GE(out.t_m, f.params.t_finalb * (1 - 1e-12));
  EXPECT_LT(out.t_m, f.params.t_finalb + 1.5 * kStep);
  EXPECT_EQ(out.count, 1);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.v_p[c], 2 * gas_v[c], 1e-12);
}

TEST(Trajectory, EncountersThatEndAfterOneStep) {
  struct Case {
    const char* name;
    double t_finalb, first_event;
    Vec3 offset, gas_vel;
    double expected_t_m;
  };
  const Vec3 out_dir{0.6, 0.8, 0};
  const Case cases[] = {
      {"zero budget", 0, TmFixture::kFar, {3e-10, 0, 0}, {100, 0, 0}, kStep},
      {"zero budget, step cut at a wall event", 0, 0.3 * kStep, {3e-10, 0, 0}, {100, 0, 0}, 0.3 * kStep},
      {"partner leaves the sphere",
       1e-12,
       TmFixture::kFar,
       {out_dir[0] * kD * (1 - 1e-4), out_dir[1] * kD * (1 - 1e-4), 0},
       {out_dir[0] * 1000, out_dir[1] * 1000, 0},
       kStep},
  };
  for (const Case& k : cases) {
    TmFixture f;
    f.params.t_finalb = k.t_finalb;
    f.add_gas(k.offset, k.gas_vel);
    f.add_gas({2e-8, 0, 0}, {0, 0, 0});
    f.set_events({k.first_event}, {2}, {4});
    f.close_box();
    TrajectoryTrace trace;
    const TrajectoryOutcome out = f.run(1, 0, &trace);
    EXPECT_EQ(out.t_m, k.expected_t_m) << k.name;
    EXPECT_EQ(trace.iterations, 1) << k.name;
    EXPECT_EQ(out.count, 1) << k.name;
  }
}

TEST(Trajectory, SpeedCapScalesTheSpeedDownAndKeepsTheDirection) {
  const double maxvel = 1000;
  struct Case {
    double speed, expected;
  };
  const Case cases[] = {{2 * maxvel, maxvel}, {0.5 * maxvel, 0.5 * maxvel}};
  for (const Case& k : cases) {
    TmFixture f;
    f.params.maxvel = maxvel;
    f.params.t_finalb = 0;
    const Vec3 dir{1.0 / 3, 2.0 / 3, -2.0 / 3};
    f.state.ion_vel = {dir[0] * k.speed, dir[1] * k.speed, dir[2] * k.speed};
    f.add_gas({3e-10, 0, 0}, {0, 0, 0});
    f.close_box();
    f.run(1, 0);
    const double speed = norm(f.state.ion_vel);
    EXPECT_NEAR(speed, k.expected, 1e-15 * k.expected) << k.speed;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(f.state.ion_vel[c] / speed, dir[c], 1e-15) << k.speed;
  }
}

TEST(Trajectory, WallEventsCutTheStepAndAreProcessedAtItsEnd) {
  TmFixture f;
  f.params.t_finalb = 10 * kStep;
  const double v = 1000;
  f.add_gas({3e-10, 0, 0}, {0, 0, 0});
  // Molecule 2 reaches the upper x wall after 0.3 steps, molecule 3 the upper
  // y wall after 1.7 steps.
  f.add_gas({0, 0, 0}, {v, 0, 0});
  f.add_gas({0, 0, 0}, {0, v, 0});
  f.close_box();
  gas_component(f.state.gas_pos, 0, 1) = 3e-7 - v * 0.3 * kStep;
  gas_component(f.state.gas_pos, 1, 2) = 1e-7 - v * 1.7 * kStep;
  f.set_events({0.3 * kStep, 1.7 * kStep}, {2, 3}, {4, 5});
  const CopyState before = f.state;

  TrajectoryTrace trace;
  f.run(1, 0, &trace);

  ASSERT_GE(trace.steps.size(), 4u);
  EXPECT_EQ(trace.steps[0].dt, 0.3 * kStep);                   // cut at the first event
  EXPECT_EQ(trace.steps[1].dt, kStep);                         // next event 1.4 steps ahead
  EXPECT_NEAR(trace.steps[2].dt, 0.4 * kStep, 1e-12 * kStep);  // cut at the second
  EXPECT_EQ(trace.steps[3].dt, kStep);
  // Both molecules were reflected in the encounter's own gas, not in the copy's.
  EXPECT_EQ(gas_component(trace.gas.gas_vel, 0, 1), -v);
  EXPECT_EQ(gas_component(trace.gas.gas_vel, 1, 2), -v);
  EXPECT_EQ(f.state.gas_vel, before.gas_vel);
  EXPECT_EQ(f.state.gas_pos, before.gas_pos);
  EXPECT_EQ(f.state.events.event_time, before.events.event_time);
  EXPECT_EQ(f.state.events.event_particle, before.events.event_particle);
  EXPECT_EQ(f.state.events.event_code, before.events.event_code);
}

// Partner at 0.3 D; molecule 3 at 0.5 D and molecule 2 at 0.7 D, all moving
// with the ion, so that nobody leaves; molecule 4 far away has a wall event
// 3.5 steps ahead. Each join adds one budget of 5 steps.
TEST(Trajectory, JoiningCapacity) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double multmax, t_step_multi;
    double count;
    int full;
    int full_after;  // steps until the capacity was used up
  };
  const Case cases[] = {
      {0, kStep, 1, 0, 0},   {0.5, kStep, 1, 0, 0}, {nan, kStep, 1, 0, 0}, {1, kStep, 2, 1, 1},
      {1.5, kStep, 2, 1, 1}, {2, kStep, 3, 1, 2},   {5, kStep, 3, 0, 0},   {5, 1.0, 1, 0, 0},
  };
  for (const Case& k : cases) {
    TmFixture f;
    f.params.multmax = k.multmax;
    f.params.t_step_multi = k.t_step_multi;
    f.params.t_finalb = 5 * kStep;
    const Vec3 v{200, 100, 0};
    f.state.ion_vel = v;
    f.add_gas({0.3 * kD, 0, 0}, v);
    f.add_gas({0, 0.7 * kD, 0}, v);
    f.add_gas({0, 0, -0.5 * kD}, v);
    f.add_gas({5e-8, 0, 0}, {0, 0, 1000});
    f.close_box();
    f.set_events({3.5 * kStep}, {4}, {6});
    TrajectoryTrace trace;
    const TrajectoryOutcome out = f.run(1, 0, &trace);
    const std::string label =
        "multmax " + std::to_string(k.multmax) + ", t_step_multi " + std::to_string(k.t_step_multi);

    EXPECT_EQ(out.count, k.count) << label;
    EXPECT_EQ(trace.joining == Joining::full, k.full == 1) << label;
    const std::vector<std::int64_t> order{3, 2};
    ASSERT_EQ(trace.joined_idx.size(), static_cast<std::size_t>(k.count - 1)) << label;
    for (std::size_t j = 0; j < trace.joined_idx.size(); ++j) EXPECT_EQ(trace.joined_idx[j], order[j]) << label;
    // The call lasts one budget per molecule (to within the last step).
    EXPECT_GE(out.t_m, 5 * kStep * k.count * (1 - 1e-12)) << label;
    EXPECT_LT(out.t_m, 5 * kStep * k.count + 1.01 * kStep) << label;

    bool cut = false;
    for (const TrajectoryTrace::Step& s : trace.steps) cut = cut || s.dt < kStep;
    if (k.full == 1) {
      // Filled at the first step: no step change and no countdown afterwards.
      EXPECT_FALSE(cut) << label;
      EXPECT_NEAR(trace.gas.events.event_time[0], (3.5 - k.full_after) * kStep, 1e-12 * kStep) << label;
    } else {
      EXPECT_TRUE(cut) << label;
    }
  }
}

TEST(Trajectory, BoxReturnMovesPartnerAndJoinedMoleculeWithTheIon) {
  TmFixture f;
  const Vec3 v{2000, 0, 0};
  f.state.ion_vel = v;
  f.state.ion_pos[0] = 0.9 * 3e-7 - 1e-12;  // crosses 90 % of the box in the first step
  f.state.ref_pos = f.state.ion_pos;
  f.params.multmax = 2;
  f.params.t_step_multi = kStep;
  f.params.t_finalb = 5 * kStep;
  const Vec3 partner_offset{0, 3e-10, 0};
  const Vec3 joined_offset{0, 0, -4e-10};
  f.add_gas(partner_offset, v);
  f.add_gas(joined_offset, v);
  f.add_gas({-2e-8, 0, 0}, {0, 0, 0});
  f.close_box();
  const Vec3 unwrapped_before = f.state.unwrapped_pos;

  TrajectoryTrace trace;
  const TrajectoryOutcome out = f.run(1, 0, &trace);

  ASSERT_EQ(out.count, 2);
  EXPECT_LT(f.state.ion_pos[0], 0.5 * 3e-7);  // the ion did jump back
  const Vec3 partner_rel = minus(out.x_p, f.state.ion_pos);
  const Vec3 joined_rel = minus(trace.joined_pos[0], f.state.ion_pos);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(partner_rel[c], partner_offset[c], 1e-20) << c;
    EXPECT_NEAR(joined_rel[c], joined_offset[c], 1e-20) << c;
    // The unwrapped position counts the motion, not the jump.
    const double counted = f.state.unwrapped_pos[c] + (f.state.ion_pos[c] - f.state.ref_pos[c]);
    EXPECT_NEAR(counted, unwrapped_before[c] + v[c] * out.t_m, 1e-20) << c;
  }
}

// A three-atom ion with Lennard-Jones and induced-dipole terms of helium size,
// and a partner entering at the sphere's surface with an impact parameter.
void make_interacting(TmFixture& f, double velpotincrease) {
  const double eps = 2.1e-22;
  const double sigma = 3.0e-10;
  const double s6 = std::pow(sigma, 6);
  f.A = {24 * eps * s6};
  f.B = {48 * eps * s6 * s6};
  f.q = {0.6, -0.2, 0.6};
  f.set_coefficients();
  f.params.Force_const = 7e-33;
  f.params.velpotincrease = velpotincrease;
  f.params.t_finalb = 2e-11;
  f.params.multmax = 0;
  f.state.ang_mom = {0, 0, 0};
  f.add_gas({-0.97 * kD, 1.5e-10, 0.5e-10}, {900, 0, 0});
  f.close_box();
}

TEST(Trajectory, PartnerLeavesWithItsScaledEntrySpeed) {
  for (double factor : {1.0, 1.5}) {
    TmFixture f;
    make_interacting(f, factor);
    const Vec3 gas_v = gas_vector(f.state.gas_vel, 0);
    TrajectoryTrace trace;
    const TrajectoryOutcome out = f.run(1, 0, &trace);
    ASSERT_GT(trace.steps.size(), 100u);
    EXPECT_LT(out.t_m, f.params.t_finalb);  // it left the sphere
    EXPECT_NEAR(norm(out.v_p), factor * norm(gas_v), 1e-13 * norm(gas_v)) << factor;
    // The field did deflect it.
    EXPECT_GT(std::fabs(out.v_p[1]), 1.0) << factor;
  }
}

TEST(Trajectory, ConservesMomentumAndAngularMomentumThroughTheEncounter) {
  TmFixture f;
  make_interacting(f, 1.0);
  TrajectoryTrace trace;
  f.run(1, 0, &trace);
  ASSERT_GT(trace.steps.size(), 100u);

  const double m_w = f.params.m_w;
  const double m_p = f.params.mg;
  auto momentum = [&](const TrajectoryTrace::Step& s) {
    Vec3 p;
    for (int c = 0; c < 3; ++c) p[c] = m_w * s.v_ion[c] + m_p * s.v_p[c];
    return p;
  };
  auto cross = [](const Vec3& a, const Vec3& b) {
    return Vec3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const Vec3 origin = trace.steps.front().x_ion;
  auto angular = [&](const TrajectoryTrace::Step& s) {
    const Vec3 li = cross(minus(s.x_ion, origin), s.v_ion);
    const Vec3 lp = cross(minus(s.x_p, origin), s.v_p);
    Vec3 l;
    for (int c = 0; c < 3; ++c) l[c] = s.ang_mom[c] + m_w * li[c] + m_p * lp[c];
    return l;
  };
  const Vec3 p0 = momentum(trace.steps.front());
  const Vec3 l0 = angular(trace.steps.front());
  double spin_change = 0, momentum_change = 0, drift_p = 0, drift_l = 0;
  for (const TrajectoryTrace::Step& s : trace.steps) {
    spin_change = std::max(spin_change, norm(minus(s.ang_mom, trace.steps.front().ang_mom)));
    momentum_change = std::max(momentum_change, m_p * norm(minus(s.v_p, trace.steps.front().v_p)));
    drift_p = std::max(drift_p, norm(minus(momentum(s), p0)));
    drift_l = std::max(drift_l, norm(minus(angular(s), l0)));
  }
  ASSERT_GT(spin_change, 0);
  ASSERT_GT(momentum_change, 0);
  EXPECT_LT(drift_p, 1e-9 * momentum_change);
  EXPECT_LT(drift_l, 1e-3 * spin_change);
}

TEST(Trajectory, LeavesTheCopysGasAndEventsAsTheyWere) {
  TmFixture f;
  make_interacting(f, 1.0);
  // A second molecule joins and the gas is advanced, a wall event is processed.
  f.state.gas_pos.clear();
  f.state.gas_vel.clear();
  f.state.events = EventList{};
  f.add_gas({-0.97 * kD, 1.5e-10, 0.5e-10}, {900, 0, 0});
  f.add_gas({0.9 * kD, 0, 0}, {-500, 0, 0});
  f.add_gas({0, 0, 0}, {0, 0, 800});
  f.close_box();
  gas_component(f.state.gas_pos, 2, 2) = 1e-7 - 800 * 3.2 * kStep;
  f.set_events({3.2 * kStep}, {3}, {6});
  f.params.multmax = 3;
  f.params.t_step_multi = 10 * kStep;
  const CopyState before = f.state;

  TrajectoryTrace trace;
  double count = 0;
  trajectory_encounter(f.state, f.params, f.atom_ones, 1, FieldStep{}, f.host, count);
  EXPECT_EQ(count, 2);
  f.state = before;
  f.run(1, 0, &trace);
  ASSERT_EQ(trace.joined_idx.size(), 1u);
  EXPECT_NE(trace.gas.gas_pos, before.gas_pos);  // the encounter's gas did change
  EXPECT_EQ(gas_component(trace.gas.gas_vel, 2, 2), -800);

  EXPECT_EQ(f.state.gas_pos, before.gas_pos);
  EXPECT_EQ(f.state.gas_vel, before.gas_vel);
  EXPECT_EQ(f.state.events.event_time, before.events.event_time);
  EXPECT_EQ(f.state.events.event_particle, before.events.event_particle);
  EXPECT_EQ(f.state.events.event_code, before.events.event_code);
}

TEST(Trajectory, PartnerAtRestLeavesAtRest) {
  TmFixture f;
  f.params.t_finalb = 3 * kStep;
  f.add_gas({3e-10, 0, 0}, {0, 0, 0});
  f.close_box();
  const TrajectoryOutcome out = f.run(1, 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out.v_p[c], 0.0) << c;
}

TEST(Trajectory, NaNDistanceLeavesOnlyTheBudgetToEndTheCall) {
  TmFixture f;
  f.params.t_finalb = 4 * kStep;
  f.add_gas({3e-10, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0, 0});
  f.close_box();
  TrajectoryTrace trace;
  const TrajectoryOutcome out = f.run(1, 0, &trace);
  EXPECT_GE(trace.iterations, 4);
  EXPECT_GE(out.t_m, 4 * kStep * (1 - 1e-12));
}

}  // namespace
}  // namespace quorvant

namespace quorvant::testing {
namespace {

// A hand-built encounter with forces on, a molecule joining and the ion
// turning, under the exact field and under the cut-off field with R beyond
// every distance (no cell far, no atom cut): the cut-off field's body-frame
// evaluation, its torque sums and its unturned atoms give the same encounter
// up to the rounding of sums in another order. Afterwards the copy's atoms are where its orientation puts
// them once the pending turn is formed.
TEST(TrajectoryCutoff, WithNothingCutTheEncounterIsTheExactOne) {
  Vec3 v_ion[2], v_p[2], ang_mom[2];
  Quat quat[2];
  std::vector<double> atoms[2];
  double count[2];
  for (int cut = 0; cut < 2; ++cut) {
    TmFixture f;
    f.A = {2.6e-77, 1.0e-77, 1.0e-77};
    f.B = {1.5e-136, 0.4e-136, 0.4e-136};
    f.q = {0.5, 0.3, 0.2};
    f.params.Force_const = 1.1e-30;
    f.params.multmax = 2;
    f.params.t_step_multi = kStep;
    f.params.t_finalb = 3000 * kStep;
    f.set_coefficients();
    f.state.ion_vel = {300, -50, 20};
    f.state.ang_mom = {1e-34, -2e-34, 3e-34};
    f.add_gas({-0.9 * kD, 0.15 * kD, 0}, {2500, 0, 0});
    f.add_gas({0, 0.95 * kD, 0.1 * kD}, {0, -2000, 0});
    f.close_box();
    if (cut == 1) f.state.cutoff = build_cutoff_grid(f.state.atoms_body, f.params.charge_value, 1e-7);
    const TrajectoryOutcome out = f.run(1, 0);
    form_turned_atoms(f.state.atom_turn, f.state.atoms_body, f.state.atoms_space);
    v_ion[cut] = f.state.ion_vel;
    v_p[cut] = out.v_p;
    ang_mom[cut] = f.state.ang_mom;
    quat[cut] = f.state.quat;
    atoms[cut] = f.state.atoms_space;
    count[cut] = out.count;
  }
  EXPECT_EQ(count[0], 2) << "the second molecule joined";
  EXPECT_EQ(count[1], count[0]);
  EXPECT_GT(norm(minus(v_p[0], Vec3{2500, 0, 0})), 1.0) << "the forces deflected the partner";
  EXPECT_GT(norm(minus(ang_mom[0], Vec3{1e-34, -2e-34, 3e-34})), 1e-2 * norm(ang_mom[0])) << "the torque acted";
  // The sums' order differs, and a few thousand steps carry the rounding to
  // about 1e-9 of each figure; a wrong force or torque would be far off.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(v_ion[1][k], v_ion[0][k], 1e-7 * norm(v_ion[0])) << k;
    EXPECT_NEAR(v_p[1][k], v_p[0][k], 1e-7 * norm(v_p[0])) << k;
    EXPECT_NEAR(ang_mom[1][k], ang_mom[0][k], 1e-7 * norm(ang_mom[0])) << k;
  }
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(quat[1][k], quat[0][k], 1e-7) << k;
  ASSERT_EQ(atoms[1].size(), atoms[0].size());
  for (std::size_t i = 0; i < atoms[0].size(); ++i) EXPECT_NEAR(atoms[1][i], atoms[0][i], 1e-17) << i;
}

}  // namespace
}  // namespace quorvant::testing
