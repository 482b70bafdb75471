// quorvant: the command line of the ion-drift simulation.

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "cli/ensemble_command.hpp"
#include "cli/example_command.hpp"
#include "cli/exit_codes.hpp"
#include "cli/launcher_environment.hpp"
#include "cli/merge_command.hpp"
#include "cli/plot_command.hpp"
#include "cli/prepare_command.hpp"
#include "cli/run_command.hpp"
#include "cli/sample_command.hpp"
#include "cli/signals.hpp"
#include "cli/usage.hpp"
#ifdef QUORVANT_WITH_MPI
#include "cli/mpi/mpi_distribution.hpp"
#endif

namespace {

// Only rank 0 of an MPI job writes to stdout and stderr; the others' lines
// and errors reach it through MPI. Done before the arguments are read, so
// that a mistake in them is reported once.
void silence_other_ranks() {
#ifdef QUORVANT_WITH_MPI
  if (quorvant::cli::started_by_mpi_launcher() && quorvant::cli::launcher_rank() != 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
#endif
}

// Refuses a run whose tasks would not share the copies (each would run them
// all); every task gets here, the first says why.
bool refused(const quorvant::cli::LauncherView& launcher, const std::string& refusal) {
  if (refusal.empty()) return false;
  if (launcher.task == 0) std::fprintf(stderr, "quorvant: %s\n", refusal.c_str());
  return true;
}

// Runs the run command, shared among the ranks when an MPI launcher started
// the program.
int run_maybe_shared(quorvant::cli::RunOptions& options, int& argc, char**& argv) {
  namespace cli = quorvant::cli;
  const cli::LauncherView launcher = cli::own_launcher_view();
#ifdef QUORVANT_WITH_MPI
  if (refused(launcher, cli::unshared_tasks_refusal(launcher, true))) return cli::kExitBadInput;
  if (launcher.mpi_ranks) {
    cli::MpiDistribution mpi(&argc, &argv);
    if (refused(launcher, cli::unshared_ranks_refusal(launcher, mpi.ranks()))) return cli::kExitBadInput;
    mpi.set_rank_timeout(options.rank_timeout_s);
    options.distribution = &mpi;
    return cli::run_command(options);
  }
#else
  if (refused(launcher, cli::unshared_tasks_refusal(launcher, false))) return cli::kExitBadInput;
#endif
  (void)argc;
  (void)argv;
  return cli::run_command(options);
}

}  // namespace

int main(int argc, char** argv) {
  namespace cli = quorvant::cli;
  silence_other_ranks();
  CLI::App app{
      "quorvant: flies ion copies through a buffer gas under an electric field and reports their "
      "drift velocities, collision counts and step histories",
      "quorvant"};
  app.require_subcommand(1);
  app.footer(cli::kTopLevelFooter);

  cli::RunOptions run_options;
  CLI::App* run = cli::add_run_command(app, run_options);
  cli::PlotOptions plot_options;
  CLI::App* plot = cli::add_plot_command(app, plot_options);
  cli::MergeOptions merge_options;
  CLI::App* merge = cli::add_merge_command(app, merge_options);
  cli::ExampleOptions example_options;
  CLI::App* example = cli::add_example_command(app, example_options);
  cli::PrepareOptions prepare_options;
  prepare_options.study.command = cli::command_text(argc, argv);
  CLI::App* prepare = cli::add_prepare_command(app, prepare_options);
  cli::SampleOptions sample_options;
  CLI::App* sample = cli::add_sample_command(app, sample_options);
  cli::EnsembleOptions ensemble_options;
  CLI::App* ensemble = cli::add_ensemble_command(app, ensemble_options);

  if (const int code = cli::check_command_name(app, argc, argv); code >= 0) return code;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli::report_parse_error(app, error);
  }
  cli::install_cleanup_handlers();
  int code = cli::kExitBadInput;
  if (run->parsed()) {
    code = run_maybe_shared(run_options, argc, argv);
  } else if (plot->parsed()) {
    code = cli::plot_command(plot_options);
  } else if (merge->parsed()) {
    code = cli::merge_command(merge_options);
  } else if (example->parsed()) {
    code = cli::example_command(example_options);
  } else if (prepare->parsed()) {
    code = cli::prepare_command(prepare_options);
  } else if (sample->parsed()) {
    code = cli::sample_command(sample_options);
  } else if (ensemble->parsed()) {
    code = cli::ensemble_command(ensemble_options);
  }
  return cli::finish_standard_output(code);
}
