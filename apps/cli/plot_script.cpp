// The gnuplot script of the plot command, with its data inline.

#include "cli/plot_script.hpp"

#include <cmath>
#include <cstdio>

#include "quorvant/quorvant.hpp"

namespace quorvant::cli {

namespace {

// Nine significant digits take at most 16 characters a value, sign and exponent included, so two
// values, the space, the newline and the end mark fit in the 64 bytes.
void append_point(std::string& out, double x, double y) {
  char line[64];
  std::snprintf(line, sizeof line, "%.9g %.9g\n", x, y);
  out += line;
}

// Text for a gnuplot single-quoted string: quotes doubled.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

}  // namespace

void check_figure_name(const std::string& path) {
  for (unsigned char c : path) {
    // plot_script pastes the name between single quotes without doubling any, so a quote here
    // would end the gnuplot string early. The loop reads unsigned char so that bytes of 0x80 and
    // above, as in UTF-8 names, do not turn negative and fall under 0x20.
    if (c == '\'' || c == '"' || c == '\\' || c < 0x20 || c == 0x7f) {
      host_raise_error(kBadInputIdentifier,
                       "the figure name may not hold quotes, backslashes or control characters: " + path);
    }
  }
}

std::string plot_script(const DriftCurves& curves, const std::string& output_path) {
  check_figure_name(output_path);
  std::string s;
  // strstrt gives 0 when the text is not found, so a gnuplot built without pngcairo falls back to
  // its plain png terminal.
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
  bool band = false;
  // mean_error is read with the index of mean, so it must hold at least as many entries.
  for (std::size_t i = 0; i < curves.mean.size(); ++i) {
    const auto [t, v] = curves.mean[i];
    const double e = curves.mean_error[i];
    band = band || std::isfinite(e);
    char line[100];
    // An error that is not finite collapses the band onto the mean: v = 100 with e = 2 writes 98
    // and 102, with e = NaN it writes 100 twice.
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g\n", t, v, std::isfinite(e) ? v - e : v,
                  std::isfinite(e) ? v + e : v);
    s += line;
  }
  s += "EOD\n$convergence << EOD\n";
  for (const DriftCurves::Cumulative& c : curves.convergence) {
    char line[100];
    const double e = c.error;
    std::snprintf(line, sizeof line, "%lld %.9g %.9g %.9g\n", static_cast<long long>(c.copies), c.mean,
                  std::isfinite(e) ? c.mean - e : c.mean, std::isfinite(e) ? c.mean + e : c.mean);
    s += line;
  }
  s += "EOD\n";
  char text[240];
  s += "set multiplot layout 2,1\n";
  std::snprintf(text, sizeof text, "set title 'Running drift velocity: %lld of %lld copies drawn (%lld steps each)'\n",
                static_cast<long long>(curves.drawn), static_cast<long long>(curves.copies),
                static_cast<long long>(curves.steps));
  s += text;
  s += "set xlabel 'simulated time (ns)'\nset ylabel 'running drift velocity v_x (m/s)'\nset grid\n"
       "set key top right\n";
  // Tags count from 1 and the heights step down by 0.07: 0.93, 0.86, 0.79. Tag 10 belongs to the
  // "no data" messages below.
  for (std::size_t i = 0; i < curves.labels.size(); ++i) {
    std::snprintf(text, sizeof text, "set label %zu %s at graph 0.03, graph %.2f left front noenhanced\n", i + 1,
                  quoted(curves.labels[i]).c_str(), 0.93 - 0.07 * static_cast<double>(i));
    s += text;
  }
  if (curves.mean.empty()) {
    // The empty plot still draws a frame for the message and uses up the upper panel; without a
    // plot command the multiplot layout would not move on and the convergence would land there.
    s += "set label 10 'no simulated time' at graph 0.5, graph 0.5 center\nplot [0:1] [0:1] NaN notitle\n"
         "unset label 10\n";
  } else {
    // gnuplot paints in the order of the list, so the mean stays visible on top of the band and
    // the grey copies.
    s += "plot $copies using 1:2 with lines lc rgb '#b8b8b8' title 'copies'";
    if (band) {
      s += ", $mean using 1:3:4 with filledcurves fc rgb '#f0a0a0' fs solid 0.5 title 'mean +/- standard error'";
    }
    s += ", $mean using 1:2 with lines lw 2 lc rgb '#c00000' title 'mean over copies'\n";
  }
  // Labels outlive a plot inside a multiplot, so they would show again in the lower panel.
  for (std::size_t i = 0; i < curves.labels.size(); ++i) s += "unset label " + std::to_string(i + 1) + "\n";
  s += "set title 'Convergence: mean drift velocity after the burn-in against the number of copies'\n"
       "set xlabel 'copies'\nset ylabel 'cumulative mean v_x (m/s)'\nset key top right\n";
  if (curves.convergence.empty()) {
    s += "set label 10 'no copy with a drift velocity' at graph 0.5, graph 0.5 center\n"
         "plot [0:1] [0:1] NaN notitle\n";
  } else {
    // Half a copy of margin on either side: 8 copies give [0.5:8.5]. The last entry must hold the
    // largest count, or points fall outside the range.
    std::snprintf(text, sizeof text, "set xrange [0.5:%lld.5]\n",
                  static_cast<long long>(curves.convergence.back().copies));
    s += text;
    if (curves.convergence.back().copies <= 12) s += "set xtics 1\n";  // whole copies
    s += "plot $convergence using 1:3:4 with filledcurves fc rgb '#a0b8f0' fs solid 0.5 title "
         "'mean +/- standard error', $convergence using 1:2 with linespoints pt 7 ps 0.6 lc rgb '#2050b0' "
         "title 'cumulative mean'\n";
  }
  // An empty "set output" closes the figure file, so it is complete before gnuplot exits.
  s += "unset multiplot\nset output\n";
  return s;
}

}  // namespace quorvant::cli
