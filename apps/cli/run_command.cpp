// The `run` command: inputs from a parameter file (or the default example),
// one simulation on the console, a physical summary, results to a file.

#include "cli/run_command.hpp"

#include <omp.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <memory>
#include <new>
#include <optional>

#include "cli/copy_batches.hpp"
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
  run->add_option("--charge", options.charge,
                  "Charge state z of the ion for the summary (default: the total charge of the atom table, "
                  "rounded); a nonzero integer")
      ->check(CLI::Range(-1000, 1000))
      ->check(CLI::Validator(
          [](std::string& text) {
            return std::strtol(text.c_str(), nullptr, 10) == 0 ? std::string("the charge state must be a nonzero integer")
                                                                 : std::string();
          },
          "NONZERO"));
  run->add_option("--burn-in", options.burn_in_ns,
                  "Simulated time (ns) at the start of each copy that the summary's drift velocity leaves out "
                  "(default: the first 5% of each copy's simulated time)")
      ->check(CLI::NonNegativeNumber);
  CLI::Option* precision = run->add_option(
      "--precision", options.precision,
      "Run copies in batches (2 per thread) until the relative standard error of the cross section is at "
      "most this, e.g. 1% or 0.01; the copy count of PARAMS.json is then not used and threadc, Particlevpar "
      "and collisionguest may be left out");
  run->add_option("--max-copies", options.max_copies,
                  "With --precision: stop after this many copies even if the precision is not reached")
      ->check(CLI::Range(static_cast<std::int64_t>(2), static_cast<std::int64_t>(1) << 40))
      ->needs(precision)
      ->capture_default_str();
  return run;
}

namespace {

std::int64_t fix_count(double x) { return std::isfinite(x) && x > 0 ? static_cast<std::int64_t>(std::trunc(x)) : 0; }

// "1%" -> 0.01, "0.01" -> 0.01; NaN when it is no share between 0 and 1.
double precision_share(const std::string& text) {
  std::string number = text;
  double scale = 1;
  if (!number.empty() && number.back() == '%') {
    number.pop_back();
    scale = 0.01;
  }
  char* end = nullptr;
  const double x = std::strtod(number.c_str(), &end);
  if (number.empty() || end == nullptr || *end != '\0' || !(x * scale > 0 && x * scale < 1)) {
    return std::nan("");
  }
  return x * scale;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) host_raise_error(kBadInputIdentifier, path + ": cannot open the file for reading");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) host_raise_error(kBadInputIdentifier, path + ": cannot read the file");
  return text.str();
}

SummaryOptions summary_options(const RunOptions& options, double precision) {
  SummaryOptions s;
  s.charge = options.charge;
  if (options.burn_in_ns >= 0) s.burn_in_ns = options.burn_in_ns;
  s.precision_target = precision;
  return s;
}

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
    write_result_file(options.output_path, params, results, console.lines(), format_summary_json(summary));
  } else if (format == ResultFormat::mat) {
    std::vector<NamedValue> figures;
    for (const SummaryFigure& figure : summary_figures(summary)) figures.push_back({figure.name, figure.value});
    write_mat_results(options.output_path, params, results, figures);
  }
}

