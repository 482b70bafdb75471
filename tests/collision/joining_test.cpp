// Gas molecules joining a trajectory-method encounter: the entry search, the
// back-off toward the sphere's surface, the capacity rule and the activity
// bookkeeping with its effect on the time budget.

#include "collision/joining.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "quorvant/host.hpp"
#include "support/tm_fixture.hpp"

namespace quorvant {
namespace {

using testing::TmFixture;

// Exercises the joining operations one at a time on a few gas molecules placed around an ion at
// rest, without running a trajectory. JoinBench.build has to come first, as it fills the gas, the
// atom positions and the join table; a test then calls the search, join or inside check and looks
// at what changed in the shared trajectory state and table. Distances are written as multiples of
// the sphere radius kD and times as multiples of kStep. The state's count includes the partner,
// whereas row 0 of the table is the first molecule that joined after it.
constexpr double kStep = TmFixture::kStep;
constexpr double kD = TmFixture::kSphere;

// The join operations on a fixture's gas, with the ion at rest at its place.
struct JoinBench {
  TmFixture f;
  TrajectoryGas gas;
  // Initialised from f, so it has to be declared after f: members are constructed in declaration
  // order.
  TrajectoryState tr{f.state.ion_pos, f.state.ion_vel};
  JoinTable table;

