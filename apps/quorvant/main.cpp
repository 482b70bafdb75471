// quorvant: the command line of the ion-drift simulation.

#include <CLI/CLI.hpp>

#include "run_command.hpp"

// Registers the run command, parses the arguments into run_options and returns run_command's
// result as the exit status. A help request keeps CLI11's code 0, while its nonzero codes all
// become kExitBadInput.
int main(int argc, char** argv) {
  CLI::App app{"quorvant: flies ion copies through a buffer gas under an electric field"};
  app.require_subcommand(1);

  quorvant::cli::RunOptions run_options;
  CLI::App* run = quorvant::cli::add_run_command(app, run_options);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? 0 : quorvant::cli::kExitBadInput;
  }
  if (run->parsed()) return quorvant::cli::run_command(run_options);
  return quorvant::cli::kExitBadInput;
}
