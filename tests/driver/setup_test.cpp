// Per-copy set-up: the draws it makes, the world it builds, and the inputs it rejects.

#include "driver/setup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "driver/setup_steps.hpp"
#include "numerics/random.hpp"
#include "quorvant/console_host.hpp"
#include "support/gas_arrays.hpp"

namespace quorvant {
namespace {

using setup_detail::Placement;

constexpr double kB = 1.38e-23;

// Inputs for a small gas box; the storage behind the views lives here.
struct World {
  explicit World(int n_gas) : few(n_gas, 1.0) {
    atoms = {1, 3, 0, 2, 0, 0, 0.5, 0.7, 1, 1};  // two atoms, columns x y z r q
    inv_inertia = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    inertia = {1, 0.5, 0, 0.5, 2, 0, 0, 0, 3};
    com = {1, 0.5, 0};
    masses = {1.3e-26};
    p.DATA_atomsr = {atoms.data(), 2, 5};
    p.I_minvc = {inv_inertia.data(), 3, 3};
    p.I_m = {inertia.data(), 3, 3};
    p.center_of_mass = {com.data(), 1, 3};
    p.m = {masses.data(), 1, 1};
    p.T = 300;
    p.mg = 6.6e-27;
    p.dia = 1e-15;
    p.omegax = 1;
    p.omegay = 2;
    p.omegaz = 3;
    p.enhance = 2;
    p.practdist = 1e-5;
    p.enldom = 1;
    p.velguess = 150;
    refresh();
  }
  // M / density / 3 = 8e-24, so that L is 2e-8 m.
  void refresh() {
    p.few = {few.data(), 1, static_cast<std::int64_t>(few.size())};
    const double n = static_cast<double>(few.size());
    const double mass = p.mixture == 1 ? (n - p.ninteger) * p.mg + p.ninteger * masses[0] : n * p.mg;
    p.density = mass / 2.4e-23;
  }
  std::vector<double> atoms, inv_inertia, inertia, com, masses, few;
  ParameterRecord p;
};

// The velocity draws a set-up should make: attempts until the temperature is accepted.
struct VelocityReplay {
  std::vector<double> vx, vy, vz;
  double temperature = 0;
  int attempts = 0;
};

VelocityReplay replay_velocities(const ParameterRecord& p, std::size_t n) {
  VelocityReplay r;
  r.vx.resize(n);
  r.vy.resize(n);
  r.vz.resize(n);
  const bool mixture = p.mixture == 1;
  const std::size_t n2 = mixture ? static_cast<std::size_t>(p.ninteger) : 0;
  const double sg = std::sqrt(p.T * kB / p.mg);
  const double sm = std::sqrt(p.T * kB / p.m.element(1));
  do {
    for (auto* row : {&r.vx, &r.vy, &r.vz})
      for (std::size_t j = 0; j < n; ++j) (*row)[j] = sg * draw_normal();
    if (mixture)
      for (auto* row : {&r.vx, &r.vy, &r.vz})
        for (std::size_t j = 0; j < n2; ++j) (*row)[j] = sm * draw_normal();
    double heavy = 0, light = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const double e = (r.vx[j] * r.vx[j] + r.vy[j] * r.vy[j]) + r.vz[j] * r.vz[j];
      (j < n2 ? heavy : light) += e;
    }
    const double count = static_cast<double>(n);
    r.temperature =
        mixture ? (((p.m.element(1) * heavy + p.mg * light) / count) / 3) / kB : (((light / count) * p.mg) / 3) / kB;
    ++r.attempts;
  } while (std::fabs(r.temperature - p.T) / p.T > 5e-5);
  return r;
}

struct DrawCase {
  const char* name;
  int n_gas;
  double mixture, ninteger;
  double seed;
};

// Without repairs the set-up draws the velocity attempts, then 3N uniforms
// for the first placement, and nothing else.
TEST(SetUpCopy, DrawsVelocitiesUntilAcceptedThenThePlacement) {
  const DrawCase cases[] = {
      {"one species", 4, 0, 0, 17},
      {"mixture", 6, 1, 2, 23},
      {"mixture, all species 2", 3, 1, 3, 5},
  };
  for (const DrawCase& c : cases) {
    World w(c.n_gas);
    w.p.mixture = c.mixture;
    w.p.ninteger = c.ninteger;
    w.refresh();
    ConsoleHost host(nullptr, true);
    seed_stream(c.seed);
    const CopySetup setup = set_up_copy(w.p, 3, host);
    const std::uint32_t word = draw_uint32();

    const std::size_t n = static_cast<std::size_t>(c.n_gas);
    seed_stream(c.seed);
    const VelocityReplay v = replay_velocities(w.p, n);
    std::vector<double> u(3 * n);
    for (double& value : u) value = draw_uniform();
    EXPECT_EQ(word, draw_uint32()) << c.name;
    EXPECT_GT(v.attempts, 1) << c.name;
    EXPECT_EQ(setup.kinetic_temperature, v.temperature) << c.name;

    const CopyState& s = setup.state;
    for (std::size_t j = 0; j < n; ++j) {
      EXPECT_EQ(gas_vector(s.gas_vel, j), (Vec3{v.vx[j], v.vy[j], v.vz[j]})) << c.name << " molecule " << j + 1;
    }

    // The gas has been advanced from its first placement to the first wall hit.
    const double r1 = s.gas_radius[0];
    std::vector<double> x0(3 * n);
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t j = 0; j < n; ++j) x0[j + k * n] = (s.wall_hi[k] - r1) * u[k * n + j] + r1;
    const double n_sq = static_cast<double>(n * n);
    const std::size_t head = static_cast<std::size_t>(s.events.event_particle[0]) - 1;
    const int wall = static_cast<int>(s.events.event_code[0] - n_sq);
    const std::size_t axis = static_cast<std::size_t>(wall <= 3 ? wall - 1 : wall - 4);
    const double target = wall <= 3 ? s.wall_hi[3 * head + axis] : s.wall_lo[3 * head + axis];
    const double t1 = (target - x0[head + axis * n]) / gas_component(s.gas_vel, axis, head);
    EXPECT_GT(t1, 0) << c.name;
    for (std::size_t k = 0; k < 3 * n; ++k) EXPECT_EQ(s.gas_pos[k], t1 * s.gas_vel[k] + x0[k]) << c.name;

    // The list is sorted, starts at 0, and every code names a wall the molecule moves toward.
    ASSERT_GE(s.events.size(), 1u);
    EXPECT_EQ(s.events.event_time[0], 0.0) << c.name;
    for (std::size_t e = 0; e < s.events.size(); ++e) {
      if (e > 0) {
        EXPECT_LE(s.events.event_time[e - 1], s.events.event_time[e]) << c.name;
      }
      const std::size_t j = static_cast<std::size_t>(s.events.event_particle[e]) - 1;
      const int w_e = static_cast<int>(s.events.event_code[e] - n_sq);
      ASSERT_TRUE(w_e >= 1 && w_e <= 6) << c.name;
      const double vel = gas_component(s.gas_vel, static_cast<std::size_t>(w_e <= 3 ? w_e - 1 : w_e - 4), j);
      EXPECT_TRUE(w_e <= 3 ? vel > 0 : vel < 0) << c.name;
    }

    char line[128];
    std::snprintf(line, sizeof line, "Temperature for this %2.0f guy is %4.2f \n", 3.0, v.temperature);
    ASSERT_EQ(host.lines().size(), 1u);
    EXPECT_EQ(host.lines()[0], line);
    EXPECT_EQ(host.lines()[0].rfind("Temperature for this  3 guy is ", 0), 0u);
  }
}

