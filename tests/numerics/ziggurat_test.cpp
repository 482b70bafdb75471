/*
 * Checks the ziggurat tables for the normal density, then the draw that uses them. The table tests
 * compare rows with fixed values, with the formulas behind them and with the equal-area rule. The
 * branch test inverts the generator's tempering to plant words in a stream, which steers
 * normal_from into a layer's interior, the wedge or the tail. The last test compares a million
 * draws from the thread's stream with theory.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/random.hpp"
#include "numerics/random_internal.hpp"

namespace quorvant {
namespace {

constexpr double kR = 3.65415288536101;

TEST(ZigguratTables, TellingRowsAsPublished) {
  const auto& x = ziggurat_x();
  const auto& f = ziggurat_f();
  struct Row {
    int k;
    double x, f;
  };
  const Row rows[] = {{0, 0.0, 1.0},
                      {1, 0.215241895984875, 0.977101701267673},
                      {2, 0.286174591792068, 0.959879091800108},
                      {254, 3.44927829856143, 0.00260907274610216},
                      {255, 3.65415288536101, 0.0012602859304986},
                      {256, 3.91075795952492, 0.000477467764609386}};
  for (const Row& r : rows) {
    EXPECT_EQ(x[r.k], r.x) << r.k;
    EXPECT_EQ(f[r.k], r.f) << r.k;
  }
}

TEST(ZigguratTables, TopRowsFollowTheConstruction) {
  const double fr = std::exp(-(kR * kR) / 2.0);
  // Common area of the layers: the rectangle of width kR and height fr plus the integral of
  // exp(-t^2 / 2) from kR to infinity.
  const double v = kR * fr + std::sqrt(std::numbers::pi / 2.0) * std::erfc(kR / std::sqrt(2.0));
  // A rectangle of height fr and area v has this width; it exceeds kR because the tail's area is
  // counted in.
  const double x256 = v / fr;
  // The layer above the base has width kR and height v / kR, so its top lies at fr + v / kR, and
  // inverting the density there gives its x.
  const double x254 = std::sqrt(-2.0 * std::log(v / kR + fr));
  EXPECT_NEAR(x256, ziggurat_x()[256], 1e-13);
  EXPECT_NEAR(x254, ziggurat_x()[254], 1e-13);
  EXPECT_NEAR(std::exp(-(x254 * x254) / 2.0), ziggurat_f()[254], 1e-13);
  EXPECT_NEAR(std::exp(-(x256 * x256) / 2.0), ziggurat_f()[256], 1e-13);
}

TEST(ZigguratTables, EveryLayerHasTheSameArea) {
  const auto& x = ziggurat_x();
  const auto& f = ziggurat_f();
  const double v = x[256] * f[255];  // the base rectangle
  for (int k = 0; k < 255; ++k) {
    EXPECT_LT(x[k], x[k + 1]) << k;
    EXPECT_NEAR(f[k], std::exp(-(x[k] * x[k]) / 2.0), 2e-14) << k;
    // Layer k spans the heights f[k + 1] to f[k] and is x[k + 1] wide.
    EXPECT_NEAR(x[k + 1] * (f[k] - f[k + 1]) / v, 1.0, 1e-9) << k;
  }
}

// Inverse of the output tempering, to plant chosen outputs in a stream.
std::uint32_t untemper(std::uint32_t y) {
  // Shifting twice by 18 clears all 32 bits, so this step undoes itself; the next one does too, as
  // its mask has no bit below 17.
  y ^= y >> 18;
  y ^= (y << 15) & 0xEFC60000u;
  std::uint32_t x = y;
  // The low 7 bits are right from the start and each pass settles 7 more, so four passes already
  // cover 32 bits.
  for (int i = 0; i < 5; ++i) x = y ^ ((x << 7) & 0x9D2C5680u);
  y = x;
  // Here the top 11 bits are right first, and each pass settles 11 more below them.
  for (int i = 0; i < 3; ++i) x = y ^ (x >> 11);
  return x;
}

// A stream whose next outputs are exactly the given words.
RandomStream stream_with_outputs(const std::vector<std::uint32_t>& outputs) {
  RandomStream s = random_detail::seeded_stream(1);
  for (std::size_t i = 0; i < outputs.size(); ++i) s.words[i] = untemper(outputs[i]);
  // Reading starts at words[0]; left at 624, the next draw would regenerate the state and wipe the
  // planted words.
  s.words[624] = 0;
  return s;
}

// Output words of one layer draw: layer k and the 53-bit fraction
// x = m 2^-52 - 1 with m = hi29 2^24 (low 24 bits zero).
std::uint32_t layer_w1(std::uint32_t hi29) { return hi29 << 3; }
std::uint32_t layer_w2(std::uint32_t k) { return k << 24; }

constexpr std::uint32_t kNearPlusOne = (1u << 29) - (1u << 8);  // x = 1 - 2^-20
constexpr std::uint32_t kNearMinusOne = 1u << 8;                // x = -(1 - 2^-20)
constexpr std::uint32_t kQuarter = 335544320u;                  // x = 0.25

TEST(NormalDraw, BranchesOnPlantedOutputs) {
  const auto& X = ziggurat_x();
  const auto& F = ziggurat_f();
  const double near_one = 1.0 - std::ldexp(1.0, -20);
  const std::uint32_t ones = 0xFFFFFFFFu;
  const std::uint32_t half = 0x80000000u;
  for (std::uint32_t w : {0u, 1u, 12345u, 0x9D2C5680u, ones}) ASSERT_EQ(random_detail::temper(untemper(w)), w);
  ASSERT_GT(near_one * X[101], X[100]);  // the planted wedge case really lies in the wedge
  ASSERT_LT(0.25 * X[11], X[10]);
  // The first tail uniform is 0.5 and the factor is close to 1 / kR, so this is about -0.1897 and
  // the tail draw ends near 3.8438.
  const double tail_t = std::log(0.5) * 0.273661237329758;

  struct Case {
    const char* name;
    std::vector<std::uint32_t> outputs;
    double result;
    std::uint32_t words_used;
  };
  // Layer and fraction take two words, and so does each uniform: a tail round needs two uniforms,
  // so one rejected and one accepted round use 2 + 4 + 4 = 10. The words 0, 64 make the smallest
  // uniform, 2^-53, and all ones the largest.
  const Case cases[] = {
      {"inside layer", {layer_w1(kQuarter), layer_w2(10)}, 0.25 * X[11], 2},
      {"wedge, accepted", {layer_w1(kNearPlusOne), layer_w2(100), 0u, 64u}, near_one * X[101], 4},
      {"wedge, negative, accepted", {layer_w1(kNearMinusOne), layer_w2(100), 0u, 64u}, -near_one * X[101], 4},
      {"wedge, rejected, then inside",
       {layer_w1(kNearPlusOne), layer_w2(100), ones, ones, layer_w1(kQuarter), layer_w2(10)},
       0.25 * X[11],
       6},
      {"base layer inside r", {layer_w1(kQuarter), layer_w2(255)}, 0.25 * X[256], 2},
      {"tail, accepted", {layer_w1(kNearPlusOne), layer_w2(255), half, 0u, half, 0u}, kR - tail_t, 6},
      {"tail, negative", {layer_w1(kNearMinusOne), layer_w2(255), half, 0u, half, 0u}, tail_t - kR, 6},
      {"tail, rejected once",
       {layer_w1(kNearPlusOne), layer_w2(255), half, 0u, ones, ones, half, 0u, half, 0u},
       kR - tail_t,
       10},
      {"uniform pair of zero redrawn in the wedge",
       {layer_w1(kNearPlusOne), layer_w2(100), 0u, 0u, 0u, 64u},
       near_one * X[101],
       6},
  };
  for (const Case& c : cases) {
    RandomStream s = stream_with_outputs(c.outputs);
    EXPECT_EQ(random_detail::normal_from(s), c.result) << c.name;
    EXPECT_EQ(s.words[624], c.words_used) << c.name;
  }
  // The accepted wedge value lies under the density, the rejected one's test value above it.
  const double x = near_one * X[101];
  EXPECT_LT(F[101] + std::ldexp(1.0, -53) * (F[100] - F[101]), std::exp(-0.5 * x * x));
  EXPECT_GT(F[101] + (1.0 - std::ldexp(1.0, -53)) * (F[100] - F[101]), std::exp(-0.5 * x * x));
}

TEST(NormalDraw, MomentsQuantilesAndTail) {
  seed_stream(20240601);
  const int n = 1000000;
  std::vector<double> z(n);
  for (double& v : z) v = draw_normal();

  double sum = 0.0;
  for (double v : z) sum += v;
  const double mean = sum / n;
  double m2 = 0.0, m4 = 0.0;
  for (double v : z) {
    const double d = (v - mean) * (v - mean);
    m2 += d;
    m4 += d * d;
  }
  m2 /= n;
  m4 /= n;
  // The standard errors at this n are about 1e-3, 1.4e-3 and 4.9e-3, so the three bounds lie five
  // to six of them out; the fixed seed makes the outcome repeatable.
  EXPECT_NEAR(mean, 0.0, 5e-3);
  EXPECT_NEAR(m2, 1.0, 7e-3);
  EXPECT_NEAR(m4 / (m2 * m2), 3.0, 3e-2);

  for (double q : {-2.0, -1.0, -0.25, 0.0, 0.5, 1.0, 2.5}) {
    const double below = static_cast<double>(std::count_if(z.begin(), z.end(), [q](double v) { return v < q; }));
    EXPECT_NEAR(below / n, 0.5 * std::erfc(-q / std::sqrt(2.0)), 2.5e-3) << q;
  }

  const auto beyond = [&](double c) {
    return static_cast<double>(std::count_if(z.begin(), z.end(), [c](double v) { return std::fabs(v) > c; }));
  };
  const double expected_tail = std::erfc(kR / std::sqrt(2.0)) * n;  // about 258
  EXPECT_NEAR(beyond(kR), expected_tail, 5.0 * std::sqrt(expected_tail));
  const double expected_far = std::erfc(4.2 / std::sqrt(2.0)) * n;  // about 27: only the tail loop reaches here
  EXPECT_NEAR(beyond(4.2), expected_far, 5.0 * std::sqrt(expected_far));
  const double positive = static_cast<double>(std::count_if(z.begin(), z.end(), [](double v) { return v > kR; }));
  // With about 258 values beyond kR, the share of positive ones scatters by about 0.03 around one
  // half.
  EXPECT_NEAR(positive / beyond(kR), 0.5, 0.15);
}

}  // namespace
}  // namespace quorvant