  // Gas molecules at the given offsets from the ion; molecule 1 is the partner.
  void build(const std::vector<Vec3>& offsets, const std::vector<Vec3>& velocities) {
    // Needs a velocity for each offset. Molecules are numbered from one in the order added, which
    // makes the first one the partner.
    for (std::size_t i = 0; i < offsets.size(); ++i) f.add_gas(offsets[i], velocities[i]);
    f.close_box();
    gas = TrajectoryGas{f.state.gas_pos, f.state.gas_vel, f.state.events};
    tr.dt = kStep;
    tr.budget = f.params.t_finalb;
    tr.next_step = NextStep::beeman;
    tr.P = f.state.atoms_space;
    // Shifts the atoms from ion-centred to absolute positions. Coordinates are stored x, y, z per
    // atom, so j % 3 picks the axis: j = 4 is the y of the second atom.
    for (std::size_t j = 0; j < tr.P.size(); ++j) tr.P[j] += f.state.ion_pos[j % 3];
    // Comes after the molecules are added because the table is sized from their number. It also
    // reads multmax, so a test sets that parameter before calling build.
    join_prepare(table, f.params.multmax, f.state.gas_n(), f.state.nat());
  }
  TrajectoryContext ctx() {
    return TrajectoryContext{f.params, testing::column_view(f.atom_ones), f.state.contact_sq, f.host};
  }
  void search() {
    const TrajectoryContext c = ctx();
    join_search(table, tr, gas, c, 1);
  }
};

std::vector<Vec3> at_rest(std::size_t n) { return std::vector<Vec3>(n, Vec3{0, 0, 0}); }

TEST(Joining, SearchTakesTheNearestNewMoleculeInsideTheSphere) {
  struct Case {
    const char* name;
    std::vector<Vec3> offsets;
    std::int64_t expected;  // 0: nobody joins
  };
  // In the first case molecules 2, 3 and 4 are at 0.8, 0.6 and 0.5 D, so 4 is taken, although the
  // partner at 0.2 D is closer.
  const Case cases[] = {
      {"nearest inside wins", {{0.2 * kD, 0, 0}, {0, 0.8 * kD, 0}, {0, 0, -0.6 * kD}, {0.5 * kD, 0, 0}}, 4},
      {"equal distances: lower index", {{0.2 * kD, 0, 0}, {0, 0.6 * kD, 0}, {0, 0, -0.6 * kD}}, 2},
      {"partner never found", {{0.1 * kD, 0, 0}, {1.2 * kD, 0, 0}}, 0},
      {"nobody inside", {{0.1 * kD, 0, 0}, {0, 1.01 * kD, 0}, {0, 0, 2 * kD}}, 0},
  };
  for (const Case& k : cases) {
    JoinBench jb;
    jb.f.params.t_step_multi = kStep;
    jb.build(k.offsets, at_rest(k.offsets.size()));
    jb.search();
    EXPECT_EQ(jb.tr.count, k.expected == 0 ? 1 : 2) << k.name;
    EXPECT_EQ(jb.table.idx[0], k.expected) << k.name;
  }
}

TEST(Joining, MoleculesAlreadyJoinedAreNotFoundAgain) {
  JoinBench jb;
  jb.f.params.t_step_multi = kStep;
  // A capacity of five leaves room after two joins, so the last two searches find nobody because
  // no new molecule is left, not because joining has closed.
  jb.f.params.multmax = 5;
  jb.build({{0.1 * kD, 0, 0}, {0, 0.3 * kD, 0}, {0, 0, 0.4 * kD}}, at_rest(3));
  for (int i = 0; i < 4; ++i) jb.search();
  EXPECT_EQ(jb.tr.count, 3);
  EXPECT_EQ(jb.table.idx[0], 2);
  EXPECT_EQ(jb.table.idx[1], 3);
  EXPECT_EQ(jb.tr.joining, Joining::open);
}

TEST(Joining, GasIsAdvancedOnlyEveryTStepMulti) {
  JoinBench jb;
  // The threshold falls between whole steps: two searches add up to 2 steps and move nothing, and
  // the third reaches 3.
  jb.f.params.t_step_multi = 2.5 * kStep;
  const Vec3 v{1000, -300, 0};
  // Molecule 2 starts at 3 D, outside the sphere, so it does not join and its position shows the
  // gas flight alone.
  jb.build({{0.1 * kD, 0, 0}, {3 * kD, 0, 0}}, {{0, 0, 0}, v});
  const std::vector<double> start = jb.gas.gas_pos;
  jb.search();
  jb.search();
  EXPECT_EQ(jb.gas.gas_pos, start);
  EXPECT_DOUBLE_EQ(jb.tr.t_gas, 2 * kStep);
  jb.search();  // 3 steps >= 2.5: the gas flies the whole 3 steps at once
  // The counter returns to zero and does not keep the half step beyond the threshold, since all
  // three steps have been flown.
  EXPECT_EQ(jb.tr.t_gas, 0);
  EXPECT_NEAR(gas_component(jb.gas.gas_pos, 0, 1), gas_component(start, 0, 1) + v[0] * 3 * kStep, 1e-22);
  EXPECT_NEAR(gas_component(jb.gas.gas_pos, 1, 1), gas_component(start, 1, 1) + v[1] * 3 * kStep, 1e-22);
}

TEST(Joining, JoiningRaisesTheBudgetRestartsAndFillsTheCapacity) {
  struct Case {
    double multmax;
    Joining after_first, after_second;
  };
  // Joining closes once count, partner included, exceeds multmax. After one join count is 2, which
  // exceeds 1 and 1.5 but not 2; after two it is 3, which exceeds 2 but not 3.
  const Case cases[] = {{1, Joining::full, Joining::full},
                        {1.5, Joining::full, Joining::full},
                        {2, Joining::open, Joining::full},
                        {3, Joining::open, Joining::open}};
  for (const Case& k : cases) {
    JoinBench jb;
    jb.f.params.multmax = k.multmax;
    jb.f.params.velpotincrease = 1.5;
    jb.build({{0.1 * kD, 0, 0}, {0.5 * kD, 0, 0}, {0, 0.5 * kD, 0}}, {{0, 0, 0}, {10, 20, 30}, {0, 0, 0}});
    const TrajectoryContext c = jb.ctx();
    const double budget = jb.tr.budget;
    join_molecule(jb.table, jb.tr, jb.gas, c, 2);
    EXPECT_EQ(jb.tr.next_step, NextStep::verlet_start);
    EXPECT_EQ(jb.tr.count, 2);
    EXPECT_EQ(jb.tr.budget, budget + jb.f.params.t_finalb);
    // The velocity is scaled by velpotincrease on joining: 1.5 * (10, 20, 30).
    EXPECT_EQ(jb.table.vel[0], (Vec3{15, 30, 45}));
    EXPECT_EQ(jb.table.active[0], 1);
    EXPECT_EQ(jb.tr.joining, k.after_first) << k.multmax;
    if (jb.tr.joining == Joining::open) {
      join_molecule(jb.table, jb.tr, jb.gas, c, 3);
      EXPECT_EQ(jb.tr.joining, k.after_second) << k.multmax;
    }
  }
}

// Molecule 2 found on the x axis at `start` D from the ion, moving toward it:
// backing off moves it outward by `pass` D per pass.
TEST(Joining, BackOffPutsTheMoleculeNearTheSurface) {
  struct Case {
    const char* name;
    double start, pass, expected;
  };
  // Squared distances decide. Four passes of 0.13 lead from 0.5 to 1.02, outside, and the step
  // back in is 6/5 of a pass, ending at 0.864. Four passes of 0.124 give 0.996, whose square 0.992
  // is already between 0.99 and 1. The third start, 0.997, meets that condition at once.
  const Case cases[] = {
      {"overshoot: one step in from the outside", 0.5, 0.13, 1.02 - 0.13 * 6 / 5},
      {"stops between 0.99 D^2 and D^2", 0.5, 0.124, 0.996},
      {"already near the surface: not moved", 0.997, 0.13, 0.997},
      {"at rest: stays where it was found", 0.5, 0.0, 0.5},
  };
  for (const Case& k : cases) {
    JoinBench jb;
    jb.f.params.to_surface = 1;
    // One pass covers five time steps, so this speed moves the molecule by k.pass * D per pass.
    const double speed = k.pass * kD / (5 * kStep);
    jb.build({{0, 0.1 * kD, 0}, {k.start * kD, 0, 0}}, {{0, 0, 0}, {-speed, 0, 0}});
    const TrajectoryContext c = jb.ctx();
    join_molecule(jb.table, jb.tr, jb.gas, c, 2);
    EXPECT_NEAR(jb.table.pos[0][0] - jb.tr.x_ion[0], k.expected * kD, 1e-12 * kD) << k.name;
    EXPECT_EQ(jb.table.pos[0][1], jb.tr.x_ion[1]) << k.name;
  }
}

TEST(Joining, BackOffThatCannotReachTheSurfaceEndsWithAnError) {
  JoinBench jb;
  jb.f.params.to_surface = 1;
  // Each pass moves it by 5e-21 m: far too slow to get out.
  jb.build({{0, 0.1 * kD, 0}, {0.5 * kD, 0, 0}}, {{0, 0, 0}, {-1e-6, 0, 0}});
  const TrajectoryContext c = jb.ctx();
  try {
    join_molecule(jb.table, jb.tr, jb.gas, c, 2);
    FAIL() << "no error";
  } catch (const HostError& e) {
    EXPECT_NE(std::string(e.what()).find("to_surface"), std::string::npos) << e.what();
  }
  EXPECT_GE(jb.f.host.polls(), 1000000);  // polled on every pass
}

TEST(Joining, LeavingCostsTheBudgetOnceAndComingBackIsFree) {
  JoinBench jb;
  jb.f.params.multmax = 2;
  jb.build({{0.1 * kD, 0, 0}, {0.5 * kD, 0, 0}, {0, 0.6 * kD, 0}}, at_rest(3));
  const TrajectoryContext c = jb.ctx();
  join_molecule(jb.table, jb.tr, jb.gas, c, 2);
  join_molecule(jb.table, jb.tr, jb.gas, c, 3);
  const double budget = jb.tr.budget;
  const double t_finalb = jb.f.params.t_finalb;
  const double nan = std::numeric_limits<double>::quiet_NaN();

  // The result is the smallest squared distance among the partner's, passed in as an argument, and
  // those of the joined molecules at 0.5 and 0.6 D. Here the partner's 0.01 D^2 wins.
  EXPECT_NEAR(join_check_inside(jb.table, jb.tr, c, 0.01 * kD * kD), 0.01 * kD * kD, 1e-9 * kD * kD);
  EXPECT_EQ(jb.tr.budget, budget);

  jb.table.pos[0][0] += 2 * kD;  // molecule 2 goes out
  // Molecule 2 is now at 2.5 D and the partner is given as 1.5 D^2, so molecule 3 at 0.6 D
  // supplies the minimum of 0.36 D^2.
  EXPECT_NEAR(join_check_inside(jb.table, jb.tr, c, 1.5 * kD * kD), 0.36 * kD * kD, 1e-9 * kD * kD);
  EXPECT_EQ(jb.table.active[0], 0);
  EXPECT_EQ(jb.tr.budget, budget - t_finalb);
  // A repeated check with molecule 2 still outside must not charge again; only the change from
  // active to inactive costs one t_finalb.
  join_check_inside(jb.table, jb.tr, c, 1.5 * kD * kD);
  EXPECT_EQ(jb.tr.budget, budget - t_finalb);

  jb.table.pos[0][0] -= 2 * kD;  // and back in
  // A NaN compares false with everything, so it must not become the running minimum; molecule 2,
  // back at 0.5 D, gives 0.25 D^2.
  EXPECT_NEAR(join_check_inside(jb.table, jb.tr, c, nan), 0.25 * kD * kD,
              1e-9 * kD * kD);  // NaN partner distance skipped
  EXPECT_EQ(jb.table.active[0], 1);
  // Returning makes the molecule active again but does not give back the time taken off when it
  // left.
  EXPECT_EQ(jb.tr.budget, budget - t_finalb);
}

}  // namespace
}  // namespace quorvant
