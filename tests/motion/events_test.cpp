// Wall times, the head of the event list, reflection and rescheduling.

#include "motion/events.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quorvant {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// n gas particles in the box [0, 3] x [0, 1] x [0, 1], all at rest at the centre.
struct Gas {
  // Each array keeps three doubles per particle, x, y and z together, so hi[3 * j] is the upper x
  // wall of particle j. The walls are stored per particle, which is why the loop widens the x edge
  // for each one.
  explicit Gas(int n) : pos(3 * n, 0.5), vel(3 * n, 0.0), lo(3 * n, 0.0), hi(3 * n, 1.0), N(n) {
    for (int j = 0; j < n; ++j) {
      gas_component(pos, 0, static_cast<std::size_t>(j)) = 1.5;
      hi[3 * j] = 3.0;
    }
  }
  // Takes the particle's number counted from 1, as the event list stores it, while the arrays
  // count from 0: set(2, p, v) writes elements 3 to 5 of pos and vel.
  void set(int j, Vec3 p, Vec3 v) {
    set_gas_vector(pos, static_cast<std::size_t>(j - 1), p);
    set_gas_vector(vel, static_cast<std::size_t>(j - 1), v);
  }
  std::vector<double> pos, vel, lo, hi;
  // Held as a double because event codes are built from it as N * N + wall: with N = 3, wall 4 has
  // the code 13.
  double N;
};

// Takes the three parallel arrays as given. Entry k of each describes the same event, so their
// lengths must agree. Nothing is sorted: a test that needs the earliest event at the head puts it
// there itself.
EventList make_list(std::vector<double> t, std::vector<double> particle, std::vector<double> code) {
  EventList e;
  e.event_time = std::move(t);
  e.event_particle = std::move(particle);
  e.event_code = std::move(code);
  return e;
}

struct WallCase {
  const char* name;
  Vec3 pos, vel;
  double t_min;  // NaN: expect NaN
  // Walls 1, 2, 3 are the lower x, y, z ones and 4, 5, 6 the upper ones; 1 is also the answer when
  // no axis gives a usable time.
  int wall;
};

TEST(WallTimes, EarliestWallByTheSignAndNaNRules) {
  // Times are distance over signed speed. Lower z at (0 - 0.2) / -1 = 0.2 beats upper x at (3 - 2)
  // / 0.5 = 2. A time of zero or less does not count: at x = 3.5 moving out, (3 - 3.5) / 1 = -0.5
  // leaves infinity. In the tie both axes give 1 and x is kept.
  const WallCase cases[] = {
      {"toward upper x", {1.0, 0.5, 0.5}, {2.0, 0, 0}, 1.0, 4},
      {"toward lower y", {1.5, 0.25, 0.5}, {0, -0.5, 0}, 0.5, 2},
      {"lower z before upper x", {2.0, 0.5, 0.2}, {0.5, 0, -1.0}, 0.2, 3},
      {"at rest", {1.5, 0.5, 0.5}, {0, 0, 0}, kInf, 1},
      {"touching the wall it moves toward", {0.0, 0.5, 0.5}, {-1.0, 0, 0}, kInf, 1},
      {"outside and moving away", {3.5, 0.5, 0.5}, {1.0, 0, 0}, kInf, 1},
      {"NaN axis skipped", {1.0, 0.5, 0.5}, {kNaN, 0.25, 0}, 2.0, 5},
      {"all NaN gives entry 1", {1.0, 0.5, 0.5}, {kNaN, kNaN, kNaN}, kNaN, 1},
      {"tie between axes keeps the earlier", {2.0, 0.0, 0.5}, {1.0, 1.0, 0}, 1.0, 4},
  };
  for (const WallCase& c : cases) {
    Gas gas(2);
    // Particle 1 stays at rest at the centre, so reading it instead of particle 2 would give
    // infinity and wall 1 and fail the cases with a finite time.
    gas.set(2, c.pos, c.vel);
    const WallTime w = wall_times(gas.pos, gas.vel, gas.lo, gas.hi, 2);
    // NaN is unequal to itself, so EXPECT_EQ would fail even on the right answer.
    if (std::isnan(c.t_min)) {
      EXPECT_TRUE(std::isnan(w.t_min)) << c.name;
    } else {
      EXPECT_EQ(w.t_min, c.t_min) << c.name;
    }
    EXPECT_EQ(w.wall, c.wall) << c.name;
  }
}