TEST(SetUpCopy, BuildsTheIonAndTheBox) {
  World w(4);
  ConsoleHost host(nullptr, false);
  seed_stream(9);
  const CopyState s = set_up_copy(w.p, 1, host).state;

  const double L = s.wall_hi[1];
  EXPECT_NEAR(L, 2e-8, 1e-22);
  for (std::size_t j = 0; j < 4; ++j) {
    EXPECT_EQ(s.gas_radius[j], 0.5e-15);
    EXPECT_EQ(s.wall_lo[3 * j], 0.0);
    EXPECT_EQ(s.wall_hi[3 * j], 3 * L);
    EXPECT_EQ(s.wall_hi[3 * j + 2], L);
  }
  EXPECT_EQ(s.gas_count, 4.0);
  EXPECT_EQ(s.ion_pos, (Vec3{3 * L / 5, L / 2, L / 2}));
  EXPECT_EQ(s.ref_pos, s.ion_pos);
  EXPECT_EQ(s.ion_vel, (Vec3{150, 0, 0}));
  EXPECT_EQ(s.mean_vel, s.ion_vel);
  EXPECT_EQ(s.unwrapped_pos, (Vec3{0, 0, 0}));
  EXPECT_DOUBLE_EQ(s.contact, 1e-15);
  EXPECT_EQ(s.contact_sq, s.contact * s.contact);

  // Centre of charge (2, 1, 0) A, centre of mass (1, 0.5, 0) A, enhance 2.
  EXPECT_DOUBLE_EQ(s.charge_arm[0], 2e-10);
  EXPECT_DOUBLE_EQ(s.charge_arm[1], 1e-10);
  EXPECT_EQ(s.charge_arm[2], 0.0);
  EXPECT_EQ(s.charge_arm_body, s.charge_arm);
  EXPECT_EQ(s.ang_vel, (Vec3{1, 2, 3}));
  EXPECT_EQ(s.ang_mom, (Vec3{2, 4.5, 9}));
  EXPECT_EQ(s.quat, (Quat{1, 0, 0, 0}));
  EXPECT_EQ(s.atoms_body, (std::vector<double>{1e-10, 0, 0, 3e-10, 2e-10, 0}));
  EXPECT_EQ(s.atoms_space, s.atoms_body);
  EXPECT_EQ(s.atom_table, w.atoms);
  EXPECT_EQ(s.atom_rows, 2);
  EXPECT_EQ(s.atom_cols, 5);
  EXPECT_DOUBLE_EQ(s.atom_radius(2), 0.7);
  for (std::size_t e = 0; e < 9; ++e) {
    EXPECT_EQ(s.impulse_tensor[e], w.inv_inertia[e]);
    EXPECT_EQ(s.inv_inertia_body[e], w.inv_inertia[e]);
  }
  EXPECT_EQ(s.collision_count, 0.0);
  EXPECT_EQ(s.carry, 0.0);
  EXPECT_EQ(s.model_time, 0.0);

  w.p.enhance = 0;
  seed_stream(9);
  EXPECT_EQ(set_up_copy(w.p, 1, host).state.charge_arm, (Vec3{0, 0, 0}));
}

