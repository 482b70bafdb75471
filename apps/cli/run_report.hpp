#pragma once
// The end of a run: the summary on stdout, the result file, and for a run
// that ended early, what became of it.

#include <exception>
#include <optional>

#include "analysis/summary.hpp"
#include "cli/run_command.hpp"
#include "io/result_format.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameters.hpp"
#include "quorvant/result_file.hpp"

namespace quorvant::cli {

// What the summary is asked to use, from the options (precision: the
// target share, NaN for none) and, for why the rotation scheme ran, the
// inputs.
SummaryOptions summary_options(const RunOptions& options, double precision, const OwnedParameters& inputs);

// Prints the summary and writes the result file (in `format`, if any); when
// `failure` holds the error that ended the run early, does so for the copies
// that finished, says on stderr how the run ended and returns the exit code
// of that error. Otherwise returns kExitSuccess. part: the run is that part
// of a split run (params and results hold its copies); its file says so.
int report_run(const RunOptions& options, const SummaryOptions& summary_options, std::optional<ResultFormat> format,
               std::exception_ptr failure, ParameterRecord& params, ResultArrays& results, const ConsoleHost& console,
               const RunPart* part = nullptr);

}  // namespace quorvant::cli
