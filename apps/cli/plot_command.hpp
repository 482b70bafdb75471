#pragma once
// `quorvant plot RESULTS.(json|mat) --output FIG.png`: draws the running
// drift velocity of every copy against simulated time, with the mean over
// the copies, and the histogram of the copies' drift velocities, through
// gnuplot.

#include <string>
#include <vector>

#include "cli/result_files.hpp"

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

// What the figure shows, computed from the results.
struct DriftCurves {
  std::int64_t copies = 0;
  std::int64_t steps = 0;
  // Per copy, the points (time in ns, running drift velocity in m/s) at the
  // plotted steps; a step whose cumulative time is still 0 has no point.
  std::vector<std::vector<std::pair<double, double>>> per_copy;
  std::vector<std::pair<double, double>> mean;  // mean time and mean running drift over the copies
  std::vector<double> copy_drift;               // Particlevpar(k, 1), finite values only
};

// Running drift of copy k after step j: pos_track(1, j, k) (the accumulated
// displacement) divided by the sum of step_time(1..j, k). At most max_points
// steps per copy are kept (evenly spaced, the last step always).
DriftCurves drift_curves(const LoadedResults& results, const std::string& source, std::size_t max_points);

// The gnuplot script (with its inline data) that draws the figure into
// output_path. Throws a HostError when output_path holds a quote, a
// backslash or a control character.
std::string plot_script(const DriftCurves& curves, const std::string& output_path);

}  // namespace quorvant::cli
