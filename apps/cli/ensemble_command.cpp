// The `ensemble` command: the table of a conformer ensemble.

#include "cli/ensemble_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include "analysis/ensemble_table.hpp"
#include "cli/exit_codes.hpp"
#include "io/atomic_write.hpp"
#include "io/output_folder.hpp"

namespace quorvant::cli {

// CLI11 keeps references to the fields of options and fills them during parsing, so the caller's
// object must live until then.
CLI::App* add_ensemble_command(CLI::App& app, EnsembleOptions& options) {
  CLI::App* ensemble = app.add_subcommand(
      "ensemble",
      "Tabulate a conformer ensemble made by 'prepare --output-dir': per conformer its cross section, K0, copies, "
      "T_eff and warnings from its result file DIR/NAME.result.json (or .mat), and the Boltzmann-weighted mean "
      "cross section when the conformers have energies; the table goes to stdout and to PREFIX.csv and "
      "PREFIX.json");
  ensemble->add_option("LIST", options.list_path, "The ensemble's list, DIR/ensemble.json")
      ->required()
      ->check(CLI::ExistingFile);
  ensemble->add_option("-o,--output", options.output_prefix,
                       "Write PREFIX.csv and PREFIX.json (default: DIR/ensemble_table)");
  return ensemble;
}

// Every row and the mean are computed before the first write, so an exception while reading a
// conformer leaves both output files as they were.
int ensemble_command(const EnsembleOptions& options) {
  try {
    const EnsembleList list = read_ensemble_list(options.list_path);
    // Without --output the table lands beside the list: a folder runs/a gives
    // runs/a/ensemble_table, to which .csv and .json are added.
    const std::string prefix = options.output_prefix.empty()
                                   ? (std::filesystem::path(list.folder) / "ensemble_table").string()
                                   : options.output_prefix;
    check_output_folder(prefix + ".csv", "ensemble table");
    std::vector<EnsembleRow> rows;
    for (const EnsembleEntry& entry : list.entries) rows.push_back(ensemble_row(list, entry));
    const WeightedMean mean = boltzmann_mean(rows, list.temperature);
    const std::string csv = ensemble_csv(rows, mean);
    write_text_atomically(prefix + ".csv", csv);
    write_text_atomically(prefix + ".json", ensemble_json(rows, mean, list.temperature));
    // Printed after both writes, so an exception from either leaves stdout without a table. The
    // count fwrite returns is not looked at here; main ends with finish_standard_output, which
    // turns a failed write into an exit code.
    std::fwrite(csv.data(), 1, csv.size(), stdout);
    if (!mean.defined) {
      // This note and the next go to stderr so that stdout carries the CSV alone and can be
      // redirected.
      std::fprintf(stderr, "quorvant: note: not every conformer has an energy: no Boltzmann-weighted mean\n");
    }
    std::fprintf(stderr, "quorvant: wrote %s.csv and %s.json\n", prefix.c_str(), prefix.c_str());
    return kExitSuccess;
  } catch (const std::exception& error) {
    return report_failure(error);
  }
}

}  // namespace quorvant::cli
