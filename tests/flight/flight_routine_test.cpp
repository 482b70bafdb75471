// The flight routine: event intervals walked in sub-steps, the carried time,
// the running mean velocity, contacts that overrun the step, and the box
// return between intervals.

#include "flight/flight.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "motion/events.hpp"
#include "numerics/random.hpp"
#include "support/flight_fixture.hpp"

namespace quorvant {
namespace {

using testing::interval_times;
using testing::Particle;
using testing::World;

const Vec3 kBox{3e-6, 1e-6, 1e-6};
constexpr double kContact = 1e-9;
constexpr double kSubStep = 9e-14;

double run(World& w, double k = 1) {
  static const std::vector<double> atom_ones;
  FlightScratch scratch;
  return advance_copy_one_step(w.state, w.params, atom_ones, k, scratch, w.host);
}

// The copy after the free flights by the given times, each by the formulas
// x = ((t*t)*b + t*vx) + x, y = t*vy + y, z = t*vz + z, gas t*v + x,
// vx = a*t + vx, event times less t.
void walk(CopyState& s, const std::vector<double>& times, double a) {
  const double b = a / 2;
  for (double t : times) {
    s.ion_pos[0] = ((t * t) * b + t * s.ion_vel[0]) + s.ion_pos[0];
    s.ion_pos[1] = t * s.ion_vel[1] + s.ion_pos[1];
    s.ion_pos[2] = t * s.ion_vel[2] + s.ion_pos[2];
    for (std::size_t i = 0; i < s.gas_pos.size(); ++i) s.gas_pos[i] = t * s.gas_vel[i] + s.gas_pos[i];
    s.ion_vel[0] = a * t + s.ion_vel[0];
    for (double& e : s.events.event_time) e -= t;
  }
}

// Particle 1 starts at the lower x wall region moving toward it, so the first
// interval reflects it where it stands and then lasts until it reaches the
// upper x wall: T = (3e-6 - 0.1e-6)/1e5 = 2.9e-11 s. The other five particles
// drift slowly far from the ion and from the walls.
std::vector<Particle> quiet_gas() {
  return {{{0.1e-6, 0.1e-6, 0.1e-6}, {-1e5, 0, 0}},  {{0.4e-6, 0.3e-6, 0.7e-6}, {10, -20, 30}},
          {{2.5e-6, 0.8e-6, 0.2e-6}, {-15, 5, 25}},  {{1.0e-6, 0.2e-6, 0.8e-6}, {20, 10, -10}},
          {{2.2e-6, 0.7e-6, 0.3e-6}, {-5, -15, 12}}, {{0.6e-6, 0.8e-6, 0.6e-6}, {7, 3, -9}}};
}

TEST(FlightRoutine, StepThatReachesNoEventMovesNothing) {
  World w(kBox, quiet_gas(), kContact, {1.5e-6, 0.5e-6, 0.5e-6}, {100, 0, 0}, 4.65e-26, 1e-25);
  w.params.timestep = 1e-12;
  w.state.carry = 5e-13;
  w.state.model_time = 7;
  w.state.mean_vel = {1, 2, 3};
  const CopyState before = w.state;

  EXPECT_EQ(run(w), 0);
  EXPECT_EQ(w.state.carry, 1e-12 + 5e-13);
  // The head particle was reflected where it stands; nothing moved.
  EXPECT_EQ(w.state.gas_vel[0], 1e5);
  EXPECT_EQ(w.state.gas_pos, before.gas_pos);
  EXPECT_EQ(w.state.ion_pos, before.ion_pos);
  EXPECT_EQ(w.state.ion_vel, before.ion_vel);
  EXPECT_EQ(w.state.unwrapped_pos, before.unwrapped_pos);
  EXPECT_EQ(w.state.mean_vel, before.ion_vel);
  EXPECT_EQ(w.state.model_time, 0);
  EXPECT_EQ(w.state.events.event_particle[0], 1);
  EXPECT_DOUBLE_EQ(w.state.events.event_time[0], 2.9e-11);
}

TEST(FlightRoutine, FreeIntervalIsWalkedInSubStepsThenOneFinalAdvance) {
  const Vec3 start{1.5e-6, 0.5e-6, 0.5e-6};
  const Vec3 v0{100, 3, -2};
  World w(kBox, quiet_gas(), kContact, start, v0, 4.65e-26, 1e-25);
  w.params.E_0 = 1e5;
  w.params.Twave = 0;
  const double a = 1e5 * 1.602e-19 / 1e-25;

  // The reference: the interval that follows the head reflection, walked by
  // the free-flight formulas.
  CopyState expected = w.state;
  reflect_at_next_wall(expected.events, expected.gas_vel, expected.gas_pos, expected.wall_lo, expected.wall_hi,
                       expected.gas_count);
  const double T = expected.events.event_time[0];
  ASSERT_NEAR(T, 2.9e-11, 1e-20);
  const std::vector<double> times = interval_times(T);
  walk(expected, times, a);
  w.params.timestep = T * (1 + 1e-7);  // ends the call right after this interval

  const double elapsed = run(w);
  double elapsed_expected = 0;
  for (double t : times) elapsed_expected += t;
  EXPECT_EQ(elapsed, elapsed_expected);
  // Bit for bit what the free flights give, ion and every gas particle.
  EXPECT_EQ(w.state.ion_pos, expected.ion_pos);
  EXPECT_EQ(w.state.ion_vel, expected.ion_vel);
  EXPECT_EQ(w.state.gas_pos, expected.gas_pos);
  EXPECT_EQ(w.state.events.event_time, expected.events.event_time);
  // And close to the closed form of uniformly accelerated motion (the
  // rounding of some 300 position updates).
  EXPECT_NEAR(w.state.ion_pos[0], start[0] + v0[0] * T + (a / 2) * T * T, 1e-12 * start[0]);
  EXPECT_NEAR(w.state.ion_pos[1], start[1] + v0[1] * T, 1e-12 * start[1]);
  EXPECT_NEAR(w.state.ion_pos[2], start[2] + v0[2] * T, 1e-12 * start[2]);
  EXPECT_NEAR(w.state.ion_vel[0], v0[0] + a * T, 1e-9 * a * T);

  // The budget ran out at the end of the interval: carry is what is left,
  // and the unwrapped position is up to date.
  EXPECT_EQ(w.state.carry, w.params.timestep - elapsed);
  EXPECT_EQ(w.state.ref_pos, w.state.ion_pos);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(w.state.unwrapped_pos[k], w.state.ion_pos[k] - start[k]);

  // The mean runs over the entry velocity and the velocity after each
  // sub-step; the final advance is not counted.
  const double sub_steps = static_cast<double>(times.size() - 1);
  EXPECT_NEAR(w.state.mean_vel[0], v0[0] + a * kSubStep * sub_steps / 2, 1e-9 * a * T);
  EXPECT_NEAR(w.state.mean_vel[1], v0[1], 1e-12);
  EXPECT_NEAR(w.state.mean_vel[2], v0[2], 1e-12);
}

// The interval ends, the box return leaves an ion in the middle part of the
// box where it is (and draws nothing), and moves one that crossed 90 % of the
// x edge to 20 %; the next interval starts at once by reflecting the next
// head particle, and the step ends there (the next event is too far).
TEST(FlightRoutine, BoxReturnBetweenIntervals) {
  struct Case {
    const char* name;
    Vec3 start;
    Vec3 velocity;
    bool jumps;
  };
  const Case cases[] = {
      {"middle of the box", {1.5e-6, 0.5e-6, 0.5e-6}, {100, 0, 0}, false},
      {"crosses 90 % of x", {0.8999999 * kBox[0], 0.5e-6, 0.5e-6}, {1e4, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w(kBox, quiet_gas(), kContact, c.start, c.velocity, 4.65e-26, 1e-25);
    CopyState expected = w.state;
    reflect_at_next_wall(expected.events, expected.gas_vel, expected.gas_pos, expected.wall_lo, expected.wall_hi,
                         expected.gas_count);
    const double T = expected.events.event_time[0];
    walk(expected, interval_times(T), 0);
    w.params.timestep = 4e-11;  // the second interval's event (3e-11 s) is out of reach

    seed_stream(3);
    const double elapsed = run(w);
    const double draw_after = draw_uniform();
    seed_stream(3);
    EXPECT_EQ(draw_after, draw_uniform()) << "the box return drew random numbers";

    Vec3 ion = expected.ion_pos;
    if (c.jumps) ion[0] = 0.2 * kBox[0];
    EXPECT_EQ(w.state.ion_pos, ion);
    EXPECT_EQ(w.state.ref_pos, ion);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.state.unwrapped_pos[k], expected.ion_pos[k] - c.start[k]);
    EXPECT_EQ(w.state.gas_pos, expected.gas_pos);
    EXPECT_EQ(w.state.gas_vel[0], -1e5) << "the second interval did not reflect its head particle";
    EXPECT_EQ(w.state.carry, 4e-11 - elapsed);
    EXPECT_EQ(elapsed, w.params.timestep - w.state.carry);
  }
}

// A sphere-mode contact that reschedules the earliest event to a much later
// time makes the interval overrun the step: the call ends with a negative
// carry, the unwrapped position brought up to date.
TEST(FlightRoutine, ContactThatOverrunsTheStepLeavesNegativeCarry) {
  struct Case {
    const char* name;
    World* world;
    Vec3 start;
    double timestep;
    bool approach;  // the contact falls in the approach phase
  };
  // Sub-step phase: particle 1 heads for the ion (after its reflection at the
  // call's start) and, bounced back, for the far x wall.
  const Vec3 start1{0.5e-6, 0.5e-6, 0.5e-6};
  World first(kBox, {{{0.52e-6, 0.5e-6, 0.5e-6}, {1000, 0, 0}}}, kContact, start1, {0, 0, 0}, 4.65e-26, 5e-25);
  // Approach phase: particle 2 would reach its own lower x limit 2e-14 s
  // after touching the ion, inside the last 4.5e-14 s of the interval;
  // particle 1 is the head at the start, reflected out of the way.
  const Vec3 start2{1.5e-6, 0.5e-6, 0.5e-6};
  const double v = 1000;
  const double T = 20.5 * kSubStep;
  const double d0 = kContact + v * (T - 2e-14);
  World second(kBox, {{{0.2e-6, 0.2e-6, 1e-18}, {0, 0, -1}}, {{start2[0] + d0, 0.5e-6, 0.5e-6}, {-v, 0, 0}}}, kContact,
               start2, {0, 0, 0}, 4.65e-26, 5e-25);
  second.state.wall_lo[3] = start2[0] + d0 - v * T;
  reschedule_particle(second.state.events, second.state.gas_vel, second.state.gas_pos, second.state.wall_lo,
                      second.state.wall_hi, second.state.gas_count, 2);
  ASSERT_EQ(second.state.events.event_particle[0], 1);

  const Case cases[] = {{"sub-step phase", &first, start1, 6e-10, false},
                        {"approach phase", &second, start2, 2e-12, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World& w = *c.world;
    w.params.timestep = c.timestep;
    const double elapsed = run(w);
    EXPECT_EQ(w.state.collision_count, 1);
    EXPECT_LT(w.state.carry, 0);
    EXPECT_EQ(w.state.carry, c.timestep - elapsed);
    EXPECT_LT(w.state.ion_vel[0], 0) << "the ion was not struck from +x";
    EXPECT_EQ(w.state.ref_pos, w.state.ion_pos);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.state.unwrapped_pos[k], w.state.ion_pos[k] - c.start[k]);
    EXPECT_TRUE(w.host.lines().empty());
    // After the sub-step phase the budget test stops the call short of the
    // event; after an approach-phase contact the final advance reaches it.
    const double head_left = w.state.events.event_time[0];
    if (c.approach) {
      EXPECT_EQ(head_left, 0);
    } else {
      EXPECT_GT(head_left, 0);
      EXPECT_LE(head_left, kSubStep);
    }
  }
}

}  // namespace
}  // namespace quorvant
