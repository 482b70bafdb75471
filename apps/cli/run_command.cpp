// The `run` command: inputs from a parameter file (or the default example),
// one simulation on the console, a physical summary, results to a file.

#include "cli/run_command.hpp"

#include <omp.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "cli/default_example.hpp"
#include "io/mat_result_writer.hpp"
#include "io/result_format.hpp"
#include "io/result_values.hpp"
#include "cli/partial_results.hpp"
#include "cli/progress.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "quorvant/result_file.hpp"
#include "cli/signals.hpp"
#include "cli/summary.hpp"

namespace quorvant::cli {

CLI::App* add_run_command(CLI::App& app, RunOptions& options) {
  CLI::App* run = app.add_subcommand(
      "run", "Run the simulation: the module's console lines on stdout, then a physical summary");
  run->add_option("PARAMS.json", options.params_path,
                  "Parameter file: one JSON object with the " + std::to_string(kInputCount) +
                      " inputs by name (default: the built-in example; 'quorvant example default' prints it)")
      ->check(CLI::ExistingFile);
  run->add_option("-o,--output", options.output_path,
                  "Write the results to this file; the extension picks the format: .json (console lines and the " +
                      std::to_string(kResultCount) + " results) or .mat (MAT version 5: the " +
                      std::to_string(kResultCount) + " results and the struct 'summary')");
  run->add_option("-t,--threads", options.threads,
                  "Number of threads, 1 to " + std::to_string(kMaxThreads) + " (default: the OpenMP runtime's choice)")
      ->check(CLI::Range(1, kMaxThreads));
  CLI::Option* progress = run->add_flag(
      "--progress", options.progress,
      "Show progress on stderr (copies finished, steps, elapsed and remaining time) even when stderr is not a "
      "terminal; on a terminal it is shown anyway");
  CLI::Option* quiet = run->add_flag(
      "-q,--quiet", options.quiet,
      "Print only errors: no console lines, no progress, no text summary (an explicit --summary json is "
      "still printed)");
  quiet->excludes(progress);
  run->add_option("--summary", options.summary,
                  "Summary after the run: text (a block headed '--- summary ---'), json (one JSON object on the "
                  "last line of stdout) or none")
      ->check(CLI::IsMember({"text", "json", "none"}))
      ->capture_default_str();
  return run;
}

namespace {

std::int64_t fix_count(double x) { return std::isfinite(x) && x > 0 ? static_cast<std::int64_t>(std::trunc(x)) : 0; }

void print_summary(const RunOptions& options, const PhysicalSummary& summary) {
  std::string text;
  if (options.summary == "json") {
    text = format_summary_json(summary);
  } else if (options.summary == "text" && !options.quiet) {
    text = format_summary_text(summary);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void write_results(const RunOptions& options, std::optional<ResultFormat> format, const ParameterRecord& params,
                   const ResultArrays& results, const PhysicalSummary& summary, const ConsoleHost& console) {
  if (format == ResultFormat::json) {
    write_result_file(options.output_path, params, results, console.lines());
  } else if (format == ResultFormat::mat) {
    std::vector<NamedValue> figures;
    for (const SummaryFigure& figure : summary_figures(summary)) figures.push_back({figure.name, figure.value});
    write_mat_results(options.output_path, params, results, figures);
  }
}

// A run that ended early: the summary and results of the finished copies
// (the others marked NaN), one line saying what became of the run, and the
// exit code of the interrupt or the error.
int report_early_end(const RunOptions& options, std::optional<ResultFormat> format, std::exception_ptr failure,
                     ParameterRecord& params, ResultArrays& results, const ConsoleHost& console) {
  const std::vector<std::int64_t> finished = finished_copy_numbers(results);
  const std::size_t copies = results.copy_finished.size();
  std::string what, error_line;
  int exit_code = kExitHostError;
  try {
    std::rethrow_exception(failure);
  } catch (const InterruptError&) {
    what = "interrupted: ";
    exit_code = interrupt_exit_code(ConsoleHost::interrupt_signal());
  } catch (const HostError& error) {
    error_line = std::string("quorvant: ") + error.what() + "\n";
    exit_code = error.identifier() == kBadInputIdentifier ? kExitBadInput : kExitHostError;
  }
  std::string kept = "no results written";
  if (!finished.empty()) {
    const PhysicalSummary summary = summary_of_finished(params, results);
    print_summary(options, summary);
    if (format) {
      blank_unfinished_copies(params, results);
      write_results(options, format, params, results, summary, console);
      kept = "results of the finished copies written to " + options.output_path;
    }
  }
  std::fprintf(stderr, "%squorvant: %s%zu of %zu copies finished; %s\n", error_line.c_str(), what.c_str(),
               finished.size(), copies, kept.c_str());
  return exit_code;
}

}  // namespace

int run_command(const RunOptions& options) {
  try {
    // The output format is settled before anything runs.
    std::optional<ResultFormat> format;
    if (!options.output_path.empty()) {
      format = result_format_for(options.output_path);
      if (!format) {
        std::fprintf(stderr, "quorvant: cannot tell the format of the result file '%s': its name must end in "
                             ".json or .mat\n", options.output_path.c_str());
        return kExitBadInput;
      }
    }
    OwnedParameters inputs = options.params_path.empty()
                                 ? parse_parameters(default_example_json(), kDefaultExampleName)
                                 : read_parameter_file(options.params_path);
    if (options.threads > 0) omp_set_num_threads(options.threads);

    ConsoleHost console(options.quiet ? nullptr : stdout, format == ResultFormat::json);
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    std::unique_ptr<ProgressHost> progress;
    if (!options.quiet && (options.progress || terminal)) {
      progress = std::make_unique<ProgressHost>(console, stderr, terminal, fix_count(inputs.record.threadc),
                                                fix_count(inputs.record.ttotal));
    }
    HostServices& host = progress ? static_cast<HostServices&>(*progress) : console;
    install_interrupt_handlers();
    ResultArrays results;
    // An error once copies are running (an interrupt, or an error in a copy)
    // still leaves the copies that finished; their results are kept.
    std::exception_ptr failure;
    try {
      Quorvant(inputs.record, host, results);
    } catch (const HostError&) {
      if (progress) progress->finish();
      if (results.copy_finished.empty()) throw;  // nothing ran: rejected inputs, no memory
      failure = std::current_exception();
    } catch (...) {
      if (progress) progress->finish();
      throw;
    }
    if (progress) progress->finish();
    if (!failure) {
      const PhysicalSummary summary = compute_summary(inputs.record, results);
      print_summary(options, summary);
      write_results(options, format, inputs.record, results, summary, console);
      return kExitSuccess;
    }
    return report_early_end(options, format, failure, inputs.record, results, console);
  } catch (const InterruptError&) {
    const int signal_number = ConsoleHost::interrupt_signal();
    std::fprintf(stderr, "quorvant: interrupted by signal %d before any copy started; no results written\n",
                 signal_number);
    return interrupt_exit_code(signal_number);
  } catch (const HostError& error) {
    std::fprintf(stderr, "quorvant: %s\n", error.what());
    return error.identifier() == kBadInputIdentifier ? kExitBadInput : kExitHostError;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "quorvant: out of memory\n");
    return kExitHostError;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorvant: %s\n", error.what());
    return kExitHostError;
  }
}

}  // namespace quorvant::cli
