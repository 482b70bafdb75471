// Box return: the jump back toward the middle of the box and the clearing of
// the gas particles the ion then overlaps.

#include "motion/box_return.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "motion/events.hpp"
#include "numerics/random.hpp"
#include "quorvant/console_host.hpp"

namespace quorvant {
namespace {

// Each test builds a small Box, places particles around the ion, schedules their wall events and
// calls the routine under test on the box's own arrays. The expected scatter positions come from
// replaying the same seed and scaling the uniforms to the box. All draws come from one shared
// stream, and the replay helpers reseed it, so a test takes the word that follows the tested call
// before it uses them. Comparing that word with the replayed one pins the exact number of draws.
constexpr double kUx = 3.0, kUy = 1.0, kUz = 1.0;

// A box [0, 3] x [0, 1] x [0, 1] with n gas particles, all scheduled.
struct Box {
  explicit Box(int n, double contact = 0.05)
      : pos(3 * n, 0.5),
        vel(3 * n, 0.0),
        lo(3 * n, 0.0),
        hi(3 * n, 1.0),
        radius(n, 0.02),
        N(n),
        contact_sq(contact * contact) {
    for (int j = 0; j < n; ++j) {
      // Every particle starts at (1.5, 0.5, 0.5), so with speeds 1, 2 and 3 along x the walls at x
      // = 3 are reached after 1.5, 0.75 and 0.5.
      gas_component(pos, 0, static_cast<std::size_t>(j)) = 1.5;
      hi[3 * j] = kUx;
      gas_component(vel, 0, static_cast<std::size_t>(j)) = 1.0 + j;  // every particle has a wall ahead
    }
  }
  // Particle numbers count from 1 here and in the event list, while storage counts from 0. The
  // events are not updated, so schedule() has to follow the last set().
  void set(int j, Vec3 p, Vec3 v) {
    set_gas_vector(pos, static_cast<std::size_t>(j - 1), p);
    set_gas_vector(vel, static_cast<std::size_t>(j - 1), v);
  }
  void schedule() {
    events = EventList{};
    for (int j = 1; j <= static_cast<int>(N); ++j) {
      const WallTime w = wall_times(pos, vel, lo, hi, j);
      events.event_time.push_back(w.t_min);
      // Wall events are coded as N * N plus the wall number: with 3 particles, 9 + wall.
      events.event_particle.push_back(j);
      events.event_code.push_back(N * N + w.wall);
    }
    move_earliest_event_to_front(events);
  }
  GasArrays arrays() { return GasArrays{pos, vel, events, lo, hi, radius, N, contact_sq}; }
  Vec3 at(int j) const { return gas_vector(pos, static_cast<std::size_t>(j - 1)); }
  // The comparison is strict: a particle at exactly the contact distance does not overlap.
  bool overlaps(const Vec3& p, const Vec3& P) const {
    const double dx = p[0] - P[0], dy = p[1] - P[1], dz = p[2] - P[2];
    return dx * dx + dy * dy + dz * dz - contact_sq < 0;
  }
  // Index of particle j's entry in the list.
  std::size_t entry_of(int j) const {
    // Moving the earliest event to the front breaks the match between index and particle number,
    // so the entry has to be searched for. A particle without an entry gives events.size(), which
    // callers must check before indexing.
    for (std::size_t e = 0; e < events.size(); ++e)
      if (events.event_particle[e] == j) return e;
    return events.size();
  }

