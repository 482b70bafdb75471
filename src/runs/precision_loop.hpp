#pragma once
// A run to precision: copies in batches until the relative error of a cross
// section (the drift's or the encounters') reaches a target or a copy bound
// is met. The front end runs each
// batch (with the host and progress display of its own) and reports the
// gathered run.

#include <cstdint>
#include <exception>
#include <functional>

#include "analysis/precision_figure.hpp"
#include "analysis/summary.hpp"
#include "quorvant/parameters.hpp"
#include "quorvant/quorvant.hpp"
#include "runs/copy_batches.hpp"

namespace quorvant {

struct PrecisionTarget {
  double precision = 0;         // the relative error to reach (a share: 0.01 for 1%)
  std::int64_t max_copies = 0;  // the copy bound, at least kPrecisionMinCopies
  std::int64_t batch_size = 1;  // copies per batch
  BurnIn burn_in;               // of the summary whose error is the target
  // The cross section whose relative error is the target; automatic: the
  // encounters' when the batches keep the encounter record, else the drift's.
  PrecisionFigure figure = PrecisionFigure::automatic;
};

// Runs the copies of `range` into `results` (created there, through the
// front end's host). A HostError it throws ends the run: the copies that
// results.copy_finished marks are kept.
using BatchRunner = std::function<void(ParameterRecord& batch, ResultArrays& results, const CopyRange& range)>;

struct PrecisionRun {
  CopyStore store;                                  // the copies that finished, in copy order
  std::exception_ptr failure;                       // the error that ended the run early, if any
  PrecisionFigure figure = PrecisionFigure::drift;  // the cross section the target was applied to
};

// The seed base of a run to precision: that of the copy bound.
double precision_seed_base(const ParameterRecord& inputs, std::int64_t max_copies);
// Whether that seed base differs from the one of a plain run of the same
// seed (the few seeds whose base lies within the bound of the top of the
// seed range): the copies are then those of a run of threadc = max_copies.
bool precision_seeds_depend_on_bound(const ParameterRecord& inputs, std::int64_t max_copies);

// Copies in batches of target.batch_size, numbered on from one batch to the
// next with one seed base, until at least kPrecisionMinCopies have run and
// the relative error of target.figure's cross section is at most
// target.precision, or target.max_copies have run. Rethrows the error of a
// first batch that finished no copy; the encounters asked for explicitly of
// batches that keep no encounter record end the run with a
// std::invalid_argument after the first batch.
PrecisionRun run_batches_to_precision(const ParameterRecord& inputs, const PrecisionTarget& target,
                                      const BatchRunner& run_batch);

}  // namespace quorvant
