#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "quorvant/random.hpp"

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
  const double v = kR * fr + std::sqrt(std::numbers::pi / 2.0) * std::erfc(kR / std::sqrt(2.0));
  const double x256 = v / fr;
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
    EXPECT_NEAR(x[k + 1] * (f[k] - f[k + 1]) / v, 1.0, 1e-9) << k;
  }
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
  EXPECT_NEAR(positive / beyond(kR), 0.5, 0.15);
}

}  // namespace
}  // namespace quorvant
