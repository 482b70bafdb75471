#pragma once
// `quorvant plot RESULTS.(json|mat) --output FIG.png`: draws, through
// gnuplot, the running drift velocity of every copy against simulated time
// with the mean over the copies and its standard-error band, the summary's
// K0 and cross section with their errors, and the cumulative mean drift
// velocity against the number of copies (convergence).

#include <string>

namespace CLI {
class App;
}

namespace quorvant::cli {

struct PlotOptions {
  std::string results_path;
  std::string output_path;
  std::string gnuplot = "gnuplot";  // program name, looked up on PATH
};

CLI::App* add_plot_command(CLI::App& app, PlotOptions& options);
int plot_command(const PlotOptions& options);

}  // namespace quorvant::cli