  std::vector<double> pos, vel, lo, hi, radius;
  double N;
  double contact_sq;
  EventList events;
};

// The next 32-bit output a stream seeded with `seed` gives after `uniforms`
// uniform draws.
std::uint32_t word_after(double seed, int uniforms) {
  seed_stream(seed);
  for (int u = 0; u < uniforms; ++u) draw_uniform();
  return draw_uint32();
}

std::vector<double> uniforms_from(double seed, int count) {
  seed_stream(seed);
  std::vector<double> u;
  for (int k = 0; k < count; ++k) u.push_back(draw_uniform());
  return u;
}

struct JumpCase {
  const char* name;
  Vec3 from;  // fractions of U
  Vec3 to;
};

// The targets are fixed places, not offsets: x = 2.85 and x = 2.7 both land at 0.6. The limits
// differ by axis, since exactly 10 % stays put on x but moves on y and z.
TEST(ReturnToBox, JumpsByTheThresholdsOfEachAxis) {
  const JumpCase cases[] = {
      {"inside the box", {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}},
      {"x past 90 %", {0.95, 0.5, 0.5}, {0.2, 0.5, 0.5}},
      {"x exactly 90 %", {0.9, 0.5, 0.5}, {0.2, 0.5, 0.5}},
      {"x exactly 10 % stays", {0.1, 0.5, 0.5}, {0.1, 0.5, 0.5}},
      {"x below 10 %", {0.05, 0.5, 0.5}, {0.6, 0.5, 0.5}},
      {"y exactly 10 % moves", {0.5, 0.1, 0.5}, {0.5, 0.75, 0.5}},
      {"y exactly 90 %", {0.5, 0.9, 0.5}, {0.5, 0.25, 0.5}},
      {"z exactly 10 % moves", {0.5, 0.5, 0.1}, {0.5, 0.5, 0.75}},
      {"z past 90 %", {0.5, 0.5, 0.95}, {0.5, 0.5, 0.25}},
      {"all three axes", {0.95, 0.05, 0.92}, {0.2, 0.75, 0.25}},
  };
  ConsoleHost host(nullptr, false);
  for (const JumpCase& c : cases) {
    Box box(2);
    const Vec3 from{c.from[0] * kUx, c.from[1] * kUy, c.from[2] * kUz};
    // In the two cases where the ion stays put, this particle still overlaps it afterwards and
    // must not be scattered: clearing happens only after a jump.
    box.set(1, from, {0.5, 0, 0});  // overlaps the ion where it stands
    box.schedule();
    const EventList before = box.events;
    Vec3 P = from;
    // Arbitrary marker values, which show below that neither output is written when nothing is
    // scattered.
    double next = -1, next_from_start = 0.125;
    seed_stream(11);
    return_to_box(P, box.arrays(), next, next_from_start, host);
    const std::uint32_t word = draw_uint32();

    EXPECT_EQ(P, (Vec3{c.to[0] * kUx, c.to[1] * kUy, c.to[2] * kUz})) << c.name;
    EXPECT_EQ(box.at(1), from) << c.name;  // nothing overlaps the new place, nothing is scattered
    EXPECT_EQ(word, word_after(11, 0)) << c.name << ": no draw";
    EXPECT_EQ(next, -1) << c.name;
    EXPECT_EQ(next_from_start, 0.125) << c.name;
    EXPECT_EQ(box.events.event_time, before.event_time) << c.name;
  }
}

TEST(ReturnToBox, ParticleAtTheLandingPlaceIsScatteredAndRescheduled) {
  ConsoleHost host(nullptr, false);
  Box box(3);
  // The landing place is x = 0.6 and this particle sits at 0.61, within the contact distance of
  // 0.05. Its wall time of 0.01 beats 1.5 and 0.5 for the others, so scattering it changes the
  // head of the list.
  box.set(2, {0.2 * kUx + 0.01, 0.5, 0.5}, {0, 0, 50.0});  // holds the head: 0.5/50
  box.schedule();
  ASSERT_EQ(box.events.event_particle[0], 2.0);
  const double head_before = box.events.event_time[0];

  Vec3 P{0.95 * kUx, 0.5 * kUy, 0.5 * kUz};
  double next = -1, next_from_start = 0;
  seed_stream(21);
  return_to_box(P, box.arrays(), next, next_from_start, host);
  const std::uint32_t word = draw_uint32();

  const std::vector<double> u = uniforms_from(21, 3);
  const Vec3 expected{u[0] * kUx, u[1] * kUy, u[2] * kUz};
  ASSERT_FALSE(box.overlaps(expected, P)) << "pick another seed: one scatter must clear";
  EXPECT_EQ(box.at(2), expected);
  EXPECT_EQ(word, word_after(21, 3));

  const std::size_t e = box.entry_of(2);
  ASSERT_LT(e, box.events.size());
  const WallTime w = wall_times(box.pos, box.vel, box.lo, box.hi, 2);
  EXPECT_EQ(box.events.event_time[e], w.t_min);
  EXPECT_EQ(box.events.event_code[e], 9 + w.wall);
  EXPECT_EQ(next, box.events.event_time[0]);
  // Without a changed head, the shift checked next could be zero and would prove little.
  EXPECT_NE(box.events.event_time[0], head_before);
  EXPECT_EQ(next_from_start, box.events.event_time[0] - head_before);
  EXPECT_EQ(box.at(1), (Vec3{1.5, 0.5, 0.5}));
}

TEST(ClearOverlaps, ScattersTheNearestFirstAboveTheLowerBound) {
  ConsoleHost host(nullptr, false);
  Box box(3);
  const Vec3 P{1.5, 0.5, 0.5};
  // Particle 1 is 0.03 from the ion and particle 2 only 0.01, both inside 0.05; particle 3 is 1.0
  // away and must keep its place.
  box.set(1, {1.5, 0.53, 0.5}, {0, 1.0, 0});
  box.set(2, {1.51, 0.5, 0.5}, {0, 0, -1.0});  // nearer
  box.set(3, {0.5, 0.5, 0.5}, {1.0, 0, 0});
  box.schedule();
  const double low = 0.25;
  double next = -1, next_from_start = 0;
  seed_stream(5);
  clear_overlaps(P, low, box.arrays(), next, next_from_start, host);
  const std::uint32_t word = draw_uint32();

  const std::vector<double> u = uniforms_from(5, 6);
  // The names follow particle numbers, not the order of scattering: particle 2 is nearer, so it
  // takes draws 0 to 2 and particle 1 takes 3 to 5. The one lower bound applies to all axes, so x
  // spans 0.25 to 3 while y and z span 0.25 to 1.
  const Vec3 second{low + u[0] * (kUx - low), low + u[1] * (kUy - low), low + u[2] * (kUz - low)};
  const Vec3 first{low + u[3] * (kUx - low), low + u[4] * (kUy - low), low + u[5] * (kUz - low)};
  ASSERT_FALSE(box.overlaps(first, P) || box.overlaps(second, P)) << "pick another seed";
  EXPECT_EQ(box.at(2), second);
  EXPECT_EQ(box.at(1), first);
  EXPECT_EQ(box.at(3), (Vec3{0.5, 0.5, 0.5}));
  EXPECT_EQ(word, word_after(5, 6));
  EXPECT_EQ(next, box.events.event_time[0]);
}

TEST(ClearOverlaps, ContactSphereLargerThanTheBoxRaisesAtTheBound) {
  ConsoleHost host(nullptr, false);
  // The box diagonal is sqrt(11), about 3.3, so with a contact distance of 10 no position inside
  // can clear the ion and retrying has to end in an error.
  Box box(1, 10.0);
  box.schedule();
  double next = 0, next_from_start = 0;
  seed_stream(3);
  try {
    clear_overlaps(Vec3{1.5, 0.5, 0.5}, 0.0, box.arrays(), next, next_from_start, host);
    FAIL() << "no error raised";
  } catch (const HostError& error) {
    EXPECT_EQ(error.identifier(), "quorvant:contactNotCleared");
    const std::string message = error.what();
    EXPECT_NE(message.find("cannot be cleared"), std::string::npos) << message;
    EXPECT_NE(message.find("practdist"), std::string::npos) << message;
    EXPECT_NE(message.find("enldom"), std::string::npos) << message;
  }
}

TEST(ReturnToBoxb, ReportsTheHeadTimeOnlyAfterAScatter) {
  ConsoleHost host(nullptr, false);
  {
    Box box(2);
    box.schedule();
    // The ion overlaps both particles here, but it is within the limits and does not jump, so none
    // is scattered.
    Vec3 P{0.5 * kUx, 0.5, 0.5};
    double s = 7;
    EXPECT_EQ(return_to_box_in_encounter(P, box.arrays(), s, host), 0.0);
    // Unlike return_to_box, which leaves its outputs alone when nothing is scattered, this form
    // overwrites the shift with zero.
    EXPECT_EQ(s, 0.0);
  }
  {
    Box box(2);
    box.set(2, {0.6 * kUx, 0.5, 0.5}, {0, 0, 50.0});
    box.schedule();
    const double head_before = box.events.event_time[0];
    // x = 0.15 is below the 10 % limit of 0.3, so the ion jumps to 1.8, exactly where particle 2
    // sits.
    Vec3 P{0.05 * kUx, 0.5, 0.5};  // lands on particle 2
    double s = 7;
    seed_stream(8);
    const double h = return_to_box_in_encounter(P, box.arrays(), s, host);
    const std::vector<double> u = uniforms_from(8, 3);
    ASSERT_FALSE(box.overlaps({u[0] * kUx, u[1] * kUy, u[2] * kUz}, P)) << "pick another seed";
    EXPECT_EQ(P[0], 0.6 * kUx);
    // After a scatter the return value is the new head time itself, while s holds its change from
    // the old head, which was 0.5 / 50 = 0.01.
    EXPECT_EQ(h, box.events.event_time[0]);
    EXPECT_EQ(s, box.events.event_time[0] - head_before);
  }
}

}  // namespace
}  // namespace quorvant
