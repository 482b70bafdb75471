// The gnuplot script of the plot command, with its data inline.

#include "cli/plot_script.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "quorvant/quorvant.hpp"

namespace quorvant::cli {

namespace {

void check_output_name(const std::string& path) {
  for (unsigned char c : path) {
    if (c == '\'' || c == '"' || c == '\\' || c < 0x20 || c == 0x7f) {
      host_raise_error(kBadInputIdentifier,
                       "the figure name may not hold quotes, backslashes or control characters: " + path);
    }
  }
}

void append_point(std::string& out, double x, double y) {
  char line[64];
  std::snprintf(line, sizeof line, "%.9g %.9g\n", x, y);
  out += line;
}

// Histogram bins: about sqrt(n) of them (1 to 40), over the data's range.
void append_histogram(std::string& out, const std::vector<double>& values, double& bin_width,
                      std::int64_t& highest) {
  const auto [low_it, high_it] = std::minmax_element(values.begin(), values.end());
  double low = *low_it;
  double high = *high_it;
  const std::size_t bins =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(values.size())))), 1, 40);
  if (!(high > low)) {
    const double half = std::max(std::fabs(low) * 0.05, 1e-3);
    low -= half;
    high += half;
  }
  bin_width = (high - low) / static_cast<double>(bins);
  std::vector<std::int64_t> counts(bins, 0);
  for (double v : values) {
    std::size_t bin = static_cast<std::size_t>((v - low) / bin_width);
    if (bin >= bins) bin = bins - 1;
    ++counts[bin];
  }
  highest = *std::max_element(counts.begin(), counts.end());
  for (std::size_t b = 0; b < bins; ++b) {
    append_point(out, low + (static_cast<double>(b) + 0.5) * bin_width, static_cast<double>(counts[b]));
  }
}

}  // namespace

std::string plot_script(const DriftCurves& curves, const std::string& output_path) {
  check_output_name(output_path);
  std::string s;
  s += "if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n"
       "  set terminal pngcairo size 900,1000 font ',11'\n"
       "} else {\n"
       "  set terminal png size 900,1000\n"
       "}\n";
  s += "set output '" + output_path + "'\n";
  s += "$copies << EOD\n";
  for (const auto& copy : curves.per_copy) {
    for (const auto& [t, v] : copy) append_point(s, t, v);
    s += "\n";  // a blank line ends one copy's curve
  }
  s += "EOD\n$mean << EOD\n";
  for (const auto& [t, v] : curves.mean) append_point(s, t, v);
  s += "EOD\n$histogram << EOD\n";
  double bin_width = 1;
  std::int64_t highest = 0;
  if (!curves.copy_drift.empty()) append_histogram(s, curves.copy_drift, bin_width, highest);
  s += "EOD\n";
  char text[200];
  s += "set multiplot layout 2,1\n";
  std::snprintf(text, sizeof text, "set title 'Running drift velocity of %lld copies (%lld steps each)'\n",
                static_cast<long long>(curves.copies), static_cast<long long>(curves.steps));
  s += text;
  s += "set xlabel 'simulated time (ns)'\nset ylabel 'running drift velocity v_x (m/s)'\nset grid\n"
       "set key top right\n";
  s += curves.mean.empty()
           ? "set label 1 'no simulated time' at graph 0.5, graph 0.5 center\nplot [0:1] [0:1] NaN notitle\n"
             "unset label 1\n"
           : "plot $copies using 1:2 with lines lc rgb '#a8a8a8' title 'copies', "
             "$mean using 1:2 with lines lw 2 lc rgb '#c00000' title 'mean over copies'\n";
  s += "set title 'Drift velocity of the copies (Particlevpar x)'\n"
       "set xlabel 'drift velocity v_x (m/s)'\nset ylabel 'copies'\nset key off\n"
       "set style fill solid 0.6 border lc rgb '#303030'\nset yrange [0:*]\n";
  if (curves.copy_drift.empty()) {
    s += "set label 1 'no finite drift velocity' at graph 0.5, graph 0.5 center\nplot [0:1] [0:1] NaN notitle\n";
  } else {
    std::snprintf(text, sizeof text, "set boxwidth %.9g absolute\n", bin_width * 0.9);
    s += text;
    if (highest <= 10) s += "set ytics 1\n";  // whole copies
    s += "plot $histogram using 1:2 with boxes lc rgb '#3060c0'\n";
  }
  s += "unset multiplot\nset output\n";
  return s;
}

}  // namespace quorvant::cli
