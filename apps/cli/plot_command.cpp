// The plot command: result file -> drift curves -> gnuplot script -> PNG.

#include "cli/plot_command.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "quorvant/quorvant.hpp"
#include "cli/run_command.hpp"  // exit codes

extern char** environ;

namespace quorvant::cli {

namespace {

[[noreturn]] void bad_results(const std::string& source, const std::string& what) {
  host_raise_error(kBadInputIdentifier, source + ": " + what);
}

const LoadedArray& result(const LoadedResults& results, const std::string& source, const char* name) {
  const auto found = results.find(name);
  if (found == results.end()) bad_results(source, std::string("the result ") + name + " is missing");
  return found->second;
}

std::int64_t extent(const LoadedArray& array, std::size_t i) { return i < array.dims.size() ? array.dims[i] : 1; }

}  // namespace

DriftCurves drift_curves(const LoadedResults& results, const std::string& source, std::size_t max_points) {
  const LoadedArray& pos_track = result(results, source, "pos_track");
  const LoadedArray& step_time = result(results, source, "step_time");
  const LoadedArray& particlevpar = result(results, source, "Particlevpar");
  const LoadedArray& carry_time = result(results, source, "carry_time");

  DriftCurves curves;
  curves.copies = static_cast<std::int64_t>(carry_time.data.size());
  curves.steps = extent(step_time, 0);
  const std::int64_t K = curves.copies;
  const std::int64_t S = curves.steps;
  if (static_cast<std::int64_t>(step_time.data.size()) != S * K ||
      static_cast<std::int64_t>(pos_track.data.size()) != 3 * S * K) {
    bad_results(source, "pos_track, step_time and carry_time do not agree in steps and copies");
  }
  if (extent(particlevpar, 0) < K || extent(particlevpar, 1) < 1) {
    bad_results(source, "Particlevpar has fewer rows than there are copies");
  }

  // The plotted steps: evenly spaced, always ending at the last one.
  std::vector<std::int64_t> plotted;
  const std::int64_t stride =
      max_points > 0 && static_cast<std::int64_t>(max_points) < S ? (S + max_points - 1) / max_points : 1;
  for (std::int64_t j = stride; j <= S; j += stride) plotted.push_back(j);
  if (S > 0 && (plotted.empty() || plotted.back() != S)) plotted.push_back(S);

  curves.per_copy.resize(static_cast<std::size_t>(K));
  std::vector<double> time_sum(plotted.size(), 0.0);
  std::vector<double> drift_sum(plotted.size(), 0.0);
  std::vector<std::int64_t> counted(plotted.size(), 0);
  for (std::int64_t k = 0; k < K; ++k) {
    double elapsed = 0;
    std::size_t next = 0;
    for (std::int64_t j = 1; j <= S && next < plotted.size(); ++j) {
      elapsed += step_time.data[(j - 1) + S * k];
      if (j != plotted[next]) continue;
      const double x = pos_track.data[3 * ((j - 1) + S * k)];
      if (elapsed > 0 && std::isfinite(x)) {
        const double ns = elapsed * 1e9;
        const double drift = x / elapsed;
        curves.per_copy[k].emplace_back(ns, drift);
        time_sum[next] += ns;
        drift_sum[next] += drift;
        ++counted[next];
      }
      ++next;
    }
  }
  for (std::size_t i = 0; i < plotted.size(); ++i) {
    if (counted[i] > 0) {
      const double n = static_cast<double>(counted[i]);
      curves.mean.emplace_back(time_sum[i] / n, drift_sum[i] / n);
    }
  }
  for (std::int64_t k = 0; k < K; ++k) {
    const double v = particlevpar.data[k];  // column 1, row k + 1
    if (std::isfinite(v)) curves.copy_drift.push_back(v);
  }
  return curves;
}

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

namespace {

// Runs the gnuplot program (no shell: argv only) with the script on its
// stdin; returns its exit status, or -1 when it could not be started.
int run_gnuplot(const std::string& program, const std::string& script) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return -1;
  ::fcntl(pipe_ends[1], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[0]);
  if (spawned != 0) {
    ::close(pipe_ends[1]);
    errno = spawned;
    return -1;
  }
  // A gnuplot that dies early must not kill this program through SIGPIPE.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  const char* data = script.data();
  std::size_t left = script.size();
  while (left > 0) {
    const ssize_t written = ::write(pipe_ends[1], data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  ::close(pipe_ends[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFEXITED(status)) return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
  return left > 0 ? 1 : 0;  // it stopped reading before the end of the script
}

bool has_png_extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png";
}

}  // namespace

CLI::App* add_plot_command(CLI::App& app, PlotOptions& options) {
  CLI::App* plot = app.add_subcommand(
      "plot", "Draw a result file as a PNG: the running drift velocity of every copy against simulated time "
              "(with the mean), and the histogram of the copies' drift velocities");
  plot->add_option("RESULTS", options.results_path, "Result file written by 'quorvant run --output' (.json or .mat)")
      ->required()
      ->check(CLI::ExistingFile);
  plot->add_option("-o,--output", options.output_path, "The figure to write (a .png file)")->required();
  plot->add_option("--gnuplot", options.gnuplot, "The gnuplot program to run (default: gnuplot on the PATH)")
      ->capture_default_str();
  return plot;
}

int plot_command(const PlotOptions& options) {
  try {
    if (!has_png_extension(options.output_path)) {
      std::fprintf(stderr, "quorvant: the figure is a PNG image; its name must end in .png: %s\n",
                   options.output_path.c_str());
      return kExitBadInput;
    }
    const DriftCurves curves = drift_curves(read_result_file(options.results_path), options.results_path, 2000);
    if (curves.copies == 0) {
      std::fprintf(stderr, "quorvant: %s holds no ion copies to plot\n", options.results_path.c_str());
      return kExitBadInput;
    }
    const std::string script = plot_script(curves, options.output_path);
    const int status = run_gnuplot(options.gnuplot, script);
    if (status < 0) {
      std::fprintf(stderr, "quorvant: cannot start %s: %s\n", options.gnuplot.c_str(), std::strerror(errno));
      return kExitHostError;
    }
    if (status != 0) {
      std::fprintf(stderr, "quorvant: %s failed (exit status %d); no figure was drawn\n", options.gnuplot.c_str(),
                   status);
      return kExitHostError;
    }
    return kExitSuccess;
  } catch (const HostError& error) {
    std::fprintf(stderr, "quorvant: %s\n", error.what());
    return error.identifier() == kBadInputIdentifier ? kExitBadInput : kExitHostError;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorvant: %s\n", error.what());
    return kExitHostError;
  }
}

}  // namespace quorvant::cli
