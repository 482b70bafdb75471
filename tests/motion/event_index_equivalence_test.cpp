// The earliest wall event found by the block index against the whole-list
// search written here the plain way (the first smallest time, NaN skipped,
// entry 1 when every time is NaN), over long random runs of count-downs, new
// head times, reflections and outside changes of the list, with zeros of
// both signs, infinities, NaN, equal minima and times that the count-down
// makes equal: after every operation the lists must agree bit for bit.

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/events.hpp"
#include "support/bitwise.hpp"

namespace quorvant {
namespace {

using testing::expect_same_bits;
using testing::SpecialValueDraw;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

namespace plain {

// 0-based position of the first smallest time: from the first number on, a
// later time replaces the candidate only when strictly smaller.
std::size_t first_smallest(const std::vector<double>& x) {
  std::size_t first = 0;
  while (first < x.size() && std::isnan(x[first])) ++first;
  if (first == x.size()) return 0;
  std::size_t position = first;
  for (std::size_t k = first + 1; k < x.size(); ++k) {
    if (x[k] < x[position]) position = k;
  }
  return position;
}

void move_earliest_to_front(EventList& e) {
  if (e.size() == 0) return;
  const std::size_t m = first_smallest(e.event_time);
  std::swap(e.event_time[0], e.event_time[m]);
  std::swap(e.event_particle[0], e.event_particle[m]);
  std::swap(e.event_code[0], e.event_code[m]);
}

void count_down(EventList& e, double t) {
  for (double& x : e.event_time) x = x - t;
}

}  // namespace plain

void expect_same_lists(const EventList& a, const EventList& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  expect_same_bits(a.event_time.data(), b.event_time.data(), a.size(), what + ": time");
  expect_same_bits(a.event_particle.data(), b.event_particle.data(), a.size(), what + ": particle");
  expect_same_bits(a.event_code.data(), b.event_code.data(), a.size(), what + ": code");
}

// Event times: thermal waits mostly, a pool of a few repeated values (equal
// minima), and the corners of the arithmetic.
class TimeDraw {
 public:
  TimeDraw(std::uint64_t seed, double special_rate) : special_(seed), rng_(seed + 1), special_rate_(special_rate) {}
  double next() {
    const double u = uniform_(rng_);
    if (u < 0.15) return pool_[rng_() % 4];
    if (u < 0.15 + special_rate_) return special_.any(1e-12, 1.0);
    return wait_(rng_);
  }
  // A count-down: mostly a part of the thermal wait; now and then one that
  // makes neighbouring times equal, zero of either sign, a negative one, or
  // one that is not a number.
  double step() {
    const double u = uniform_(rng_);
    if (u < 0.6) return 0.3 * wait_(rng_);
    const double odd[] = {0.0, -0.0, 1.5, 1e10, -2e-12, 4.9e-324, 1e-300, kInf, -kInf, kNaN};
    return odd[rng_() % std::size(odd)];
  }
  std::mt19937_64& rng() { return rng_; }

