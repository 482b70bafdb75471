// quorvant: the command line of the ion-drift simulation.

#include <CLI/CLI.hpp>

#include "cli/example_command.hpp"
#include "cli/plot_command.hpp"
#include "cli/prepare_command.hpp"
#include "cli/run_command.hpp"
#include "cli/usage.hpp"

int main(int argc, char** argv) {
  namespace cli = quorvant::cli;
  CLI::App app{"quorvant: flies ion copies through a buffer gas under an electric field and reports their "
               "drift velocities, collision counts and step histories",
               "quorvant"};
  app.require_subcommand(1);
  app.footer(cli::kTopLevelFooter);

  cli::RunOptions run_options;
  CLI::App* run = cli::add_run_command(app, run_options);
  cli::PlotOptions plot_options;
  CLI::App* plot = cli::add_plot_command(app, plot_options);
  cli::ExampleOptions example_options;
  CLI::App* example = cli::add_example_command(app, example_options);
  cli::PrepareOptions prepare_options;
  prepare_options.command = cli::command_text(argc, argv);
  CLI::App* prepare = cli::add_prepare_command(app, prepare_options);

  if (const int code = cli::check_command_name(app, argc, argv); code >= 0) return code;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli::report_parse_error(app, error);
  }
  if (run->parsed()) return cli::run_command(run_options);
  if (plot->parsed()) return cli::plot_command(plot_options);
  if (example->parsed()) return cli::example_command(example_options);
  if (prepare->parsed()) return cli::prepare_command(prepare_options);
  return cli::kExitBadInput;
}
