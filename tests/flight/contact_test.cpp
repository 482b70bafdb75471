// Contact resolution: the elastic sphere collision, its repeat rule and the
// molecular-mode model contact with the ion's re-placement.

#include "flight/contact.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "motion/events.hpp"
#include "numerics/numerics.hpp"
#include "numerics/random.hpp"
#include "support/flight_fixture.hpp"

namespace quorvant {
namespace {

using testing::Particle;
using testing::World;

const Vec3 kBox{3e-6, 1e-6, 1e-6};
const Vec3 kMiddle{1.5e-6, 0.5e-6, 0.5e-6};
constexpr double kContact = 1e-9;

double norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST(ElasticSphereCollision, HeadOnContactOfRestingIon) {
  struct Case {
    double mass_ratio;  // m / M
    Vec3 direction;     // n-hat, from the ion to the partner
    double speed;
  };
  const Case cases[] = {
      {0.1, {1, 0, 0}, 500},
      {0.5, {0, -1, 0}, 300},
      {0.9, {0.6, 0, 0.8}, 1000},
      {1e-3, {-0.48, 0.6, 0.64}, 42},
  };
  const double M = 1e-24;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mass_ratio);
    const double m = c.mass_ratio * M;
    const Vec3& e = c.direction;
    const Vec3 partner{kMiddle[0] + kContact * e[0], kMiddle[1] + kContact * e[1], kMiddle[2] + kContact * e[2]};
    World w(kBox,
            {{partner, {-c.speed * e[0], -c.speed * e[1], -c.speed * e[2]}}, {{0.1e-6, 0.2e-6, 0.3e-6}, {7, 8, 9}}},
            kContact, kMiddle, {0, 0, 0}, m, M);
    w.state.record_encounters = true;
    double next = w.state.events.event_time[0];
    double next_from_start = next;
    elastic_sphere_collision(w.state, w.params, 1, next, next_from_start);

    // One encounter, turned right round: g^2 = speed^2 and 1 - cos chi = 2.
    const double g2 = c.speed * c.speed;
    EXPECT_EQ(w.state.encounters.count, 1);
    EXPECT_NEAR(w.state.encounters.g2, g2, 1e-13 * g2);
    EXPECT_NEAR(w.state.encounters.g2_transfer, 2 * g2, 1e-13 * g2);

    const double gain = -2 * m * c.speed / (M + m);
    const Vec3 v = w.gas_vel(1);
    const Vec3 x = w.gas_pos(1);
    for (int k = 0; k < 3; ++k) {
      // n is a difference of nearby positions: relative rounding ~1e-13.
      EXPECT_NEAR(w.state.ion_vel[k], gain * e[k], 1e-11 * c.speed) << "ion velocity, axis " << k;
      EXPECT_NEAR(v[k], c.speed * e[k], 1e-11 * c.speed) << "partner velocity, axis " << k;
      EXPECT_NEAR(x[k], partner[k] + kContact * e[k], 1e-15 * kBox[0]) << "push-out, axis " << k;
    }
    EXPECT_EQ(w.state.collision_count, 1);
    // The bystander is untouched.
    EXPECT_EQ(w.gas_vel(2), (Vec3{7, 8, 9}));
  }
}

TEST(ElasticSphereCollision, PartnerKeepsItsSpeedAndIsRescheduled) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int trial = 0; trial < 50; ++trial) {
    Vec3 e{unit(gen), unit(gen), unit(gen)};
    const double len = norm(e);
    for (double& x : e) x /= len;
    const Vec3 vg{400 * unit(gen), 400 * unit(gen), 400 * unit(gen)};
    const Vec3 vi{100 * unit(gen), 50 * unit(gen), 50 * unit(gen)};
    const Vec3 partner{kMiddle[0] + kContact * e[0], kMiddle[1] + kContact * e[1], kMiddle[2] + kContact * e[2]};
    World w(kBox, {{{0.2e-6, 0.2e-6, 0.2e-6}, {900, 0, 0}}, {partner, vg}}, kContact, kMiddle, vi, 4.65e-26, 5e-25);
    const double head_before = w.state.events.event_time[0];
    double next = head_before;
    double next_from_start = 3 * head_before;
    elastic_sphere_collision(w.state, w.params, 2, next, next_from_start);

    const Vec3 v = w.gas_vel(2);
    EXPECT_NEAR(norm(v), norm(vg), 1e-12 * norm(vg));
    // The partner's event entry is the earliest wall hit of its new motion,
    // and next / next_from_start follow the earliest event.
    const WallTime expected = wall_times(w.state.gas_pos, w.state.gas_vel, w.state.wall_lo, w.state.wall_hi, 2);
    bool found = false;
    for (std::size_t i = 0; i < w.state.events.size(); ++i) {
      if (w.state.events.event_particle[i] != 2) continue;
      found = true;
      EXPECT_EQ(w.state.events.event_time[i], expected.t_min);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(next, w.state.events.event_time[0]);
    EXPECT_DOUBLE_EQ(next_from_start, 3 * head_before - head_before + w.state.events.event_time[0]);
  }
}