struct HeadCase {
  const char* name;
  std::vector<double> times;
  // The number, from 1, of the entry expected at the head, counted in the order before the move.
  double head_particle;
};

TEST(RestoreHead, MovesTheFirstSmallestToTheFront) {
  const HeadCase cases[] = {
      {"already first", {1, 2, 3}, 1},        {"ties go to the earlier position", {3, 1, 1}, 2},
      {"NaN head replaced", {kNaN, 2, 1}, 3}, {"two entries, second NaN", {4, kNaN}, 1},
      {"all NaN", {kNaN, kNaN}, 1},           {"infinite head", {kInf, 7, kInf}, 2},
  };
  for (const HeadCase& c : cases) {
    const std::size_t n = c.times.size();
    std::vector<double> particles, codes;
    // Particle number and code both record the starting position, so a swap that left one of these
    // arrays behind would show.
    for (std::size_t e = 0; e < n; ++e) {
      particles.push_back(static_cast<double>(e + 1));
      codes.push_back(100.0 + static_cast<double>(e));
    }
    EventList list = make_list(c.times, particles, codes);
    move_earliest_event_to_front(list);
    const std::size_t m = static_cast<std::size_t>(c.head_particle) - 1;
    EXPECT_EQ(list.event_particle[0], c.head_particle) << c.name;
    EXPECT_EQ(list.event_code[0], 100.0 + static_cast<double>(m)) << c.name;
    // Only the head and the entry it came from trade places.
    if (m != 0) {
      EXPECT_EQ(list.event_particle[m], 1.0) << c.name;
      EXPECT_EQ(list.event_code[m], 100.0) << c.name;
    }
    for (std::size_t e = 1; e < n; ++e) {
      if (e != m) {
        EXPECT_EQ(list.event_particle[e], static_cast<double>(e + 1)) << c.name;
      }
    }
  }
}

struct AxisCase {
  int axis;      // 0, 1, 2
  double speed;  // signed
};

// A particle moving along one axis only: its first wall and, after the hit,
// the opposite one a full box edge away.
TEST(WallcollFnocoll, OneAxisBouncesBetweenOppositeWalls) {
  const AxisCase cases[] = {{0, 2.0}, {0, -2.0}, {1, 4.0}, {1, -0.5}, {2, 8.0}, {2, -1.0}};
  for (const AxisCase& c : cases) {
    Gas gas(3);
    const double N = gas.N;
    Vec3 p{1.5, 0.5, 0.5};
    // Off centre, so that the two walls of an axis lie at different distances: 1 and 2 on x, 0.25
    // and 0.75 on y and z.
    p[c.axis] = c.axis == 0 ? 1.0 : 0.25;
    Vec3 v{0, 0, 0};
    v[c.axis] = c.speed;
    gas.set(2, p, v);
    const double edge = c.axis == 0 ? 3.0 : 1.0;
    const int upper = 4 + c.axis;
    const int lower = 1 + c.axis;

    // Schedule it from scratch: particle 2 holds entry 2 behind a later one.
    EventList list = make_list({10.0, 99.0}, {3.0, 2.0}, {N * N + 1, N * N + 1});
    reschedule_particle(list, gas.vel, gas.pos, gas.lo, gas.hi, N, 2.0);
    // Exact equality can be asked for because these positions, edges and speeds give quotients
    // that binary doubles hold exactly: y at 4.0 takes 0.75 / 4 = 0.1875 to the wall and 1 / 4 =
    // 0.25 back across.
    const double first = c.speed > 0 ? (edge - p[c.axis]) / c.speed : (0 - p[c.axis]) / c.speed;
    ASSERT_EQ(list.event_particle[0], 2.0) << c.axis;
    EXPECT_EQ(list.event_time[0], first);
    EXPECT_EQ(list.event_code[0], N * N + (c.speed > 0 ? upper : lower));

    // The flight brings it to the wall; the hit reflects it.
    gas_component(gas.pos, static_cast<std::size_t>(c.axis), 1) = c.speed > 0 ? edge : 0.0;
    // The whole list counts down by the flight time. Particle 3 then has at least 9 left, more
    // than the longest way back of 2, so particle 2 keeps the head after the hit.
    for (double& t : list.event_time) t -= first;
    reflect_at_next_wall(list, gas.vel, gas.pos, gas.lo, gas.hi, N);
    EXPECT_EQ(gas_component(gas.vel, static_cast<std::size_t>(c.axis), 1), -c.speed);
    ASSERT_EQ(list.event_particle[0], 2.0);
    EXPECT_EQ(list.event_time[0], edge / std::fabs(c.speed));
    EXPECT_EQ(list.event_code[0], N * N + (c.speed > 0 ? lower : upper));
    EXPECT_EQ(list.event_particle[1], 3.0);  // the other entry keeps its place
  }
}

