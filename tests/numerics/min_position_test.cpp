#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include <random>

#include <gtest/gtest.h>

#include "numerics/min_position_paths.hpp"
#include "numerics/numerics.hpp"
#include "support/bitwise.hpp"

namespace quorvant {
namespace {

TEST(MinPosition, Cases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<double> x;
    std::int64_t position;
  };
  const Case cases[] = {
      {{3.0, 1.0, 2.0}, 2},
      {{1.0, 0.5, 0.5, 2.0}, 2},  // first of equal minima
      {{nan, 4.0, nan, 3.0}, 4},  // NaN skipped, also at the front
      {{nan, nan, nan}, 1},       // all NaN
      {{}, 1},
      {{inf, inf}, 1},
      {{inf, -inf, nan}, 2},
      {{0.0, -0.0}, 1},  // -0 is not smaller than 0
      {{nan, 7.0}, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(min_position(c.x.data(), static_cast<std::int64_t>(c.x.size())), c.position) << c.x.size();
}

// The vectorised search must agree with a plain left-to-right scan on long
// arrays with NaN, signed zeros, infinities and ties in every lane position.
TEST(MinPosition, AgreesWithPlainScan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double pool[] = {nan, 0.0, -0.0, 1.0, -1.0, 2.0, inf, -inf, 0.5, nan};
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> pick(0, 9);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<double> x(static_cast<std::size_t>(trial % 41));
    for (double& v : x) v = pool[pick(gen)];
    std::int64_t expected = 1;
    bool found = false;
    double smallest = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
      if (std::isnan(x[k])) continue;
      if (!found || x[k] < smallest) {
        smallest = x[k];
        expected = static_cast<std::int64_t>(k) + 1;
        found = true;
      }
    }
    ASSERT_EQ(min_position(x.data(), static_cast<std::int64_t>(x.size())), expected) << trial;
  }
}

// Arrays built to catch a wrong lane, block or tail: the minimum (or a tie
// of it, or a zero of the other sign) placed at every offset of lengths
// around the vector widths, long runs of NaN, infinities as the only numbers,
// subnormals next to zeros, and every NaN encoding.
std::vector<std::vector<double>> adversarial_arrays() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double neg_nan = std::bit_cast<double>(0xFFF8000000000000ull);
  const double payload_nan = std::bit_cast<double>(0x7FF80000DEADBEEFull);
  const double signalling_nan = std::bit_cast<double>(0xFFF4000000000123ull);
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = 4.9e-324;
  std::vector<std::vector<double>> arrays;
  for (std::size_t n : {1u,  2u,  7u,  8u,  9u,  15u, 16u, 17u, 23u, 24u, 25u, 31u, 32u,
                        33u, 35u, 36u, 39u, 40u, 47u, 48u, 49u, 63u, 64u, 65u, 200u}) {
    for (std::size_t at = 0; at < n; ++at) {
      std::vector<double> x(n, 1.0);
      x[at] = -1.0;  // a single minimum
      arrays.push_back(x);
      x[n - 1 - (at % n)] = -1.0;  // and a tie, before or after it
      arrays.push_back(x);
      std::vector<double> zeros(n, 0.5);
      zeros[at] = 0.0;
      zeros[(at * 7 + 3) % n] = -0.0;  // +0 and -0 tie: the earlier one wins
      arrays.push_back(zeros);
      std::vector<double> leading(n, 2.0);
      for (std::size_t k = 0; k < at; ++k) leading[k] = k % 2 ? nan : neg_nan;
      arrays.push_back(leading);  // NaN runs of every length before the numbers
      std::vector<double> infinities(n, payload_nan);
      infinities[at] = inf;
      infinities[(at + n / 2) % n] = inf;
      arrays.push_back(infinities);  // +Inf is the minimum
      std::vector<double> subnormal(n, signalling_nan);
      subnormal[at] = tiny;
      subnormal[(at * 5 + 1) % n] = 0.0;  // 0 is smaller than the smallest subnormal
      arrays.push_back(subnormal);
    }
    arrays.push_back(std::vector<double>(n, nan));
    arrays.push_back(std::vector<double>(n, -inf));
  }
  return arrays;
}

// The adversarial arrays, then random arrays with the corners of the
// arithmetic mixed in and narrow pools of values so that ties and zero signs
// meet often: a vector search against the scan on each.
template <std::int64_t (*Search)(const double*, std::int64_t)>
void expect_agrees_with_scan() {
  using numerics_detail::min_position_scan;
  for (const std::vector<double>& x : adversarial_arrays()) {
    const auto n = static_cast<std::int64_t>(x.size());
    ASSERT_EQ(Search(x.data(), n), min_position_scan(x.data(), n)) << "length " << n;
    ASSERT_EQ(min_position(x.data(), n), min_position_scan(x.data(), n)) << "length " << n;
  }
  testing::SpecialValueDraw draw(17);
  std::mt19937_64 pick(17);
  const double pool[] = {0.0, -0.0, 1.0, -1.0, INFINITY, -INFINITY, 4.9e-324, -4.9e-324, NAN};
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<double> x(static_cast<std::size_t>(trial % 301));
    const bool narrow = trial % 2 == 0;
    for (double& v : x) v = narrow ? pool[pick() % std::size(pool)] : draw.any(1.0, 0.3);
    const auto n = static_cast<std::int64_t>(x.size());
    ASSERT_EQ(Search(x.data(), n), min_position_scan(x.data(), n)) << "trial " << trial;
  }
}

TEST(MinPositionWide, AgreesWithScanOnAdversarialAndSpecialArrays) {
  if (!numerics_detail::wide_min_search_available()) GTEST_SKIP() << "no AVX2 on this processor";
  expect_agrees_with_scan<numerics_detail::min_position_wide>();
}

TEST(MinPositionWidest, AgreesWithScanOnAdversarialAndSpecialArrays) {
  if (!numerics_detail::widest_min_search_available()) GTEST_SKIP() << "no AVX-512 on this processor";
  expect_agrees_with_scan<numerics_detail::min_position_widest>();
}

}  // namespace
}  // namespace quorvant