TEST(ElasticSphereCollision, PartnerPushedOutOfTheBoxIsPlacedAnew) {
  // The partner sits just inside the upper x wall, bounces straight back
  // off the heavier ion and is pushed through the wall.
  seed_stream(11);
  const Vec3 ion{kBox[0] - 1.5 * kContact, 0.5e-6, 0.5e-6};
  const Vec3 partner{ion[0] + kContact, ion[1], ion[2]};
  World w(kBox, {{partner, {-300, 0, 0}}}, kContact, ion, {0, 0, 0}, 4.65e-26, 5e-25);
  const double g1 = 2e-7;
  w.state.gas_radius[0] = g1;
  double next = w.state.events.event_time[0];
  double next_from_start = next;
  elastic_sphere_collision(w.state, w.params, 1, next, next_from_start);
  const Vec3 x = w.gas_pos(1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(x[k], g1) << "axis " << k;
    EXPECT_LE(x[k], kBox[k]) << "axis " << k;
  }
  EXPECT_GT(std::fabs(x[0] - partner[0]), 10 * kContact) << "the partner was not placed anew";
  EXPECT_EQ(next, w.state.events.event_time[0]);
}

// A partner stopped dead by the impulse (equal masses, exactly head-on, all
// values powers of two so the stop is exact) reverses its incoming velocity;
// a partner that arrived at rest leaves at rest, pushed away along n. No NaN
// reaches the gas in either case.
TEST(ElasticSphereCollision, PartnerWithoutDirectionAfterTheImpulse) {
  const double D = std::ldexp(1.0, -30);
  const double M = std::ldexp(1.0, -80);
  const Vec3 ion{std::ldexp(1.0, -21), std::ldexp(1.0, -21), std::ldexp(1.0, -21)};
  const Vec3 box{std::ldexp(1.0, -19), std::ldexp(1.0, -19), std::ldexp(1.0, -19)};
  struct Case {
    const char* name;
    Vec3 partner_vel;
    Vec3 ion_vel;
    Vec3 expected_partner_vel;
    Vec3 expected_ion_vel;
  };
  const Case cases[] = {
      {"stopped dead", {-512, 0, 0}, {0, 0, 0}, {512, 0, 0}, {-512, 0, 0}},
      {"arrived at rest", {0, 0, 0}, {256, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 partner{ion[0] + D, ion[1], ion[2]};
    World w(box, {{partner, c.partner_vel}, {{D, D, D}, {1, 1, 1}}}, D, ion, c.ion_vel, M, M);
    double next = w.state.events.event_time[0];
    double next_from_start = next;
    elastic_sphere_collision(w.state, w.params, 1, next, next_from_start);
    EXPECT_EQ(w.gas_vel(1), c.expected_partner_vel);
    EXPECT_EQ(w.state.ion_vel, c.expected_ion_vel);
    EXPECT_EQ(w.gas_pos(1), (Vec3{partner[0] + D, partner[1], partner[2]}));
  }
}

TEST(RepeatRule, SixthContactWithTheSamePartnerDisplacesIt) {
  struct Case {
    FlightPhase phase;
    bool message;
    bool next_from_start_follows;
  };
  const Case cases[] = {{FlightPhase::sub_step, false, true}, {FlightPhase::approach, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message ? "approach phase" : "sub-step phase");
    seed_stream(5);
    // Particle 2 is the head of the list; after its displacement the head
    // event changes.
    World w(kBox, {{{1.0e-6, 0.5e-6, 0.5e-6}, {300, 0, 0}}, {{2.9e-6, 0.5e-6, 0.5e-6}, {1000, 0, 0}}}, kContact,
            kMiddle, {0, 0, 0}, 4.65e-26, 5e-25);
    ASSERT_EQ(w.state.events.event_particle[0], 2);
    const double head_before = w.state.events.event_time[0];
    const Vec3 before = w.gas_pos(2);

    int counter = 1;
    double next = head_before;
    double next_from_start = 4 * head_before;
    // Contacts 2 to 5 with the same partner only count.
    for (int contact = 2; contact <= 5; ++contact) {
      displace_repeated_partner(w.state, 2, 2, c.phase, counter, next, next_from_start, w.host);
      EXPECT_EQ(counter, contact);
    }
    EXPECT_EQ(w.gas_pos(2), before);
    EXPECT_EQ(next, head_before);

    displace_repeated_partner(w.state, 2, 2, c.phase, counter, next, next_from_start, w.host);
    EXPECT_EQ(counter, 1);
    EXPECT_NE(w.gas_pos(2), before);
    const double head_after = w.state.events.event_time[0];
    EXPECT_NE(head_after, head_before);
    EXPECT_EQ(next, head_after);
    if (c.next_from_start_follows) {
      EXPECT_EQ(next_from_start, 4 * head_before - head_before + head_after);
    } else {
      EXPECT_EQ(next_from_start, 4 * head_before);
    }
    if (c.message) {
      EXPECT_EQ(w.host.lines(), (std::vector<std::string>{"displacing multiple collision\n"}));
    } else {
      EXPECT_TRUE(w.host.lines().empty());
    }
  }
}

TEST(RepeatRule, ADifferentPartnerRestartsTheCount) {
  World w(kBox, {{{1.0e-6, 0.5e-6, 0.5e-6}, {300, 0, 0}}, {{2.0e-6, 0.5e-6, 0.5e-6}, {100, 0, 0}}}, kContact, kMiddle,
          {0, 0, 0}, 4.65e-26, 5e-25);
  int counter = 5;
  double next = 1;
  double next_from_start = 2;
  const std::vector<double> gas_before = w.state.gas_pos;
  displace_repeated_partner(w.state, 1, 2, FlightPhase::approach, counter, next, next_from_start, w.host);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(w.state.gas_pos, gas_before);
  EXPECT_EQ(next, 1);
  EXPECT_EQ(next_from_start, 2);
  EXPECT_TRUE(w.host.lines().empty());
}

}  // namespace
}  // namespace quorvant