// Codes numbering the walls upper-first (as the first list of a copy does)
// reflect the same axis.
TEST(WallcollFnocoll, TakesOnlyTheAxisFromTheCode) {
  Gas gas(2);
  gas.set(1, {3.0, 0.5, 0.5}, {1.0, 0.25, 0});
  EventList list = make_list({0.0}, {1.0}, {4 + 1.0});  // N^2 + 1: upper x, numbered upper-first
  // The hit only changes the sign of the x velocity. The new code numbers the walls lower-first:
  // from x = 3 the lower x wall takes 3 and upper y only 2, hence wall 5.
  reflect_at_next_wall(list, gas.vel, gas.pos, gas.lo, gas.hi, gas.N);
  EXPECT_EQ(gas_component(gas.vel, 0, 0), -1.0);
  EXPECT_EQ(gas_component(gas.vel, 1, 0), 0.25);
  EXPECT_EQ(list.event_time[0], 2.0);  // upper y: (1 - 0.5)/0.25
  EXPECT_EQ(list.event_code[0], 4 + 5.0);
}

TEST(WallcollFnocoll, ParticleWhoseTimeIsStillPositiveIsReflectedWhereItStands) {
  Gas gas(2);
  gas.set(1, {1.0, 0.5, 0.5}, {2.0, 0, 0});
  gas.set(2, {1.5, 0.5, 0.5}, {0, 0, 0.1});
  const double N = gas.N;
  EventList list = make_list({1.0, 5.0}, {1.0, 2.0}, {N * N + 4, N * N + 6});
  // The call does not move the particle: it turns round at x = 1, and its new time 1 / 2 = 0.5 is
  // still ahead of particle 2's 5.0.
  reflect_at_next_wall(list, gas.vel, gas.pos, gas.lo, gas.hi, N);
  EXPECT_EQ(gas_component(gas.pos, 0, 0), 1.0);
  EXPECT_EQ(gas_component(gas.vel, 0, 0), -2.0);
  EXPECT_EQ(list.event_time[0], 0.5);  // back to x = 0 from x = 1
  EXPECT_EQ(list.event_code[0], N * N + 1);
  EXPECT_EQ(list.event_particle[0], 1.0);
}

TEST(Colltransnocoll, ParticleComingToRestGivesUpTheHead) {
  Gas gas(3);
  const double N = gas.N;
  EventList list = make_list({0.0, 5.0, 2.0}, {1.0, 2.0, 3.0}, {N * N + 4, N * N + 2, N * N + 6});
  // Particle 1 gets infinity and wall 1. The smallest time is then 2.0 in entry 3, so entries 1
  // and 3 trade places and entry 2 stays.
  reschedule_particle(list, gas.vel, gas.pos, gas.lo, gas.hi, N, 1.0);  // particle 1 is at rest
  EXPECT_EQ(list.event_particle[0], 3.0);
  EXPECT_EQ(list.event_time[0], 2.0);
  EXPECT_EQ(list.event_particle[2], 1.0);
  EXPECT_EQ(list.event_time[2], kInf);
  EXPECT_EQ(list.event_code[2], N * N + 1);
  EXPECT_EQ(list.event_time[1], 5.0);
}

TEST(Colltransnocoll, UnknownParticleOnlyTriggersTheHeadSearch) {
  Gas gas(4);
  gas.set(4, {1.0, 0.5, 0.5}, {1.0, 0, 0});
  const double N = gas.N;
  EventList list = make_list({5.0, 2.0, 7.0}, {1.0, 2.0, 3.0}, {17, 18, 19});
  // Particle 4 has no entry, so no time is written although it is moving. The list starts out of
  // order, 5 before 2, so that the swap of the first two entries shows the search still ran.
  reschedule_particle(list, gas.vel, gas.pos, gas.lo, gas.hi, N, 4.0);
  EXPECT_EQ(list.event_time, (std::vector<double>{2.0, 5.0, 7.0}));
  EXPECT_EQ(list.event_particle, (std::vector<double>{2.0, 1.0, 3.0}));
  EXPECT_EQ(list.event_code, (std::vector<double>{18, 17, 19}));
}

}  // namespace
}  // namespace quorvant
