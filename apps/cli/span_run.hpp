#pragma once
// A run of a span of the copies: a part of a split run (--copies A:B), this
// process's share of a run of an MPI job, or a run that keeps fewer step
// histories (--no-tracks, --tracks-every). Copy k has exactly its results of
// the plain run of all copies.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/run_command.hpp"
#include "io/result_format.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "runs/copy_blocks.hpp"

namespace quorvant::cli {

// Runs the copies that the options ask for (all without --copies) as a
// batch, then reports: a part reports its copies and writes a part file;
// otherwise the results are those of the plain run. With a distribution,
// only its root reports. Returns the exit code.
int run_span(const RunOptions& options, std::optional<ResultFormat> format, OwnedParameters& inputs,
             ConsoleHost& console);

// The copies of --copies ("A:B" or "A"; empty: 1..K), checked against K.
// Raises a HostError (kBadInputIdentifier) naming --copies.
CopySpan copies_option(const std::string& text, std::int64_t K);

}  // namespace quorvant::cli