// With a diameter wider than the box (and radius factors that keep the first
// placement inside it) every pair overlaps and every molecule is near the
// ion: three draws per pair, then four per molecule.
TEST(SetUpCopy, RepairDrawsFollowThePlacement) {
  World w(3);
  w.few.assign(3, 1e-9);
  w.refresh();
  w.p.dia = 1e-6;
  ConsoleHost host(nullptr, false);
  seed_stream(31);
  set_up_copy(w.p, 1, host);
  const std::uint32_t word = draw_uint32();
  seed_stream(31);
  replay_velocities(w.p, 3);
  for (int k = 0; k < 9 + 3 * 3 + 4 * 3; ++k) draw_uniform();
  EXPECT_EQ(word, draw_uint32());
}

std::vector<double> uniforms_from(double seed, int count) {
  seed_stream(seed);
  std::vector<double> u;
  for (int k = 0; k < count; ++k) u.push_back(draw_uniform());
  return u;
}

TEST(RepairGasPairs, LaterMoleculeOfACloseFirstPlacementIsPlacedAnew) {
  ConsoleHost host(nullptr, false);
  const double L = 2.0, dia = 0.1;
  struct Case {
    const char* name;
    Placement x0;
    int draws;
  };
  const Case cases[] = {
      {"two at one point", {{1, 1, 4}, {1, 1, 0.5}, {1, 1, 0.5}}, 3},
      {"three at one point: later pairs still use the first placement", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 9},
      {"just apart", {{1, 1.1, 4}, {1, 1, 0.5}, {1, 1, 0.5}}, 0},
  };
  for (const Case& c : cases) {
    Placement p = c.x0;
    seed_stream(4);
    setup_detail::repair_gas_pairs(c.x0, p, dia, L, host);
    const std::uint32_t word = draw_uint32();
    const std::vector<double> u = uniforms_from(4, c.draws);
    EXPECT_EQ(word, draw_uint32()) << c.name;
    EXPECT_EQ((std::vector<double>{p.x[0], p.y[0], p.z[0]}), (std::vector<double>{c.x0.x[0], c.x0.y[0], c.x0.z[0]}))
        << c.name;
    if (c.draws >= 3) {
      EXPECT_EQ(p.x[1], 3 * L * u[0]) << c.name;
      EXPECT_EQ(p.y[1], L * u[1]) << c.name;
      EXPECT_EQ(p.z[1], L * u[2]) << c.name;
    }
    if (c.draws == 9) {
      EXPECT_EQ(p.x[2], 3 * L * u[6]) << c.name;
      EXPECT_EQ(p.y[2], L * u[7]) << c.name;
      EXPECT_EQ(p.z[2], L * u[8]) << c.name;
    }
  }
}

