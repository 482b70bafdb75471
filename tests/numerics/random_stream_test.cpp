/*
 * Pins down the word generator and the uniform and normal draws built on it, against std::mt19937,
 * hand-picked words or a replay from the same seed. seed_stream sets the stream of the calling
 * thread and later draws consume it, so expectations depend on how many draws came since the last
 * seeding. words[624] holds the read position, next to the 624 state words. Tests that need exact
 * words work on a RandomStream of their own.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/random.hpp"
#include "numerics/random_internal.hpp"

namespace quorvant {
namespace {

using random_detail::next_word;
using random_detail::seeded_stream;
using random_detail::uniform_from;
using random_detail::uniform_from_words;

TEST(RandomStream, FirstOutputsMatchReferenceGenerator) {
  seed_stream(5489);
  EXPECT_EQ(draw_uint32(), 3499211612u);
  // The C++ standard fixes the 10000th output of mt19937 under its default seed 5489. Seeding
  // again restarts the count, so the loop's last draw is number 10000, not 10001.
  seed_stream(5489);
  std::uint32_t w = 0;
  for (int i = 0; i < 10000; ++i) w = draw_uint32();
  EXPECT_EQ(w, 4123659995u);
}

TEST(RandomStream, SequencesMatchStandardLibraryEngineAcrossRegenerations) {
  for (std::uint32_t s : {1u, 5489u, 123456789u, 4294967295u}) {
    seed_stream(static_cast<double>(s));
    std::mt19937 reference(s);
    // The 624 state words run out after outputs 624, 1248 and 1872, so 2000 outputs cross three
    // regenerations after the first.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(draw_uint32(), reference()) << "seed " << s << " output " << i;
  }
}

TEST(RandomStream, SeedConversion) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double seed;
    std::uint32_t word;
  };
  // Seeds are cut toward zero, so 1.9 gives 1; anything below 1, and NaN, falls back to 5489, and
  // values from 2^32 up stop at 4294967295.
  const Case cases[] = {{0.0, 5489u},       {0.5, 5489u},
                        {-3.7, 5489u},      {nan, 5489u},
                        {-inf, 5489u},      {4294967296.0, 4294967295u},
                        {inf, 4294967295u}, {4294967295.5, 4294967295u},
                        {1.9, 1u},          {77.99, 77u}};
  for (const Case& c : cases) {
    seed_stream(c.seed);
    std::mt19937 reference(c.word);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(draw_uint32(), reference()) << "seed " << c.seed;
  }
}

TEST(RandomStream, SeedingLeavesPositionAtEndOfState) {
  seed_stream(42);
  // Position 624 means no unread word is left: the next draw regenerates the state, reads words[0]
  // and leaves the position at 1.
  EXPECT_EQ(thread_stream().words[624], 624u);
  draw_uint32();
  EXPECT_EQ(thread_stream().words[624], 1u);
}

TEST(UniformDraw, WordsToValue) {
  const double ulp = std::ldexp(1.0, -53);
  struct Case {
    std::uint32_t w1, w2;
    double value;
  };
  // The value is ((w1 >> 5) * 2^26 + (w2 >> 6)) * 2^-53: w1 = 32 shifts down to 1 and gives 2^26 *
  // 2^-53 = 2^-27.
  const Case cases[] = {
      {0u, 63u, 0.0},                         // low bits are dropped
      {0u, 64u, ulp},                         // lowest kept bit of the second word
      {32u, 0u, std::ldexp(1.0, -27)},        // lowest kept bit of the first word
      {0xFFFFFFFFu, 0xFFFFFFFFu, 1.0 - ulp},  // the largest value stays below 1
      {0x80000000u, 0u, 0.5},
  };
  for (const Case& c : cases) EXPECT_EQ(uniform_from_words(c.w1, c.w2), c.value) << c.w1 << " " << c.w2;
}

TEST(UniformDraw, PairGivingZeroIsDiscarded) {
  RandomStream s = seeded_stream(2024);
  next_word(s);  // regenerate once, so that the next words are ordinary state
  s.words[624] = 0;
  s.words[0] = 0;  // tempers to 0
  s.words[1] = 0;
  // The copy reads ahead while s stays at position 0, giving the words that uniform_from must
  // reach after dropping the zero pair.
  RandomStream copy = s;
  EXPECT_EQ(next_word(copy), 0u);
  EXPECT_EQ(next_word(copy), 0u);
  const std::uint32_t w3 = next_word(copy);
  const std::uint32_t w4 = next_word(copy);
  ASSERT_NE(uniform_from_words(w3, w4), 0.0);

  EXPECT_EQ(uniform_from(s), uniform_from_words(w3, w4));
  EXPECT_EQ(s.words[624], 4u);
}

TEST(UniformDraw, OpenIntervalAndMultiplesOfUlp) {
  seed_stream(7);
  const double scale = std::ldexp(1.0, 53);
  double lo = 1.0, hi = 0.0, sum = 0.0;
  const int n = 1000000;
  for (int i = 0; i < n; ++i) {
    const double u = draw_uniform();
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
    // Scaling by 2^53 is exact, so a whole product proves that u is a multiple of 2^-53.
    ASSERT_EQ(u * scale, std::floor(u * scale));
    lo = std::min(lo, u);
    hi = std::max(hi, u);
    sum += u;
  }
  EXPECT_LT(lo, 1e-5);
  EXPECT_GT(hi, 1.0 - 1e-5);
  // The mean of a million uniforms has a standard error near 2.9e-4, so the bound is about seven
  // of them.
  EXPECT_NEAR(sum / n, 0.5, 2e-3);
}

TEST(UniformDraw, UsesTwoOutputsPerValue) {
  seed_stream(99);
  const std::uint32_t w1 = draw_uint32();
  const std::uint32_t w2 = draw_uint32();
  seed_stream(99);
  EXPECT_EQ(draw_uniform(), uniform_from_words(w1, w2));
}

TEST(DrawRows, LengthIsTruncatedAndFilledInOrder) {
  struct Case {
    double n;
    std::size_t length;
  };
  const Case cases[] = {{2.7, 2}, {0.0, 0}, {0.99, 0}, {-1.0, 0}, {std::nan(""), 0}, {5.0, 5}};
  for (const Case& c : cases) {
    seed_stream(3);
    const std::vector<double> uniform = draw_uniform_row(c.n);
    ASSERT_EQ(uniform.size(), c.length) << c.n;
    seed_stream(3);
    for (double v : uniform) EXPECT_EQ(v, draw_uniform());

    seed_stream(3);
    const std::vector<double> normal = draw_normal_row(c.n);
    ASSERT_EQ(normal.size(), c.length) << c.n;
    seed_stream(3);
    for (double v : normal) EXPECT_EQ(v, draw_normal());
  }
}

std::vector<double> draws_after_seed(double seed) {
  seed_stream(seed);
  std::vector<double> out;
  for (int i = 0; i < 500; ++i) {
    out.push_back(draw_uniform());
    out.push_back(draw_normal());
  }
  return out;
}

TEST(RandomStream, SameSeedSameDrawsOnAnyThreadAndThreadsAreIndependent) {
  std::vector<double> a, b;
  std::thread ta([&] { a = draws_after_seed(31415); });
  std::thread tb([&] { b = draws_after_seed(31415); });
  ta.join();
  tb.join();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, draws_after_seed(31415));

  // Another thread's seeding and drawing leaves this thread's stream alone.
  seed_stream(11);
  const double first = draw_uniform();
  std::thread tc([] { draws_after_seed(1); });
  tc.join();
  const double second = draw_uniform();
  seed_stream(11);
  // Replaying seed 11 without the other thread in between must give the same two values.
  EXPECT_EQ(draw_uniform(), first);
  EXPECT_EQ(draw_uniform(), second);
}

}  // namespace
}  // namespace quorvant
