// The diffusion coefficient from the mean-square displacement, worked by
// hand on short synthetic histories, and the zero-field summary built on it.

#include "analysis/diffusion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/figure_text.hpp"
#include "analysis/summary.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

// A history of 20 steps of 1 s, no burn-in: 10 batches of 2 steps. Batch b
// moves the ion by d_b (in x, y, z), in two equal halves.
struct History {
  std::vector<double> position;
  std::vector<double> step_time = std::vector<double>(20, 1.0);
  explicit History(const std::vector<std::vector<double>>& d) {
    double r[3] = {0, 0, 0};
    for (const std::vector<double>& batch : d) {
      for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 3; ++i) {
          r[i] += batch[i] / 2;
          position.push_back(r[i]);
        }
      }
    }
  }
};

constexpr BurnIn kNoBurnIn{0.0};

TEST(Diffusion, HandWorkedMeanSquareDisplacement) {
  // |d_b|^2: 1, 4, 1, 9, 1, 1, 4, 0, 1, 1 (sum 23); d_b . d_(b+1): 2, 2, 3, 0, 0, 0, 0, 0, -1 (sum 6);
  // D = (23 + 2 * 10/9 * 6) / (6 * 20) = (23 + 13.333...) / 120.
  const History h(
      {{1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 2, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, -1}});
  const CopyDiffusion c = copy_diffusion(h.position.data(), h.step_time.data(), 20, kNoBurnIn);
  EXPECT_NEAR(c.coefficient, (23 + 2 * (10.0 / 9) * 6) / 120, 1e-15);
  // Batch figures: (|d_b|^2 + 10/9 (left + right products)) / 12.
  const double left[10] = {0, 2, 2, 3, 0, 0, 0, 0, 0, -1};
  const double right[10] = {2, 2, 3, 0, 0, 0, 0, 0, -1, 0};
  const double squares[10] = {1, 4, 1, 9, 1, 1, 4, 0, 1, 1};
  double u[10], mean = 0;
  for (int b = 0; b < 10; ++b) {
    u[b] = (squares[b] + (10.0 / 9) * (left[b] + right[b])) / 12;
    mean += u[b] / 10;
  }
  double variance = 0;
  for (double x : u) variance += (x - mean) * (x - mean) / 9;
  EXPECT_NEAR(c.batch_variance, variance / 10, 1e-15);
}