TEST(RepairNearIon, PushesBetweenTwoAndThreeContactDistancesAlongEveryAxis) {
  ConsoleHost host(nullptr, false);
  const Vec3 start{3, 1, 1};
  const double D = 0.01, dia = 0.02;  // reach D + dia/2 = 0.02
  // Molecule 1 was first placed on the start but has since been moved;
  // molecule 2 lies just beyond reach.
  const Placement x0{{3, 3.0205}, {1, 1}, {1, 1}};
  const Placement moved{{2.5, 3.0205}, {0.4, 1}, {1.5, 1}};
  bool seen_up = false, seen_down = false;
  for (double seed = 1; seed < 50 && !(seen_up && seen_down); ++seed) {
    Placement p = moved;
    seed_stream(seed);
    setup_detail::repair_near_ion(x0, p, start, D, dia, host);
    const std::uint32_t word = draw_uint32();
    const std::vector<double> u = uniforms_from(seed, 4);
    EXPECT_EQ(word, draw_uint32());
    const bool up = u[0] > 0.5;
    (up ? seen_up : seen_down) = true;
    const double base[3] = {moved.x[0], moved.y[0], moved.z[0]};
    const double now[3] = {p.x[0], p.y[0], p.z[0]};
    for (int k = 0; k < 3; ++k) {
      const double shift = (u[k + 1] + 2) * D;
      EXPECT_EQ(now[k], up ? shift + base[k] : base[k] - shift);
      EXPECT_GE(std::fabs(now[k] - base[k]), 2 * D * (1 - 1e-12));
      EXPECT_LE(std::fabs(now[k] - base[k]), 3 * D * (1 + 1e-12));
    }
    EXPECT_EQ(p.x[1], moved.x[1]);
  }
  EXPECT_TRUE(seen_up && seen_down);
}

TEST(ApplyWallMargin, KeepsHalfADiameterFromEveryWall) {
  const double L = 1.0, dia = 0.02, h = dia / 2;
  struct Case {
    const char* name;
    Vec3 in, out;
  };
  const Case cases[] = {
      {"x near 0", {0.2 * dia, 0.5, 0.5}, {h + 0.2 * dia, 0.5, 0.5}},
      {"x near 3L", {3 * L - 0.1 * dia, 0.5, 0.5}, {3 * L - 0.1 * dia - h, 0.5, 0.5}},
      {"y near 0", {1.5, 0.3 * dia, 0.5}, {1.5, h + 0.3 * dia, 0.5}},
      {"y near L", {1.5, L - 0.2 * dia, 0.5}, {1.5, L - 0.2 * dia - h, 0.5}},
      {"z at 0", {1.5, 0.5, 0.0}, {1.5, 0.5, h}},
      {"z near L", {1.5, 0.5, L - 0.4 * dia}, {1.5, 0.5, L - 0.4 * dia - h}},
      {"inside", {1.5, 0.5, 0.5}, {1.5, 0.5, 0.5}},
  };
  for (const Case& c : cases) {
    Placement p{{c.in[0]}, {c.in[1]}, {c.in[2]}};
    setup_detail::apply_wall_margin(p, h, L);
    EXPECT_EQ((Vec3{p.x[0], p.y[0], p.z[0]}), c.out) << c.name;
  }
  Placement p{{0.2 * dia, 3 * L - 0.1 * dia}, {0.5, 0.5}, {0.5, 0.5}};
  setup_detail::apply_wall_margin(p, h, L);
  EXPECT_DOUBLE_EQ(p.x[0], 0.7 * dia);
  EXPECT_DOUBLE_EQ(p.x[1], 3 * L - 0.6 * dia);
}

