// The `run` command: inputs from a parameter file (or the default example),
// one simulation on the console, a physical summary, results to a file.

#include "cli/run_command.hpp"

#include <omp.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "analysis/precision_figure.hpp"
#include "analysis/run_checks.hpp"
#include "cli/choice_option.hpp"
#include "cli/option_checks.hpp"
#include "cli/precision_run.hpp"
#include "cli/precision_share.hpp"
#include "cli/run_distribution.hpp"
#include "cli/run_report.hpp"
#include "cli/signals.hpp"
#include "cli/span_run.hpp"
#include "cli/stale_temporaries.hpp"
#include "io/output_folder.hpp"
#include "io/result_format.hpp"
#include "io/whole_file.hpp"
#include "numerics/constants.hpp"
#include "numerics/fix_count.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "runs/copy_batches.hpp"
#include "runs/progress.hpp"
#include "study/default_example.hpp"

namespace quorvant::cli {

// Defines the options of the run command and carries the command out. Parsing fills a RunOptions
// that is bound here by reference, so that object must outlive the parse. run_command then settles
// the output format and the precision, loads and checks the inputs, and hands over to one of three
// runs: to a precision, over a span of copies, or the plain run made in its own body. The plain
// run passes its results, along with any host error that struck once copies had begun, to
// report_run.
CLI::App* add_run_command(CLI::App& app, RunOptions& options) {
  CLI::App* run =
      app.add_subcommand("run", "Run the simulation: the module's console lines on stdout, then a physical summary");
  run->add_option("PARAMS.json", options.params_path,
                  "Parameter file: one JSON object with the " + std::to_string(kInputCount) +
                      " inputs by name (default: the built-in example; 'quorvant example default' prints it)")
      ->check(CLI::ExistingFile);
  run->add_option(
      "-o,--output", options.output_path,
      "Write the results to this file; the extension picks the format: .json (the summary, the console lines and the " +
          std::to_string(kResultCount) + " results) or .mat (MAT version 5: the " + std::to_string(kResultCount) +
          " results and the struct 'summary')");
  run->add_option("-t,--threads", options.threads,
                  "Number of threads, 1 to " + std::to_string(kMaxThreads) + " (default: the OpenMP runtime's choice)")
      ->check(CLI::Range(1, kMaxThreads));
  // The option pointers kept in this function serve the excludes and needs calls further down, so
  // these options must be added before the ones that refer to them.
  CLI::Option* progress = run->add_flag(
      "--progress", options.progress,
      "Show progress on stderr (copies finished, steps, elapsed and remaining time) even when stderr is not a "
      "terminal; on a terminal it is shown anyway");
  CLI::Option* quiet =
      run->add_flag("-q,--quiet", options.quiet,
                    "Print only errors: no console lines, no progress, no text summary (an explicit --summary json is "
                    "still printed)");
  // CLI11 applies an exclusion in both directions, so it is declared on one of the two options
  // only.
  quiet->excludes(progress);
  run->add_option("--summary", options.summary,
                  "Summary after the run: text (a block headed '--- summary ---'), json (one JSON object on the "
                  "last line of stdout) or none")
      ->check(CLI::IsMember({"text", "json", "none"}))
      ->capture_default_str();
  // Zero is refused although it lies in the range, because a charge of 0 in RunOptions means that
  // none was given.
  run->add_option("--charge", options.charge,
                  "Charge state z of the ion for the summary (default: the total charge of the atom table, "
                  "rounded); a nonzero integer")
      ->check(CLI::Range(-1000, 1000))
      ->check(nonzero_charge());
  // A negative time is refused here, which keeps the initial -1 free to mean the default share; an
  // explicit 0 leaves nothing out.
  run->add_option("--burn-in", options.burn_in_ns,
                  "Simulated time (ns) at the start of each copy that the summary's drift velocity leaves out "
                  "(default: the first 5% of each copy's simulated time)")
      ->check(finite_non_negative());
  // Taken as text without a check at this point; run_command converts it with precision_share and
  // reports a bad value itself.
  CLI::Option* precision = run->add_option(
      "--precision", options.precision,
      "Run copies in batches (2 per thread) until the relative standard error of the cross section is at "
      "most this, e.g. 1% or 0.01; the copy count of PARAMS.json is then not used and threadc, Particlevpar "
      "and collisionguest may be left out");
  run->add_option("--max-copies", options.max_copies,
                  "With --precision: stop after this many copies even if the precision is not reached "
                  "(at least " +
                      std::to_string(kPrecisionMinCopies) + ", the fewest copies a run to precision makes)")
      ->check(CLI::Range(kPrecisionMinCopies, static_cast<std::int64_t>(1000000)))
      ->needs(precision)
      ->capture_default_str();
  run->add_option("--precision-of", options.precision_of,
                  "With --precision: the cross section whose relative error is the target, " +
                      choice_list(precision_figure_names()) +
                      ": drift is Mason-Schamp's from the drift velocity, encounters the one from the ion-gas "
                      "encounters; default: encounters where the run records them, else drift")
      ->check(choice_check(precision_figure_names(), precision_figure_from_name))
      ->needs(precision);
  run->add_option("--rotation", options.rotation,
                  "Rotation scheme of the molecular ion, " + choice_list(rotation_scheme_names()) +
                      ": written is the model's own, conserving keeps the free rotor's energy and angular "
                      "momentum, frozen holds each copy at a random orientation without turning (the fixed-ion "
                      "convention); default: the parameter file's \"rotation\", else written (docs/rotation.md)")
      ->check(choice_check(rotation_scheme_names(), rotation_scheme_from_name));
  run->add_option("--force-cutoff", options.force_cutoff,
                  "Trajectory method: cut the force field off at this radius, A: the Lennard-Jones term of the atoms "
                  "within it only, the dipole term of far parts of the ion from their charges "
                  "(docs/force_cutoff.md); 0, the default, is the exact field. The result file records it")
      ->check(CLI::Range(0.0, 1e6))
      ->capture_default_str();
  // Excluded with --precision, because such a run decides its number of copies as it goes and has
  // no fixed range to pick from.
  run->add_option("--copies", options.copies,
                  "Run only copies A to B (A:B, or A for one copy; within 1..fix(threadc)), each with exactly its "
                  "results of the whole run; the result file (.json) is a part for 'quorvant merge'")
      ->excludes(precision);
  CLI::Option* no_tracks = run->add_flag(
      "--no-tracks", options.no_tracks,
      "Keep no step histories: vel_track, pos_track, omega_track and step_time are neither stored nor written, so "
      "memory does not grow with the steps (the summary then uses each copy's time-averaged drift)");
  no_tracks->excludes(precision);
  run->add_option("--tracks-every", options.tracks_every,
                  "Keep the step histories of every M-th step only (steps M, 2M, ...)")
      ->check(CLI::Validator(
          [](std::string& text) {
            char* end = nullptr;
            // strtoll stops at the first character it cannot use, so end must have reached the
            // terminator: "10" passes, while "2.5" stops at the point and is refused, as are "0"
            // and an empty text.
            const long long m = std::strtoll(text.c_str(), &end, 10);
            // CLI11 takes an empty string as a pass and other text as the error message to show.
            return m >= 1 && end != nullptr && *end == '\0'
                       ? std::string()
                       : std::string("give a whole number of steps of at least 1 (--no-tracks keeps none)");
          },
          "M>=1"))
      ->excludes(no_tracks)
      ->excludes(precision);
  run->add_option("--rank-timeout", options.rank_timeout_s,
                  "Under mpirun: end the job, naming the rank, when a rank has not answered for this many seconds "
                  "(a stopped rank or a lost node; every rank says it is alive each second while it runs)")
      ->check(finite_non_negative())
      ->check(CLI::Range(1.0, 1e9))
      ->capture_default_str();
  return run;
}

// simulation_options takes the scheme from this choice and summary_options its source, so the run
// and its summary follow the same decision.
RotationChoice rotation_choice(const RunOptions& options, const OwnedParameters& inputs) {
  std::optional<RotationScheme> option;
  // An option that was not given stays nullopt, which lets choose_rotation tell it from an
  // explicit "written".
  if (!options.rotation.empty())
    option = chosen(rotation_scheme_from_name, options.rotation, "--rotation", rotation_scheme_names());
  return choose_rotation(option, inputs.rotation, RotationScheme::written);
}

SimulationOptions simulation_options(const RunOptions& options, const OwnedParameters& inputs) {
  SimulationOptions simulation;
  simulation.rotation = rotation_choice(options, inputs).scheme;
  // The option is in angstrom and is converted here once; 0 stays 0 and so keeps its meaning of
  // the exact field.
  simulation.force_cutoff = options.force_cutoff * kAngstrom;
  simulation.record_orientation = true;  // for the rotational temperature of the summary
  simulation.record_encounters = true;   // for the cross section from the encounters
  return simulation;
}

int run_command(const RunOptions& options) {
  try {
    // The output format is settled before anything runs.
    std::optional<ResultFormat> format;
    if (!options.output_path.empty()) {
      format = checked_result_file_format(options.output_path);
      // An empty format beyond this block means that no file was asked for, so an unusable path
      // has to end the command here.
      if (!format) return kExitBadInput;
      remove_stale_output_temporaries(options.output_path);
    }
    // NaN stands for no precision target throughout this function and in the summary options, so
    // it is tested with isnan and never by comparison.
    double precision = std::nan("");
    if (!options.precision.empty()) {
      precision = precision_share(options.precision);
      // Without this exit a mistyped share would be NaN too and would pass for a run without
      // --precision.
      if (std::isnan(precision)) {
        std::fprintf(stderr, "quorvant: --precision %s: give a share between 0 and 1, such as 1%% or 0.01\n",
                     options.precision.c_str());
        return kExitBadInput;
      }
    }
    OwnedParameters inputs;
    // The built-in example is tested first, since its text needs no file and therefore no
    // hand-over between processes.
    if (options.params_path.empty()) {
      inputs = parse_parameters(default_example_json(), kDefaultExampleName);
    } else if (options.distribution != nullptr) {
      // Read once and handed to every process: they all parse the same text.
      inputs = parse_parameters(options.distribution->parameter_text(options.params_path), options.params_path);
    } else if (std::isnan(precision)) {
      inputs = read_parameter_file(options.params_path);
    } else {
      // A run to precision sizes itself: the copy count may be left out.
      inputs = parse_parameters(
          with_run_sized_inputs(read_whole_file(options.params_path, "cannot open the file for reading")),
          options.params_path);
    }
    // Nothing is returned to test here, so inputs can be refused only by an exception, which goes
    // to the handlers at the end.
    check_physical_sense(inputs.record);
    if (!options.quiet) {
      for (const std::string& warning : physical_warnings(inputs.record)) {
        std::fprintf(stderr, "quorvant: warning: %s\n", warning.c_str());
      }
    }
    // Set before any of the three runs starts; 0 leaves the OpenMP runtime's own choice in place.
    if (options.threads > 0) omp_set_num_threads(options.threads);

    // Quiet passes no stream for the lines. The second argument is true for JSON alone, the format
    // whose result file takes the console's lines.
    ConsoleHost console(options.quiet ? nullptr : stdout, format == ResultFormat::json);
    // Installed ahead of the branches below, so all three kinds of run work under the same
    // handlers.
    install_interrupt_handlers();
    if (!std::isnan(precision)) {
      // The option parser cannot catch this pair, since the distribution is not an option of the
      // command line.
      if (options.distribution != nullptr) {
        std::fprintf(stderr, "quorvant: --precision runs its own batches on one process; start it without mpirun\n");
        return kExitBadInput;
      }
      return run_to_precision(options, precision, format, inputs, console);
    }
    // Whatever departs from one process running every copy with full step histories goes to
    // run_span; --tracks-every 1 is the default and stays on the plain path.
    if (!options.copies.empty() || options.distribution != nullptr || options.no_tracks || options.tracks_every != 1) {
      return run_span(options, format, inputs, console);
    }

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    std::unique_ptr<ProgressHost> progress;
    // With stderr sent to a file, progress appears only on --progress, and the display is then
    // told that it is not on a terminal.
    if (!options.quiet && (options.progress || terminal)) {
      progress = std::make_unique<ProgressHost>(console, stderr, terminal, fix_count(inputs.record.threadc),
                                                fix_count(inputs.record.ttotal));
    }
    // The cast gives both branches of the conditional one type. The progress host is built on the
    // console, so the console must outlive it.
    HostServices& host = progress ? static_cast<HostServices&>(*progress) : console;
    // Declared outside the try block so that the copies finished before an exception are still
    // there for report_run.
    ResultArrays results;
    // An error once copies are running (an interrupt, or an error in a copy)
    // still leaves the copies that finished; their results are kept.
    std::exception_ptr failure;
    try {
      Quorvant(inputs.record, host, results, simulation_options(options, inputs));
    } catch (const HostError&) {
      // The display is ended on every way out of the simulation, before a summary or an error
      // message is printed.
      if (progress) progress->finish();
      // An empty copy_finished tells a run that never began from one cut short. The rethrow skips
      // the report and reaches the outer handlers.
      if (results.copy_finished.empty()) throw;  // nothing ran: rejected inputs, no memory
      // Kept rather than handled, so that report_run can print and save the finished copies before
      // it turns the error into an exit code.
      failure = std::current_exception();
    } catch (...) {
      // Errors of other kinds are not reported with partial results: they pass on even if some
      // copies had finished.
      if (progress) progress->finish();
      throw;
    }
    if (progress) progress->finish();
    // A null failure means that the run completed. precision is NaN here, because a run to
    // precision has returned above.
    return report_run(options, summary_options(options, precision, inputs), format, failure, inputs.record, results,
                      console);
  } catch (const InterruptError&) {
    // Reached by an interrupt that was not kept as a failure; one that came after copies had begun
    // in the plain run is reported by report_run instead.
    const int signal_number = ConsoleHost::interrupt_signal();
    std::fprintf(stderr, "quorvant: interrupted by signal %d before any copy started; no results written\n",
                 signal_number);
    return interrupt_exit_code(signal_number);
  } catch (const std::exception& error) {
    // Takes the remaining standard exceptions, including host errors rethrown above because
    // nothing had run.
    return report_failure(error);
  }
}

}  // namespace quorvant::cli
