#pragma once
// `quorvant ensemble DIR/ensemble.json [--output PREFIX]`: the table of a
// conformer ensemble that `prepare --output-dir` made, from the result files
// of its runs (DIR/NAME.result.json or .mat), with the Boltzmann-weighted
// mean cross section when the conformers have energies.

#include <string>

namespace CLI {
class App;
}

namespace quorvant::cli {

struct EnsembleOptions {
  std::string list_path;
  std::string output_prefix;  // PREFIX.csv and PREFIX.json; empty: DIR/ensemble_table
};

CLI::App* add_ensemble_command(CLI::App& app, EnsembleOptions& options);
int ensemble_command(const EnsembleOptions& options);

}  // namespace quorvant::cli
