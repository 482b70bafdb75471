#pragma once
// Building blocks of the random streams, shared by the stream and ziggurat
// sources (and open to the unit tests, which check them on crafted words).

#include <cstdint>

#include "numerics/random.hpp"

namespace quorvant::random_detail {

constexpr int kStateWords = 624;
constexpr double kTwoPowMinus53 = 1.1102230246251565e-16;
constexpr double kTwoPowMinus52 = 2.220446049250313e-16;

// The seed as the generator's 32-bit word: NaN and negatives give 0, 2^32 and
// more give 4294967295, anything else is truncated; a 0 becomes 5489.
std::uint32_t seed_word(double seed);

// The reference initialisation of the state from a 32-bit seed.
constexpr void init_stream(RandomStream& s, std::uint32_t seed) {
  s.words[0] = seed;
  for (std::uint32_t i = 1; i < kStateWords; ++i) {
    const std::uint32_t prev = s.words[i - 1];
    s.words[i] = 1812433253u * (prev ^ (prev >> 30)) + i;
  }
  s.words[kStateWords] = kStateWords;
}

constexpr RandomStream seeded_stream(std::uint32_t seed) {
  RandomStream s;
  init_stream(s, seed);
  return s;
}

// Recomputes all 624 state words (the standard twist).
void regenerate(RandomStream& s);

inline std::uint32_t temper(std::uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

// Next tempered output of the given stream.
inline std::uint32_t next_word(RandomStream& s) {
  std::uint32_t pos = s.words[kStateWords] + 1;
  if (pos > static_cast<std::uint32_t>(kStateWords)) {
    regenerate(s);
    pos = 1;
  }
  s.words[kStateWords] = pos;
  return temper(s.words[pos - 1]);
}

// Two consecutive outputs, w1 first (the same as two next_word calls, with
// one update of the position when both words are at hand).
inline void next_two_words(RandomStream& s, std::uint32_t& w1, std::uint32_t& w2) {
  const std::uint32_t pos = s.words[kStateWords];
  if (pos + 2 <= static_cast<std::uint32_t>(kStateWords)) {
    s.words[kStateWords] = pos + 2;
    w1 = temper(s.words[pos]);
    w2 = temper(s.words[pos + 1]);
    return;
  }
  w1 = next_word(s);
  w2 = next_word(s);
}

// The uniform value of two consecutive outputs: 27 bits of the first, 26 of
// the second, scaled by 2^-53. Zero means the pair is to be discarded.
inline double uniform_from_words(std::uint32_t w1, std::uint32_t w2) {
  const double a = static_cast<double>(w1 >> 5);
  const double b = static_cast<double>(w2 >> 6);
  return (a * 67108864.0 + b) * kTwoPowMinus53;
}

inline double uniform_from(RandomStream& s) {
  for (;;) {
    std::uint32_t w1, w2;
    next_two_words(s, w1, w2);
    // a * 2^26 + b is below 2^53, so the integer form is exact and gives the
    // same double as uniform_from_words, with one conversion.
    const std::uint64_t bits = (static_cast<std::uint64_t>(w1 >> 5) << 26) | (w2 >> 6);
    if (bits != 0) return static_cast<double>(static_cast<std::int64_t>(bits)) * kTwoPowMinus53;
  }
}

double normal_from(RandomStream& s);

}  // namespace quorvant::random_detail
