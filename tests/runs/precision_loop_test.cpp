// The loop of a run to precision picks the cross section it aims at: the
// encounters' where the batches keep the encounter record, the drift's
// otherwise or when asked. The batches here are made up, not simulated:
// every copy drifts with a large spread between the copies, and its
// encounters scatter little.

#include "runs/precision_loop.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>

#include "driver/result_arrays_sizing.hpp"
#include "support/example_inputs.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

constexpr std::int64_t kSteps = 40;

// A batch runner whose copy k drifts at 100 m/s +- 30% and whose every step
// ends 10 encounters with <g^2 (1 - cos chi)> = 1 +- 0.1% (m^2/s^2, the
// scale does not matter for the relative error); with `encounters` false
// the batches keep no encounter record.
struct MadeUpBatches {
  testing::RecordingHost host;
  bool encounters = true;
  // Instead of the spread: every copy moves at 100 m/s, the odd ones against
  // the field: the mean drift is about 0 while every copy diffuses alike.
  bool alternating = false;
  void operator()(ParameterRecord& batch, ResultArrays& results, const CopyRange& range) {
    const std::int64_t B = static_cast<std::int64_t>(batch.threadc);
    size_result_arrays(results, host, ResultSizes{kSteps, B, 1, false, encounters});
    for (std::int64_t k = 0; k < B; ++k) {
      std::mt19937_64 rng(static_cast<std::uint64_t>(range.first_copy + k));
      std::normal_distribution<double> spread(0, 1);
      const double v = alternating ? ((range.first_copy + k) % 2 == 0 ? 100 : -100) : 100 * (1 + 0.3 * spread(rng));
      for (std::int64_t j = 0; j < kSteps; ++j) {
        const std::int64_t column = j + kSteps * k;
        results.step_time.data()[column] = 1e-12;
        results.pos_track.data()[3 * column] = v * 1e-12 * static_cast<double>(j + 1);
        if (!encounters) continue;
        results.encounter_track.data()[3 * column] = 10;
        results.encounter_track.data()[1 + 3 * column] = 10;
        results.encounter_track.data()[2 + 3 * column] = 10 * (1 + 0.001 * spread(rng));
      }
    }
    results.copy_finished.assign(static_cast<std::size_t>(B), 1);
  }
};

TEST(PrecisionLoop, AimsAtTheEncountersWhereTheyAreKeptAndAtTheDriftOtherwise) {
  struct Case {
    const char* name;
    bool encounters;  // whether the batches keep the encounter record
    PrecisionFigure asked;
    PrecisionFigure aimed;  // what the loop settles on
    std::int64_t copies;  // where it stops: 1% takes the fewest copies (10) for the encounters, the bound for the drift
  };
  const Case cases[] = {
      {"default, with the record", true, PrecisionFigure::automatic, PrecisionFigure::encounters, 10},
      {"default, without it", false, PrecisionFigure::automatic, PrecisionFigure::drift, 60},
      {"the drift asked", true, PrecisionFigure::drift, PrecisionFigure::drift, 60},
      {"the encounters asked", true, PrecisionFigure::encounters, PrecisionFigure::encounters, 10},
  };
  OwnedParameters inputs = testing::cut_example("default", 1, kSteps);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrecisionTarget target;
    target.precision = 0.01;
    target.max_copies = 60;
    target.batch_size = 5;
    target.figure = c.asked;
    MadeUpBatches batches;
    batches.encounters = c.encounters;
    const PrecisionRun run = run_batches_to_precision(
        inputs.record, target,
        [&](ParameterRecord& b, ResultArrays& r, const CopyRange& range) { batches(b, r, range); });
    EXPECT_EQ(run.figure, c.aimed);
    EXPECT_EQ(run.store.copies(), c.copies);
    EXPECT_EQ(run.store.encounters.size(), c.encounters ? static_cast<std::size_t>(3 * kSteps * c.copies) : 0u);
  }
}

// At zero field the drift's cross section is the Einstein relation's, from
// the diffusion coefficient: the loop aims at the error of D, not at that of
// a mean drift about 0.
TEST(PrecisionLoop, AtZeroFieldTheDriftsFigureIsTheDiffusionCoefficient) {
  struct Case {
    double field_factor;
    std::int64_t copies;  // 5% takes the fewest copies for D, the bound for a mean drift about 0
  };
  for (const Case c : {Case{0, 10}, Case{1, 60}}) {
    SCOPED_TRACE(c.field_factor);
    OwnedParameters inputs = testing::cut_example("default", 1, kSteps);
    set_scalar_input(inputs, "E_0", inputs.record.E_0 * c.field_factor);
    PrecisionTarget target;
    target.precision = 0.05;
    target.max_copies = 60;
    target.batch_size = 5;
    target.figure = PrecisionFigure::drift;
    MadeUpBatches batches;
    batches.encounters = false;
    batches.alternating = true;
    const PrecisionRun run = run_batches_to_precision(
        inputs.record, target,
        [&](ParameterRecord& b, ResultArrays& r, const CopyRange& range) { batches(b, r, range); });
    EXPECT_EQ(run.figure, PrecisionFigure::drift);
    EXPECT_EQ(run.store.copies(), c.copies);
  }
}

TEST(PrecisionLoop, TheEncountersAskedOfARunWithoutTheirRecordEndIt) {
  OwnedParameters inputs = testing::cut_example("default", 1, kSteps);
  PrecisionTarget target;
  target.precision = 0.01;
  target.max_copies = 60;
  target.batch_size = 5;
  target.figure = PrecisionFigure::encounters;
  MadeUpBatches batches;
  batches.encounters = false;
  try {
    run_batches_to_precision(inputs.record, target, [&](ParameterRecord& b, ResultArrays& r, const CopyRange& range) {
      batches(b, r, range);
    });
    FAIL() << "the run went on";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find("keeps no encounter record"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace quorvant
