#pragma once
// A run to precision: copies in batches until the cross section's relative
// error reaches a target or a copy bound is met.

#include <cstdint>
#include <optional>

#include "cli/run_command.hpp"
#include "io/result_format.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "runs/run_limits.hpp"

namespace quorvant::cli {

// Runs the copies of `inputs` (its threadc is not used) in batches of two
// per thread, at least kPrecisionMinCopies of them unless a copy fails, then
// reports as a plain run does. Returns the exit code.
int run_to_precision(const RunOptions& options, double precision, std::optional<ResultFormat> format,
                     OwnedParameters& inputs, ConsoleHost& console);

}  // namespace quorvant::cli
