#pragma once
// `quorvant run [PARAMS.json] [--output OUT.(json|mat)] [--threads N]
//               [--progress | --quiet] [--summary text|json|none]
//               [--charge Z] [--burn-in NS]
//               [--precision P [--max-copies N] [--precision-of drift|encounters]]
//               [--rotation written|conserving|frozen] [--force-cutoff R]
//               [--copies A:B] [--no-tracks | --tracks-every M]`.

#include <cstdint>
#include <string>

#include "cli/exit_codes.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/simulation_options.hpp"
#include "runs/run_limits.hpp"

namespace CLI {
class App;
}

namespace quorvant::cli {

class RunDistribution;

struct RunOptions {
  std::string params_path;       // empty: the embedded default example
  std::string output_path;       // empty: no result file; .json or .mat
  int threads = 0;               // 0: the OpenMP runtime's default
  bool progress = false;         // show progress on stderr even when it is not a terminal
  bool quiet = false;            // only errors: no module lines, no progress, no text summary
  std::string summary = "text";  // text, json or none
  int charge = 0;                // 0: the charge state from the atom table
  double burn_in_ns = -1;        // below 0: the default share of each copy's time
  std::string precision;         // empty: run fix(threadc) copies; else "1%" or "0.01"
  std::int64_t max_copies = kDefaultMaxCopies;
  std::string precision_of;       // drift or encounters; empty: the encounters' where the run records them
  std::string rotation;           // a name of rotation_scheme_names(); empty: the file's "rotation", else written
  double force_cutoff = 0;        // A; 0: the exact force field
  std::string copies;             // "A:B" (or "A"): run only copies A..B, a part for merge; empty: all
  bool no_tracks = false;         // keep no step histories (results 3 to 6)
  std::int64_t tracks_every = 1;  // keep the step histories of every M-th step only
  RunDistribution* distribution = nullptr;  // the processes of an MPI job share the run; nullptr: one process
  double rank_timeout_s = 300;              // under MPI: a rank silent this long ends the job
};

// The rotation scheme of the run and why: --rotation, else the parameter
// file's "rotation", else written.
RotationChoice rotation_choice(const RunOptions& options, const OwnedParameters& inputs);

// The options of the simulation itself: the rotation scheme, the force
// cut-off, the
// orientation history for the summary's rotational temperature, and the
// encounter record for the cross section from the encounters.
SimulationOptions simulation_options(const RunOptions& options, const OwnedParameters& inputs);

// Adds the `run` subcommand; options are filled when it is parsed.
CLI::App* add_run_command(CLI::App& app, RunOptions& options);

// Reads the inputs, runs the simulation with a console host on stdout, prints
// the summary and writes the result file when asked. Returns the exit code.
int run_command(const RunOptions& options);

}  // namespace quorvant::cli
