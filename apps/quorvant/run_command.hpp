#pragma once
// `quorvant run [PARAMS.json] [--output OUT.json] [--threads N]`.

#include <string>

namespace CLI {
class App;
}

namespace quorvant::cli {

struct RunOptions {
  std::string params_path;  // empty: the embedded default example
  std::string output_path;  // empty: no result file
  int threads = 0;          // 0: the OpenMP runtime's default
};

// Exit codes of the program.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitHostError = 1;
inline constexpr int kExitBadInput = 2;

// Adds the `run` subcommand; options are filled when it is parsed.
CLI::App* add_run_command(CLI::App& app, RunOptions& options);

// Reads the inputs, runs the simulation with a console host on stdout and
// writes the result file when asked. Returns the exit code.
int run_command(const RunOptions& options);

}  // namespace quorvant::cli
