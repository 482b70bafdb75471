// The end of a run: summary, result file, and the report of an early end.

#include "cli/run_report.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/partial_results.hpp"
#include "analysis/precision_figure.hpp"
#include "cli/choice_option.hpp"
#include "cli/signals.hpp"
#include "io/mat_result_writer.hpp"
#include "io/result_values.hpp"
#include "quorvant/quorvant.hpp"
#include "quorvant/result_file.hpp"

namespace quorvant::cli {

// Closes a run by computing the summary, printing it, writing the result file and choosing the
// exit code. summary_options first turns the command line into settings for the summary, leaving a
// field at its default when its option was not given. report_run then takes one of two paths: a
// complete run is summarised whole, while a run with a failure goes to report_early_end, which
// uses the finished copies only. Both paths share print_summary and write_results.
SummaryOptions summary_options(const RunOptions& options, double precision, const OwnedParameters& inputs) {
  SummaryOptions s;
  s.rotation_source = rotation_choice(options, inputs).source;
  s.charge = options.charge;
  if (options.burn_in_ns >= 0) s.burn_in_ns = options.burn_in_ns;
  s.precision_target = precision;
  if (!options.precision_of.empty()) {
    s.precision_figure =
        chosen(precision_figure_from_name, options.precision_of, "--precision-of", precision_figure_names());
  }
  return s;
}

namespace {

// Quiet suppresses the text form but not an explicit json. In the remaining cases the text stays
// empty and nothing is written.
void print_summary(const RunOptions& options, const PhysicalSummary& summary) {
  std::string text;
  if (options.summary == "json") {
    text = format_summary_json(summary);
  } else if (options.summary == "text" && !options.quiet) {
    text = format_summary_text(summary);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushed so that the summary is out before a later message goes to stderr.
  std::fflush(stdout);
}

void write_results(const RunOptions& options, std::optional<ResultFormat> format, const ParameterRecord& params,
                   const ResultArrays& results, const PhysicalSummary& summary, const ConsoleHost& console,
                   const RunPart* part) {
  // Without a format neither branch applies, so callers may pass an empty one when no file was
  // asked for.
  if (format == ResultFormat::json) {
    // The lines of the copies in copy order, whatever the threads or processes.
    std::optional<RunPart> with_lines;
    // The part is copied because lines_in_copy_order is given a pointer to its line_copies while
    // the caller's part is const. That call must precede the write, which receives the same copy.
    if (part != nullptr) with_lines = *part;
    const std::vector<std::string> lines = console.lines_in_copy_order(with_lines ? &with_lines->line_copies : nullptr);
    write_result_file(options.output_path, params, results, lines, format_summary_json(summary),
                      with_lines ? &*with_lines : nullptr);
  } else if (format == ResultFormat::mat) {
    std::vector<NamedValue> figures;
    for (const SummaryFigure& figure : summary_figures(summary)) figures.push_back({figure.name, figure.value});
    write_mat_results(options.output_path, params, results, figures, summary_texts(summary));
  }
}

// A run that ended early: the summary and results of the finished copies
// (the others marked NaN), one line saying what became of the run, and the
// exit code of the interrupt or the error.
int report_early_end(const RunOptions& options, const SummaryOptions& summary_options,
                     std::optional<ResultFormat> format, std::exception_ptr failure, ParameterRecord& params,
                     ResultArrays& results, const ConsoleHost& console, const RunPart* part) {
  // Both counts are taken before unfinished copies are blanked, so the closing line reports the
  // run as it ended.
  const std::vector<std::int64_t> finished = finished_copy_numbers(results);
  const std::size_t copies = results.copy_finished.size();
  std::string what, error_line;
  int exit_code = kExitHostError;
  try {
    // Rethrown only to sort the error by type; an exception of another kind would leave this
    // function.
    std::rethrow_exception(failure);
  } catch (const InterruptError&) {
    what = "interrupted: ";
    exit_code = interrupt_exit_code(ConsoleHost::interrupt_signal());
  } catch (const HostError& error) {
    error_line = std::string("quorvant: ") + error.what() + "\n";
    // Bad input found during the run gets the same exit code as bad input found before it.
    exit_code = error.identifier() == kBadInputIdentifier ? kExitBadInput : kExitHostError;
  }
  std::string kept = "no results written";
  // With no finished copy there is nothing to average, so neither a summary nor a file is
  // produced.
  if (!finished.empty()) {
    const PhysicalSummary summary = summary_of_finished(params, results, summary_options);
    print_summary(options, summary);
    if (format) {
      // Blanking changes params and results in place, so it follows the summary and is done only
      // when a file is to be written.
      blank_unfinished_copies(params, results);
      write_results(options, format, params, results, summary, console, part);
      kept = "results of the finished copies written to " + options.output_path;
    }
  }
  // An interrupt after 12 of 16 copies reads "quorvant: interrupted: 12 of 16 copies finished;
  // ..."; a host error instead puts its own line in front.
  std::fprintf(stderr, "%squorvant: %s%zu of %zu copies finished; %s\n", error_line.c_str(), what.c_str(),
               finished.size(), copies, kept.c_str());
  return exit_code;
}

}  // namespace

int report_run(const RunOptions& options, const SummaryOptions& summary_options, std::optional<ResultFormat> format,
               std::exception_ptr failure, ParameterRecord& params, ResultArrays& results, const ConsoleHost& console,
               const RunPart* part) {
  // params and results are taken as non-const for this path, which may blank them; the path below
  // only reads them.
  if (failure) return report_early_end(options, summary_options, format, failure, params, results, console, part);
  const PhysicalSummary summary = compute_summary(params, results, summary_options);
  print_summary(options, summary);
  write_results(options, format, params, results, summary, console, part);
  return kExitSuccess;
}

}  // namespace quorvant::cli
