#pragma once
// The gnuplot script that draws the drift curves.

#include <string>

#include "analysis/drift_curves.hpp"

namespace quorvant::cli {

// The script (with its inline data) that draws the figure into output_path:
// the running drift of every copy with their mean and its error band, the
// summary's labels, and the convergence over the copies. Throws a HostError when output_path holds a
// quote, a backslash or a control character.
// Throws a bad-input HostError naming path when it holds a quote, a
// backslash or a control character, which a gnuplot string cannot carry.
void check_figure_name(const std::string& path);

std::string plot_script(const DriftCurves& curves, const std::string& output_path);

}  // namespace quorvant::cli
