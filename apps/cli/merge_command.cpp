// The `merge` command: parts of a split run into the result of the whole run.

#include "cli/merge_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <optional>

#include "analysis/summary.hpp"
#include "cli/exit_codes.hpp"
#include "cli/option_checks.hpp"
#include "cli/run_command.hpp"
#include "cli/stale_temporaries.hpp"
#include "host/null_host.hpp"
#include "io/mat_result_writer.hpp"
#include "io/output_folder.hpp"
#include "io/result_format.hpp"
#include "quorvant/quorvant.hpp"
#include "quorvant/result_file.hpp"
#include "runs/merge_parts.hpp"

namespace quorvant::cli {

CLI::App* add_merge_command(CLI::App& app, MergeOptions& options) {
  CLI::App* merge =
      app.add_subcommand("merge",
                         "Put the parts of a split run (result files of 'quorvant run --copies A:B') together into the "
                         "result file of the whole run");
  merge->add_option("PARTS", options.part_paths, "The parts (.json), in any order; together every copy once")
      ->required()
      ->check(CLI::ExistingFile);
  merge
      ->add_option("-o,--output", options.output_path,
                   "The result file of the whole run: .json (as 'quorvant run' writes it) or .mat")
      ->required();
  merge->add_flag("-q,--quiet", options.quiet, "Print no summary");
  // The range includes 0, so a second check follows it.
  merge->add_option("--charge", options.charge, "As for 'quorvant run': the charge state z for the summary")
      ->check(CLI::Range(-1000, 1000))
      ->check(nonzero_charge());
  merge->add_option("--burn-in", options.burn_in_ns, "As for 'quorvant run': the burn-in (ns) of the summary")
      ->check(finite_non_negative());
  return merge;
}

// Reads all parts, merges them, computes the summary afresh from the merged results, then writes
// the file. An exception on the way goes to report_failure, which gives the message and the exit
// code.
int merge_command(const MergeOptions& options) {
  try {
    // Settled before any part is read, so an output path without a usable format costs no loading
    // or merging.
    const std::optional<ResultFormat> format = checked_result_file_format(options.output_path);
    if (!format) return kExitBadInput;
    remove_stale_output_temporaries(options.output_path);
    std::vector<PartFile> parts;
    for (const std::string& path : options.part_paths) parts.push_back(read_part_file(path));
    // Locals are destroyed in reverse order, so storage, declared first, outlives merged; keep the
    // two in this order.
    NullHost storage;
    MergedRun merged = merge_parts(parts, storage);
    // Releases the loaded parts so that they do not take up memory beside the merged run during
    // the summary and the write. Nothing below may refer to them.
    parts.clear();
    SummaryOptions summary_settings;
    summary_settings.charge = options.charge;
    // A negative value leaves the default of SummaryOptions in place, while 0 is passed on as a
    // burn-in of zero.
    if (options.burn_in_ns >= 0) summary_settings.burn_in_ns = options.burn_in_ns;
    // Taken from the merged run, since this command has no option for it.
    summary_settings.rotation_source = merged.rotation_source;
    const PhysicalSummary summary = compute_summary(merged.inputs.record, merged.results, summary_settings);
    // Both formats carry the same summary: JSON takes it as one formatted text along with the
    // console output, .mat as named numbers plus separate texts.
    if (*format == ResultFormat::json) {
      write_result_file(options.output_path, merged.inputs.record, merged.results, merged.console,
                        format_summary_json(summary));
    } else {
      std::vector<NamedValue> figures;
      for (const SummaryFigure& figure : summary_figures(summary)) figures.push_back({figure.name, figure.value});
      write_mat_results(options.output_path, merged.inputs.record, merged.results, figures, summary_texts(summary));
    }
    // Quiet affects stdout only; the summary is in the file either way. Printing comes last, so an
    // exception from the writer leaves no summary on stdout for a file that was not written.
    if (!options.quiet) {
      const std::string text = format_summary_text(summary);
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return kExitSuccess;
  } catch (const std::exception& error) {
    return report_failure(error);
  }
}

}  // namespace quorvant::cli