TEST(Diffusion, TheBurnInAndTooShortHistories) {
  const History h(
      {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  // Fewer than 10 steps left after a cut of 11 s: no coefficient.
  const CopyDiffusion cut = copy_diffusion(h.position.data(), h.step_time.data(), 20, BurnIn{0.0, 11.0});
  EXPECT_TRUE(std::isnan(cut.coefficient));
  EXPECT_TRUE(std::isnan(cut.batch_variance));
  // A steady drift of 1 per batch, 10 batches of 1 step after a cut of 10 s:
  // (10 * (1/4) + 2 * 10/9 * 9 * (1/4)) / (6 * 10).
  const CopyDiffusion late = copy_diffusion(h.position.data(), h.step_time.data(), 20, BurnIn{0.0, 10.0});
  EXPECT_NEAR(late.coefficient, (2.5 + 5.0) / 60, 1e-15);
  // The end batches have one neighbour: (1/4 + 10/9 * 1/4) / 6, the others (1/4 + 10/9 * 1/2) / 6.
  const double end = (0.25 + (10.0 / 9) * 0.25) / 6, inner = (0.25 + (10.0 / 9) * 0.5) / 6;
  const double mean = (2 * end + 8 * inner) / 10;
  const double variance = (2 * (end - mean) * (end - mean) + 8 * (inner - mean) * (inner - mean)) / 9;
  EXPECT_NEAR(late.batch_variance, variance / 10, 1e-15);
}

TEST(FigureText, AFigureIsRoundedToTheTwoDigitsOfItsError) {
  struct Case {
    double value, error;
    const char* text;
  } cases[] = {
      {77.1115, 3.04, "77.1 +/- 3.0"},
      {75.9167, 11.85, "76 +/- 12"},
      {30.2241, 0.76, "30.22 +/- 0.76"},
      {0.0003053, 4.77e-5, "3.05e-04 +/- 4.8e-05"},
      {5.17e-5, 4.3e-6, "5.17e-05 +/- 4.3e-06"},
      {244750, 1234, "244800 +/- 1.2e+03"},
      {0.3, 23, "0 +/- 23"},
      {99.96, 9.96, "100 +/- 10"},
      {12.5, std::nan(""), "12.5 +/- n/a"},
      {12.5, 0, "12.5 +/- 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(figure_with_error_text("%.6g", c.value, c.error), c.text) << c.value;
}

// A constant field of E_0 = 0: the mobility is the Einstein relation's from
// D, never the drift's infinity, and there is no field heating.
TEST(Diffusion, AtZeroFieldTheSummaryGivesTheEinsteinMobility) {
  testing::RecordingHost host;
  const std::int64_t K = 3, S = 20;
  std::vector<double> particlevpar(3 * K, 0.0), collisions(K, 5.0), few(10, 1.0), atoms(5, 1.0);
  ParameterRecord params;
  params.threadc = K;
  params.ttotal = S;
  params.Particlevpar = {particlevpar.data(), K, 3};
  params.collisionguest = {collisions.data(), 1, K};
  params.few = {few.data(), 1, 10};
  params.DATA_atomsr = {atoms.data(), 1, 5};
  params.mg = 6.6e-27;
  params.m_w = 1e-25;
  params.T = 300;
  params.density = 0.16;
  params.E_0 = 0;
  params.Twave = 0;
  ResultArrays results;
  results.step_time = HostArray(host, {S, K});
  results.pos_track = HostArray(host, {3, S, K});
  // Copy k steps by a length a_k along x, alternating with y: D_k from the
  // hand-worked rule with batches of two steps of 1 ns (+a x, +a y):
  // |d|^2 = d . d' = 2 a^2.
  const double a[3] = {1e-5, 2e-5, 3e-5};
  std::vector<double> expected;
  for (std::int64_t k = 0; k < K; ++k) {
    double x = 0, y = 0;
    for (std::int64_t j = 0; j < S; ++j) {
      (j % 2 == 0 ? x : y) += a[k];
      results.step_time.data()[j + S * k] = 1e-9;
      double* p = results.pos_track.data() + 3 * (j + S * k);
      p[0] = x;
      p[1] = y;
      p[2] = 0;
    }
  }
  SummaryOptions options;
  options.burn_in_ns = 0;
  const PhysicalSummary s = compute_summary(params, results, options);
  ASSERT_TRUE(s.zero_field);
  EXPECT_EQ(s.diffusion_copies, 3);
  // D_k = (10 * 2 a^2 + 2 * 10/9 * 9 * 2 a^2) / (6 * 20 ns) = 60 a^2 / 120 ns.
  const double mean_a2 = (1e-10 + 4e-10 + 9e-10) / 3;
  EXPECT_NEAR(s.diffusion_coefficient.value, 60 * mean_a2 / 120e-9, 1e-12 * 60 * mean_a2 / 120e-9);
  const double einstein = kElementaryCharge / (kBoltzmann * 300);
  EXPECT_NEAR(s.mobility.value, s.diffusion_coefficient.value * einstein, 1e-12 * s.mobility.value);
  EXPECT_NEAR(s.mobility.error / s.mobility.value, s.diffusion_coefficient.error / s.diffusion_coefficient.value,
              1e-12);
  EXPECT_TRUE(std::isfinite(s.cross_section.value) && s.cross_section.value > 0);
  EXPECT_NEAR(s.relative_error, relative_error_of(s.diffusion_coefficient), 1e-15);
  EXPECT_EQ(s.effective_temperature, 300);
  EXPECT_EQ(s.field_heating, 0);
  const std::string text = format_summary_text(s);
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
  EXPECT_NE(text.find("diffusion coefficient D"), std::string::npos) << text;
  EXPECT_NE(text.find("(Einstein: |z| e D / (kB T))"), std::string::npos) << text;
  EXPECT_NE(format_summary_json(s).find("\"diffusion_coefficient_batch_error\": "), std::string::npos);

  // Without the step histories there is no D: n/a, not infinity.
  results.pos_track = HostArray();
  const PhysicalSummary none = compute_summary(params, results, options);
  EXPECT_TRUE(std::isnan(none.mobility.value));
  EXPECT_EQ(format_summary_text(none).find("inf"), std::string::npos);
}

}  // namespace
}  // namespace quorvant
