// What the plot draws: the error band of the running mean, the convergence
// over the copies, the summary's figures and the count of copies drawn.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/drift_curves.hpp"
#include "cli/plot_script.hpp"

namespace quorvant::cli {
namespace {

using ::testing::HasSubstr;

// K copies of S steps of 1 ns; copy k moves at velocity[k] throughout (a
// NaN velocity gives a copy with no finite position, which is not drawn).
LoadedResults results_of(const std::vector<double>& velocity, std::int64_t S) {
  const std::int64_t K = static_cast<std::int64_t>(velocity.size());
  LoadedResults r;
  r["pos_track"] = {{3, S, K}, std::vector<double>(static_cast<std::size_t>(3 * S * K), 0.0)};
  r["step_time"] = {{S, K}, std::vector<double>(static_cast<std::size_t>(S * K), 1e-9)};
  r["Particlevpar"] = {{K, 3}, std::vector<double>(static_cast<std::size_t>(3 * K), 0.0)};
  r["carry_time"] = {{1, K}, std::vector<double>(static_cast<std::size_t>(K), 0.0)};
  for (std::int64_t k = 0; k < K; ++k)
    for (std::int64_t j = 0; j < S; ++j) r["pos_track"].data[3 * (j + S * k)] = velocity[k] * 1e-9 * (j + 1);
  return r;
}

TEST(Plot, BandConvergenceAndLabelsFollowTheCopiesAndTheSummary) {
  const SummaryValues summary = {{"reduced_mobility", 17.25},
                                 {"reduced_mobility_error", 0.43},
                                 {"cross_section", 31.5},
                                 {"cross_section_error", 0.77}};
  const DriftCurves curves = drift_curves(results_of({100, 200, std::nan(""), 300}, 20), summary, "test", 10);
  EXPECT_EQ(curves.copies, 4);
  EXPECT_EQ(curves.drawn, 3);
  ASSERT_FALSE(curves.mean.empty());
  // At every point the copies run at 100, 200 and 300 m/s: standard error 100/sqrt(3).
  for (std::size_t i = 0; i < curves.mean.size(); ++i) {
    EXPECT_NEAR(curves.mean[i].second, 200, 1e-9);
    EXPECT_NEAR(curves.mean_error[i], 100 / std::sqrt(3.0), 1e-9);
  }
  ASSERT_EQ(curves.convergence.size(), 3u);
  EXPECT_NEAR(curves.convergence[0].mean, 100, 1e-9);
  EXPECT_TRUE(std::isnan(curves.convergence[0].error));
  EXPECT_NEAR(curves.convergence[1].mean, 150, 1e-9);
  EXPECT_NEAR(curves.convergence[1].error, std::sqrt(5000.0 / 2), 1e-9);
  EXPECT_EQ(curves.convergence[2].copies, 3);

  const std::string script = plot_script(curves, "figure.png");
  EXPECT_THAT(script, HasSubstr("Running drift velocity: 3 of 4 copies drawn (20 steps each)"));
  EXPECT_THAT(script, HasSubstr("'K0 = 17.25 +/- 0.43 cm^2/(V s)'"));
  EXPECT_THAT(script, HasSubstr("'cross section = 31.5 +/- 0.77 A^2'"));
  EXPECT_THAT(script, HasSubstr("filledcurves"));
  EXPECT_THAT(script, HasSubstr("$convergence"));
}

TEST(Plot, AFileWithoutSummarySaysSoAndOneCopyHasNoBand) {
  const DriftCurves curves = drift_curves(results_of({100}, 5), {}, "test", 10);
  ASSERT_EQ(curves.labels.size(), 1u);
  EXPECT_EQ(curves.labels[0], "no summary in the result file");
  const std::string script = plot_script(curves, "figure.png");
  EXPECT_THAT(script, HasSubstr("1 of 1 copies drawn"));
  EXPECT_EQ(script.find("filledcurves fc rgb '#f0a0a0'"), std::string::npos);
}

}  // namespace
}  // namespace quorvant::cli
