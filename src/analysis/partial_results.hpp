#pragma once
// Results of a run that ended early (an interrupt or an error in a copy):
// which copies finished, their results kept and the others marked.

#include <cstdint>
#include <vector>

#include "analysis/summary.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// Writes NaN over every result element of the copies that did not finish
// (their rows of Particlevpar, their elements of collisionguest and their
// slices of the step histories and of the encounter record), so that no
// partial copy passes for data.
void blank_unfinished_copies(ParameterRecord& params, ResultArrays& results);

// The physical summary over the finished copies only.
PhysicalSummary summary_of_finished(const ParameterRecord& params, const ResultArrays& results,
                                    const SummaryOptions& options);

}  // namespace quorvant
