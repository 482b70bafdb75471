#pragma once
// Support for the bit-for-bit equivalence tests: random inputs with the
// corners of the arithmetic mixed in, and a comparison of every bit.

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace quorvant::testing {

// Ordinary values most of the time; now and then a value that tests the
// corners of the arithmetic.
class SpecialValueDraw {
 public:
  explicit SpecialValueDraw(std::uint64_t seed) : rng_(seed) {}

  double plain(double scale) { return scale * normal_(rng_); }
  // A special value with probability special_rate, else plain(scale).
  double any(double scale, double special_rate) {
    if (uniform_(rng_) >= special_rate) return plain(scale);
    static const double specials[] = {0.0,
                                      -0.0,
                                      INFINITY,
                                      -INFINITY,
                                      std::bit_cast<double>(0x7FF8000000000000ull),  // quiet NaN
                                      std::bit_cast<double>(0xFFF8000000000000ull),  // the default NaN of arithmetic
                                      std::bit_cast<double>(0x7FF80000DEADBEEFull),  // NaN with a payload
                                      std::bit_cast<double>(0xFFF4000000000123ull),  // signalling NaN
                                      4.9e-324,
                                      -2.2e-308,
                                      1.7e308,
                                      -1e300,
                                      1e-300};
    return specials[rng_() % std::size(specials)];
  }
  // A normal value times 2^e, e uniform in [-span/2, span/2).
  double wide(int span) { return std::ldexp(normal_(rng_), static_cast<int>(rng_() % span) - span / 2); }
  bool chance(double p) { return uniform_(rng_) < p; }

 private:
  std::mt19937_64 rng_;
  std::normal_distribution<double> normal_{0.0, 1.0};
  std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

// Every bit of every number (the sign of zero too). A NaN must meet a NaN;
// which of two NaN operands an operation passes on is the compiler's choice
// of operand order, so the payload and sign of a NaN are not compared.
inline void expect_same_bits(const double* a, const double* b, std::size_t n, const std::string& what) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(a[i]) && std::isnan(b[i])) continue;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i]), std::bit_cast<std::uint64_t>(b[i]))
        << what << "[" << i << "] " << a[i] << " vs " << b[i];
  }
}

}  // namespace quorvant::testing
