// Copies that stopped advancing: found from hand-made step times and carries,
// and reported as an error by the summary of a run whose encounters outlast
// its flight step.

#include "analysis/stalled_copies.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/summary.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

using ::testing::HasSubstr;

constexpr double kStep = 1e-10;

// One copy of `step_times.size()` steps of kStep with these step times and
// this carry after the last step.
struct OneCopy {
  testing::RecordingHost host;
  ParameterRecord params;
  ResultArrays results;

  OneCopy(const std::vector<double>& step_times, double carry) {
    const auto S = static_cast<std::int64_t>(step_times.size());
    params.threadc = 1;
    params.ttotal = static_cast<double>(S);
    params.timestep = kStep;
    params.caller = 1;
    params.EHSS = 0;
    params.t_finalb = 2e-10;
    results.step_time = HostArray(host, {S, 1});
    for (std::int64_t j = 0; j < S; ++j) results.step_time.data()[j] = step_times[static_cast<std::size_t>(j)];
    results.carry_time = HostArray(host, {1, 1});
    results.carry_time.data()[0] = carry;
  }
};

std::vector<double> steps_of(double dt, int n) { return std::vector<double>(static_cast<std::size_t>(n), dt); }

TEST(StalledCopies, FoundFromTheCarryOrTheSimulatedTime) {
  // A copy that froze after 2 steps: an encounter left a carry of -1.7 steps.
  std::vector<double> frozen = {1.9e-10, 1.8e-10};
  frozen.resize(10, 0.0);
  // Waiting for the next wall event: zero step times whose time the carry
  // holds and the last step adds; nothing is lost.
  std::vector<double> waiting = steps_of(kStep, 6);
  waiting.resize(10, 0.0);
  struct Case {
    const char* what;
    std::vector<double> step_times;
    double carry;
    bool stalled;
    std::int64_t still_from;
  } cases[] = {
      {"steps of their length", steps_of(kStep, 10), 0.3e-10, false, 0},
      {"a carry just above minus one step", steps_of(kStep, 10), -0.99e-10, false, 0},
      {"zero step times with the time in the carry", waiting, 4e-10, false, 0},
      {"a carry below minus one step", frozen, -1.7e-10, true, 3},
      {"a carry below minus one step at the last step", steps_of(kStep, 10), -1.2e-10, true, 0},
      {"less than half the time simulated", steps_of(0.4e-10, 10), 0.0, true, 0},
      {"a copy that did not finish", steps_of(0.0, 10), NAN, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OneCopy run(c.step_times, c.carry);
    const StalledCopies s = stalled_copies(run.params, run.results);
    EXPECT_EQ(s.checked, std::isnan(c.carry) ? 0 : 1);
    ASSERT_EQ(s.count, c.stalled ? 1 : 0);
    const std::string error = stalled_copies_error(s, run.params);
    if (!c.stalled) {
      EXPECT_EQ(error, "");
      continue;
    }
    EXPECT_EQ(s.copy, 1);
    EXPECT_EQ(s.still_from, c.still_from);
    EXPECT_THAT(error, HasSubstr("1 of 1 copies stopped advancing"));
    EXPECT_THAT(error, HasSubstr("t_finalb = 2e-10 s"));
    EXPECT_THAT(error, HasSubstr("give a timestep of at least 2 t_finalb"));
  }
}

// The trajectory example with a flight step far shorter than its
// encounters (2e-13 s against a few ps, with t_finalb = 1e-10 s): the first
// encounter of each copy leaves a carry below minus one step and the copy
// never advances again. Its summary says so as an error, in the text and
// JSON forms; the example with its own step has no such error.
TEST(StalledCopies, TheSummaryOfARunWhoseEncountersOutlastTheStepHasTheError) {
  omp_set_dynamic(0);
  omp_set_num_threads(2);
  struct Case {
    double timestep, t_finalb, steps;
    bool stalled;
  } cases[] = {{2e-13, 1e-10, 400, true}, {1e-10, 1e-11, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timestep);
    OwnedParameters owned = testing::cut_example("trajectory", 2, c.steps);
    set_scalar_input(owned, "timestep", c.timestep);
    set_scalar_input(owned, "t_finalb", c.t_finalb);
    testing::RecordingHost host;
    ResultArrays results;
    Quorvant(owned.record, host, results);
    const PhysicalSummary s = compute_summary(owned.record, results);
    const nlohmann::json json = nlohmann::json::parse(format_summary_json(s));
    if (!c.stalled) {
      EXPECT_TRUE(s.errors.empty()) << s.errors.front();
      EXPECT_FALSE(json.contains("errors"));
      continue;
    }
    // What the copies show: a carry below minus one step, step times 0 to the end.
    for (std::int64_t k = 0; k < 2; ++k) {
      EXPECT_LT(results.carry_time.data()[k], -c.timestep) << k;
      EXPECT_EQ(results.step_time.data()[400 * k + 399], 0) << k;
    }
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_THAT(s.errors[0], HasSubstr("2 of 2 copies stopped advancing"));
    EXPECT_THAT(s.errors[0], HasSubstr("t_finalb = 1e-10 s"));
    EXPECT_THAT(s.errors[0], HasSubstr("timestep"));
    EXPECT_THAT(format_summary_text(s), HasSubstr("\nerror: " + s.errors[0] + "\n"));
    ASSERT_EQ(json["errors"].size(), 1u);
    EXPECT_EQ(json["errors"][0].get<std::string>(), s.errors[0]);
  }
}

}  // namespace
}  // namespace quorvant