// A run that ended early: the summary and results of the finished copies
// (the others marked NaN), one line saying what became of the run, and the
// exit code of the interrupt or the error.
int report_early_end(const RunOptions& options, const SummaryOptions& summary_options,
                     std::optional<ResultFormat> format, std::exception_ptr failure, ParameterRecord& params,
                     ResultArrays& results, const ConsoleHost& console) {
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
    const PhysicalSummary summary = summary_of_finished(params, results, summary_options);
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


// The end of a run: the summary and the result file, or what became of a
// run that ended early.
int report_run(const RunOptions& options, const SummaryOptions& summary_options, std::optional<ResultFormat> format,
               std::exception_ptr failure, ParameterRecord& params, ResultArrays& results,
               const ConsoleHost& console) {
  if (failure) return report_early_end(options, summary_options, format, failure, params, results, console);
  const PhysicalSummary summary = compute_summary(params, results, summary_options);
  print_summary(options, summary);
  write_results(options, format, params, results, summary, console);
  return kExitSuccess;
}

// Copies in batches of two per thread, numbered on from one batch to the
// next with one seed base, until the cross section's relative error is at
// most `precision` or max_copies have run. Copy k is the copy k of a plain
// run: the seed base is that of the copy bound, which equals that of any
// copy count except for the few seeds whose base lies within the bound of
// the top of the seed range.
int run_to_precision(const RunOptions& options, double precision, std::optional<ResultFormat> format,
                     OwnedParameters& inputs, ConsoleHost& console) {
  const std::int64_t threads = options.threads > 0 ? options.threads : omp_get_max_threads();
  const std::int64_t batch_size = 2 * std::max<std::int64_t>(threads, 1);
  const std::int64_t max_copies = options.max_copies;
  const double bound = static_cast<double>(max_copies);
  const double seed_base = compute_seed_base(inputs.record.seed, bound);
  if (seed_base != compute_seed_base(inputs.record.seed, 0)) {
    std::fprintf(stderr, "quorvant: note: with this seed the copies' seeds depend on the copy bound; the copies "
                         "are those of a run of threadc = %lld\n", static_cast<long long>(max_copies));
  }
  const SummaryOptions summary_settings = summary_options(options, precision);
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  OwnedParameters batch = copy_parameters(inputs.record);
  CopyStore store;
  store.steps = fix_count(inputs.record.ttotal);
  std::exception_ptr failure;
  for (std::int64_t first = 1; first <= max_copies;) {
    const std::int64_t count = std::min(batch_size, max_copies - first + 1);
    size_batch(batch, count);
    std::unique_ptr<ProgressHost> progress;
    if (!options.quiet && (options.progress || terminal)) {
      progress = std::make_unique<ProgressHost>(console, stderr, terminal, count, store.steps);
    }
    HostServices& host = progress ? static_cast<HostServices&>(*progress) : console;
    ResultArrays results;
    try {
      run_ion_copies(batch.record, host, results, CopyRange{first, seed_base, first == 1});
    } catch (const HostError&) {
      if (progress) progress->finish();
      if (results.copy_finished.empty() && store.copies() == 0) throw;  // nothing ran
      failure = std::current_exception();
    }
    if (progress) progress->finish();
    if (!results.copy_finished.empty()) append_copies(store, batch.record, results);
    first += count;
    if (failure) break;
    GatheredRun so_far = gathered_run(store, inputs.record, console);
    const PhysicalSummary summary = compute_summary(so_far.params.record, so_far.results, summary_settings);
    if (summary.relative_error <= precision) break;
  }
  GatheredRun run = gathered_run(store, inputs.record, console);
  return report_run(options, summary_settings, format, failure, run.params.record, run.results, console);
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
    double precision = std::nan("");
    if (!options.precision.empty()) {
      precision = precision_share(options.precision);
      if (std::isnan(precision)) {
        std::fprintf(stderr, "quorvant: --precision %s: give a share between 0 and 1, such as 1%% or 0.01\n",
                     options.precision.c_str());
        return kExitBadInput;
      }
    }
    OwnedParameters inputs;
    if (options.params_path.empty()) {
      inputs = parse_parameters(default_example_json(), kDefaultExampleName);
    } else if (std::isnan(precision)) {
      inputs = read_parameter_file(options.params_path);
    } else {
      // A run to precision sizes itself: the copy count may be left out.
      inputs = parse_parameters(with_run_sized_inputs(file_text(options.params_path)), options.params_path);
    }
    if (options.threads > 0) omp_set_num_threads(options.threads);

    ConsoleHost console(options.quiet ? nullptr : stdout, format == ResultFormat::json);
    install_interrupt_handlers();
    if (!std::isnan(precision)) return run_to_precision(options, precision, format, inputs, console);

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    std::unique_ptr<ProgressHost> progress;
    if (!options.quiet && (options.progress || terminal)) {
      progress = std::make_unique<ProgressHost>(console, stderr, terminal, fix_count(inputs.record.threadc),
                                                fix_count(inputs.record.ttotal));
    }
    HostServices& host = progress ? static_cast<HostServices&>(*progress) : console;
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
    return report_run(options, summary_options(options, precision), format, failure, inputs.record, results,
                      console);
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