 private:
  SpecialValueDraw special_;
  std::mt19937_64 rng_;
  double special_rate_;
  std::exponential_distribution<double> wait_{1e12};
  std::uniform_real_distribution<double> uniform_{0.0, 1.0};
  const double pool_[4] = {1e-12, 1e-12, 0.0, -(1.0 + 0x1p-52)};
};

EventList random_list(std::size_t n, TimeDraw& draw) {
  EventList e;
  for (std::size_t k = 0; k < n; ++k) {
    e.event_time.push_back(draw.next());
    e.event_particle.push_back(static_cast<double>(k + 1));
    e.event_code.push_back(1e6 + static_cast<double>(k % 6 + 1));
  }
  return e;
}

TEST(EventIndex, FindsTheEarliestEventAsTheWholeListSearchDoes) {
  // The index for every list, then only for lists as long as it serves by
  // default (shorter ones searched whole).
  for (std::size_t from : {std::size_t{0}, kEventIndexFrom}) {
    for (std::size_t n : {1, 2, 3, 8, 9, 10, 17, 64, 65, 66, 200, 1000}) {
      for (double special_rate : {0.0, 0.05, 0.5}) {
        SCOPED_TRACE(::testing::Message() << n << " entries, special rate " << special_rate << ", index from " << from);
        TimeDraw draw(n * 31 + static_cast<std::uint64_t>(special_rate * 100), special_rate);
        EventList expected = random_list(n, draw);
        plain::move_earliest_to_front(expected);
        EventList indexed = expected;
        EventIndex index;
        index.from = from;
        for (int op = 0; op < 3000; ++op) {
          const auto kind = draw.rng()() % 10;
          if (kind < 4) {
            const double t = draw.step();
            plain::count_down(expected, t);
            count_down_events(indexed, index, t);
          } else if (kind < 9) {
            // A reflection: the head's molecule gets its next time.
            const double h = draw.next();
            expected.event_time[0] = h;
            indexed.event_time[0] = h;
            plain::move_earliest_to_front(expected);
            move_earliest_event_to_front(indexed, index);
          } else {
            // A change from outside (a contact): a tail entry rescheduled, the
            // index dropped.
            const std::size_t e = draw.rng()() % n;
            const double h = draw.next();
            expected.event_time[e] = h;
            indexed.event_time[e] = h;
            index.valid = false;
            plain::move_earliest_to_front(expected);
            move_earliest_event_to_front(indexed, index);
          }
          // A move leaves the index describing the list (the full search it
          // falls back on when the index is found stale drops it).
          if (kind >= 4) {
            EXPECT_EQ(index.valid, n >= from) << "operation " << op;
          }
          expect_same_lists(indexed, expected, "operation " + std::to_string(op));
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// Two tail times that differ by one unit in the last place become equal when
// counted down by 1.5 (-(1 + 2^-52) - 1.5 rounds to -2.5, as -1 - 1.5 is):
// the earlier entry, once the larger, is then the first smallest, whether
// the two share a block or not.
TEST(EventIndex, TimesMadeEqualByTheCountDownGoToTheEarlierEntry) {
  for (std::size_t later : {2u, 30u}) {
    SCOPED_TRACE(::testing::Message() << "equal entries at 2 and " << later + 1);
    EventList list;
    for (std::size_t k = 0; k < 40; ++k) {
      list.event_time.push_back(5.0);
      list.event_particle.push_back(static_cast<double>(k + 1));
      list.event_code.push_back(1e6 + 1);
    }
    list.event_time[0] = 0.5;
    list.event_time[1] = -1.0;
    list.event_time[later] = -(1.0 + 0x1p-52);
    EventIndex index;
    index.from = 0;  // the index even for short lists
    index_events(list, index);
    count_down_events(list, index, 1.5);
    ASSERT_EQ(list.event_time[1], list.event_time[later]);
    list.event_time[0] = 0.0;  // the head's next time is later than both
    move_earliest_event_to_front(list, index);
    EXPECT_EQ(list.event_particle[0], 2.0);
    EXPECT_EQ(list.event_particle[1], 1.0);
    EXPECT_EQ(list.event_time[0], -2.5);
  }
}

// The index's edge cases, each against the plain search.
TEST(EventIndex, EdgeCasesAgreeWithThePlainSearch) {
  struct Case {
    const char* name;
    std::vector<double> times;
  };
  const Case cases[] = {
      {"one entry", {3.0}},
      {"every time NaN", {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
      {"NaN head, a number in the last block", {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 4.0}},
      {"head equal to the tail minimum", {1.0, 2.0, 1.0, 3.0, 1.0, 5.0, 6.0, 7.0, 8.0, 9.0, 1.0}},
      {"zeros of both signs", {0.0, 1.0, -0.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, -0.0}},
      {"infinite times", {kInf, kInf, kInf, kInf, kInf, kInf, kInf, kInf, kInf, -kInf, kInf}},
      {"a tail of NaN blocks", {2.0, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 1.0, kNaN}},
  };
  for (const Case& c : cases) {
    for (double head : {c.times[0], kNaN, kInf, -kInf, 0.5, -0.0}) {
      EventList expected;
      for (std::size_t k = 0; k < c.times.size(); ++k) {
        expected.event_time.push_back(c.times[k]);
        expected.event_particle.push_back(static_cast<double>(k + 1));
        expected.event_code.push_back(1e6);
      }
      EventList indexed = expected;
      EventIndex index;
      index.from = 0;  // the index even for short lists
      index_events(indexed, index);
      expected.event_time[0] = head;
      indexed.event_time[0] = head;
      plain::move_earliest_to_front(expected);
      move_earliest_event_to_front(indexed, index);
      expect_same_lists(indexed, expected, std::string(c.name) + ", head " + std::to_string(head));
    }
  }
}

// Reflections in a gas box by the whole-list search and by the index, with
// the count-downs and free flights between them: the same velocities and
// lists bit for bit, event after event.
TEST(EventIndex, ReflectionsAgreeWithTheWholeListSearch) {
  for (std::int64_t n : {1, 5, 9, 300}) {
    SCOPED_TRACE(::testing::Message() << n << " molecules");
    std::mt19937_64 gen(static_cast<std::uint64_t>(n));
    std::uniform_real_distribution<double> place(0.0, 1.0);
    std::normal_distribution<double> speed(0.0, 1.0);
    std::vector<double> pos(3 * n), vel(3 * n), lo(3 * n, 0.0), hi(3 * n, 1.0);
    for (std::int64_t i = 0; i < 3 * n; ++i) {
      pos[i] = place(gen);
      vel[i] = speed(gen);
    }
    if (n >= 5) gas_component(vel, 1, 3) = 0;  // molecule 4 never meets a y wall
    const double N = static_cast<double>(n);
    EventList expected;
    for (std::int64_t i = 1; i <= n; ++i) {
      const WallTime w = wall_times(pos, vel, lo, hi, i);
      expected.event_time.push_back(w.t_min);
      expected.event_particle.push_back(static_cast<double>(i));
      expected.event_code.push_back(N * N + w.wall);
    }
    plain::move_earliest_to_front(expected);
    EventList indexed = expected;
    std::vector<double> vel_indexed = vel;
    EventIndex index;
    index.from = 0;  // the index even for short lists
    for (int event = 0; event < 5000; ++event) {
      // Fly to the event in a sub-step and the rest.
      const double t = expected.event_time[0];
      for (double part : {0.25 * t, t - 0.25 * t}) {
        for (std::int64_t i = 0; i < 3 * n; ++i) pos[i] = part * vel[i] + pos[i];
        plain::count_down(expected, part);
        count_down_events(indexed, index, part);
      }
      reflect_at_next_wall(expected, vel, pos, lo, hi, N);
      reflect_at_next_wall(indexed, index, vel_indexed, pos, lo, hi, N);
      expect_same_bits(vel_indexed.data(), vel.data(), vel.size(), "velocity");
      EXPECT_TRUE(index.valid) << "event " << event;
      expect_same_lists(indexed, expected, "event " + std::to_string(event));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace quorvant
