// The step-history interval of the entry's copy range, and the console
// lines of the copies in copy order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorvant/console_host.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"

namespace quorvant {
namespace {

using Dims = std::vector<std::int64_t>;

// The outputs of one run together with the storage they point into. The pointer keeps the host at
// one address when a KeptRun is returned or moved.
struct KeptRun {
  std::unique_ptr<ConsoleHost> host;  // owns the results' storage: declared before them
  OwnedParameters params;
  ResultArrays results;
  std::vector<std::string> lines;
};

KeptRun run_with_interval(std::int64_t track_every, double steps = 11, double copies = 3) {
  KeptRun run{std::make_unique<ConsoleHost>(nullptr, true), testing::default_example(), {}, {}};
  set_scalar_input(run.params, "ttotal", steps);
  set_scalar_input(run.params, "threadc", copies);
  const auto n = static_cast<std::int64_t>(copies);
  // The number of copies was just changed, so both per-copy results are replaced by zeroed ones
  // with a row per copy: 3 x 3 and 3 x 1 for three copies.
  set_matrix_input(run.params, "Particlevpar", MatrixValue{n, 3, std::vector<double>(static_cast<std::size_t>(3 * n))});
  set_matrix_input(run.params, "collisionguest", MatrixValue{n, 1, std::vector<double>(static_cast<std::size_t>(n))});
  // Computed only after threadc is set, because the guard on the base seed depends on it.
  const double seed_base = compute_seed_base(run.params.record.seed, run.params.record.threadc);
  run_ion_copies(run.params.record, *run.host, run.results, CopyRange{1, seed_base, true, track_every});
  run.lines = run.host->lines_in_copy_order();
  return run;
}

// Copied out so that EXPECT_EQ compares the elements, exactly and without a tolerance.
std::vector<double> values(const MutableArrayView& v) { return std::vector<double>(v.data, v.data + v.numel()); }
std::vector<double> values(const HostArray& a) { return std::vector<double>(a.data(), a.data() + a.numel()); }

// Every M-th step is the plain run's step, and the per-copy results do not
// depend on what is kept.
TEST(StepHistoriesTest, EveryMthStepIsThatStepOfThePlainRunAndNoneKeepsTheOtherResults) {
  const KeptRun all = run_with_interval(1);
  const std::int64_t S = 11, K = 3;
  // Of 11 steps these keep 11, 5, 3, 2, 1 and 0; the last entry, 0, asks for no histories. Steps
  // after the last full interval are dropped: M = 2 ends at step 10.
  for (std::int64_t M : {1, 2, 3, 5, 11, 12, 0}) {
    const KeptRun some = run_with_interval(M);
    EXPECT_EQ(values(some.params.record.Particlevpar), values(all.params.record.Particlevpar)) << M;
    EXPECT_EQ(values(some.params.record.collisionguest), values(all.params.record.collisionguest)) << M;
    EXPECT_EQ(values(some.results.carry_time), values(all.results.carry_time)) << M;
    EXPECT_EQ(some.lines, all.lines) << M;
    EXPECT_EQ(some.results.track_every, M);
    if (M == 0) {
      for (const HostArray* a :
           {&some.results.vel_track, &some.results.pos_track, &some.results.omega_track, &some.results.step_time}) {
        EXPECT_EQ(a->data(), nullptr);
        EXPECT_EQ(a->numel(), 0u);
      }
      // Also keeps the division by M below from being reached with zero.
      continue;
    }
    // For M = 12 this is 0: the arrays still have their dimensions, but the loops compare nothing.
    const std::int64_t kept = S / M;
    ASSERT_EQ(some.results.vel_track.dims(), (Dims{3, kept, K})) << M;
    ASSERT_EQ(some.results.step_time.dims(), (Dims{kept, K})) << M;
    for (std::int64_t k = 0; k < K; ++k) {
      for (std::int64_t i = 0; i < kept; ++i) {
        // With M = 3, i = 1 gives j = 5, the sixth step.
        const std::int64_t j = (i + 1) * M - 1;  // 0-based step of the plain run
        EXPECT_EQ(some.results.step_time.data()[i + kept * k], all.results.step_time.data()[j + S * k]) << M;
        for (int c = 0; c < 3; ++c) {
          // Component runs fastest, then step, then copy. For M = 3, c = 2, i = 1, k = 1: a = 2 +
          // 3 * (1 + 3) = 14 and b = 2 + 3 * (5 + 11) = 50.
          const std::int64_t a = c + 3 * (i + kept * k), b = c + 3 * (j + S * k);
          EXPECT_EQ(some.results.vel_track.data()[a], all.results.vel_track.data()[b]) << M;
          EXPECT_EQ(some.results.pos_track.data()[a], all.results.pos_track.data()[b]) << M;
          EXPECT_EQ(some.results.omega_track.data()[a], all.results.omega_track.data()[b]) << M;
        }
      }
    }
  }
}

TEST(StepHistoriesTest, ANegativeIntervalIsRejectedBeforeAnythingRuns) {
  OwnedParameters params = testing::default_example();
  ConsoleHost host(nullptr, true);
  ResultArrays results;
  try {
    run_ion_copies(params.record, host, results, CopyRange{1, 1, true, -1});
    ADD_FAILURE() << "accepted";
  } catch (const HostError& error) {
    EXPECT_EQ(error.identifier(), kBadInputIdentifier);
    EXPECT_THAT(error.what(), ::testing::HasSubstr("step-history interval"));
  }
  // Not even the prologue's lines were printed, so the refusal comes before them.
  EXPECT_TRUE(host.lines().empty());
}

// Threads print in any order; the lines in copy order are the same for any
// thread count: the prologue's, then each copy's in the order it printed them.
TEST(StepHistoriesTest, LinesInCopyOrderDoNotDependOnTheThreads) {
  const int threads_before = omp_get_max_threads();
  omp_set_num_threads(1);
  const KeptRun one = run_with_interval(1, 5, 6);
  omp_set_num_threads(4);
  // Six copies on at most four threads, so at least one thread runs several.
  const KeptRun four = run_with_interval(1, 5, 6);
  // Restored before the checks, since a failing ASSERT leaves the test at once and later tests
  // would inherit the setting.
  omp_set_num_threads(threads_before);
  EXPECT_EQ(four.lines, one.lines);
  // Two prologue lines and two per copy, 14 in all; asserted because the loop indexes up to 13.
  ASSERT_EQ(one.lines.size(), 2u + 2u * 6u);
  for (int k = 1; k <= 6; ++k) {
    // The copy number is printed two wide, hence the second space before a single digit; this
    // holds for up to nine copies.
    std::string temperature = "Temperature for this  ", progress = " ";
    temperature += std::to_string(k);
    progress += std::to_string(k);
    progress += ' ';
    EXPECT_THAT(one.lines[static_cast<std::size_t>(2 * k)], ::testing::StartsWith(temperature));
    EXPECT_THAT(one.lines[static_cast<std::size_t>(2 * k + 1)], ::testing::StartsWith(progress));
  }
}

}  // namespace
}  // namespace quorvant