// A box [0, 3] x [0, 1] x [0, 1] with hand-placed molecules.
CopyState hand_box(const std::vector<Vec3>& pos, const std::vector<Vec3>& vel) {
  CopyState s;
  s.gas_pos = testing::gas_array(pos);
  s.gas_vel = testing::gas_array(vel);
  for (std::size_t j = 0; j < pos.size(); ++j) {
    for (int k = 0; k < 3; ++k) {
      s.wall_lo.push_back(0);
      s.wall_hi.push_back(k == 0 ? 3 : 1);
    }
  }
  return s;
}

TEST(InitialEvents, EarliestWallPerMoleculeSortedAndAdvanced) {
  ConsoleHost host(nullptr, false);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CopyState s = hand_box({{1, 0.5, 0.5}, {1.5, 0.5, 0.5}, {1.5, 0.5, 0.5}, {2.5, 0.5, 0.5}, {1, 1, 1}},
                         {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}, {1, 1, 0}, {nan, nan, nan}});
  const EventList e = setup_detail::initial_events(s, 5, host);
  // Molecule 2 is at rest and dropped; 3 and 4 tie at 0.5 and keep their
  // order; 4 ties between its upper x and upper y walls and takes upper x (1);
  // 5 has only NaN times and comes last.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e.event_particle, (std::vector<double>{3, 4, 1, 5}));
  EXPECT_EQ(e.event_code, (std::vector<double>{25 + 5, 25 + 1, 25 + 1, 25 + 1}));
  EXPECT_EQ(e.event_time[0], 0.0);
  EXPECT_EQ(e.event_time[1], 0.0);
  EXPECT_EQ(e.event_time[2], 1.5);
  EXPECT_TRUE(std::isnan(e.event_time[3]));
  EXPECT_EQ(gas_component(s.gas_pos, 0, 0), 1.5);  // molecule 1 moved by 0.5
  EXPECT_EQ(gas_component(s.gas_pos, 0, 1), 1.5);  // molecule 2 at rest
  EXPECT_EQ(gas_component(s.gas_pos, 1, 2), 0.0);  // molecule 3 at its lower y wall
  EXPECT_EQ(gas_component(s.gas_pos, 0, 3), 3.0);  // molecule 4 at its upper x wall
}

// The inputs without which no world can be built at all (no gas molecule,
// more species-2 molecules than molecules) are refused by check_preconditions
// before any copy is set up (Entry.PreconditionViolationsAreRejectedBeforeAnythingRuns);
// the set-up refuses a world in which no gas molecule ever reaches a wall, naming
// the inputs behind it.
TEST(SetUpCopy, RejectsAGasThatNeverReachesAWall) {
  struct Case {
    const char* name;
    void (*change)(World&);
    const char* names;
  };
  const Case cases[] = {
      {"gas at rest", [](World& w) { w.p.T = 0; }, "'T'"},
      {"gas radii not finite", [](World& w) { w.p.dia = std::numeric_limits<double>::quiet_NaN(); }, "'dia'"},
  };
  for (const Case& c : cases) {
    World w(4);
    c.change(w);
    w.refresh();
    ConsoleHost host(nullptr, false);
    seed_stream(2);
    try {
      set_up_copy(w.p, 1, host);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), "quorvant:badInput") << c.name;
      EXPECT_NE(std::string(error.what()).find("no gas molecule has a wall ahead"), std::string::npos) << c.name;
      EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos) << c.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace quorvant
