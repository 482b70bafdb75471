// The plot command: result file -> drift curves -> gnuplot script -> PNG.

#include "cli/plot_command.hpp"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "analysis/drift_curves.hpp"
#include "analysis/summary_reader.hpp"
#include "cli/exit_codes.hpp"
#include "cli/gnuplot.hpp"
#include "cli/plot_script.hpp"
#include "cli/stale_temporaries.hpp"
#include "io/atomic_write.hpp"
#include "io/kept_steps_reader.hpp"
#include "io/output_folder.hpp"
#include "io/result_reader.hpp"
#include "io/temporary_files.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant::cli {

namespace {

bool has_png_extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".png";
}

// Whether the file is a whole PNG image: the signature first and the image
// end chunk (IEND, length 0, its fixed checksum) last. gnuplot reports no
// failed write (a full disk), so a cut-off picture is caught here.
bool is_whole_png(const std::string& path) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static constexpr unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char head[8] = {}, tail[12] = {};
  const bool whole = std::fread(head, 1, sizeof head, f) == sizeof head && std::fseek(f, -12, SEEK_END) == 0 &&
                     std::ftell(f) >= 8 && std::fread(tail, 1, sizeof tail, f) == sizeof tail &&
                     std::memcmp(head, kSignature, sizeof head) == 0 && std::memcmp(tail, kEnd, sizeof tail) == 0;
  std::fclose(f);
  return whole;
}

}  // namespace

CLI::App* add_plot_command(CLI::App& app, PlotOptions& options) {
  CLI::App* plot =
      app.add_subcommand("plot",
                         "Draw a result file as a PNG: the running drift velocity of every copy against simulated time "
                         "with the mean and its error band, K0 and the cross section with their errors, and the "
                         "cumulative mean drift velocity against the number of copies");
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
    check_figure_name(options.output_path);
    check_output_folder(options.output_path, "figure");
    const LoadedResults results = read_result_file(options.results_path);
    // The curves need every step: the running drift divides the displacement
    // after a step by the time of all the steps before it.
    const std::int64_t every = read_track_every(options.results_path);
    if (every == 0) {
      std::fprintf(stderr,
                   "quorvant: %s holds no step histories (it was written with --no-tracks: pos_track, step_time, "
                   "vel_track and omega_track are left out), so it cannot be plotted; run again without "
                   "--no-tracks to plot\n",
                   options.results_path.c_str());
      return kExitBadInput;
    }
    if (every != 1) {
      std::fprintf(stderr,
                   "quorvant: %s keeps only every %lld-th step (it was written with --tracks-every %lld), so the "
                   "simulated time up to a kept step is not known and it cannot be plotted; run again without "
                   "--tracks-every to plot\n",
                   options.results_path.c_str(), static_cast<long long>(every), static_cast<long long>(every));
      return kExitBadInput;
    }
    const DriftCurves curves =
        drift_curves(results, read_summary_values(options.results_path), options.results_path, 2000);
    if (curves.copies == 0) {
      std::fprintf(stderr, "quorvant: %s holds no ion copies to plot\n", options.results_path.c_str());
      return kExitBadInput;
    }
    // gnuplot draws under a temporary name beside the figure, which replaces
    // the figure only once gnuplot has succeeded: a failure midway leaves an
    // existing figure as it was.
    remove_stale_output_temporaries(options.output_path);
    // Recorded for the signal handlers while gnuplot draws.
    const TrackedTemporary tracked(temporary_name(options.output_path));
    const std::string& temporary = tracked.path();
    const std::string script = plot_script(curves, temporary);
    const int status = run_gnuplot(options.gnuplot, script);
    const int start_error = errno;
    std::error_code ignored;
    if (status != 0) std::filesystem::remove(temporary, ignored);
    if (status < 0) {
      std::fprintf(stderr, "quorvant: cannot start %s: %s\n", options.gnuplot.c_str(), std::strerror(start_error));
      return kExitHostError;
    }
    if (status != 0) {
      std::fprintf(stderr, "quorvant: %s failed (exit status %d); no figure was drawn\n", options.gnuplot.c_str(),
                   status);
      return kExitHostError;
    }
    if (!std::filesystem::exists(temporary, ignored)) {
      // A stand-in that only reads the script ("cat") draws nothing.
      std::fprintf(stderr, "quorvant: %s wrote no figure; '%s' is unchanged\n", options.gnuplot.c_str(),
                   options.output_path.c_str());
      return kExitSuccess;
    }
    if (!is_whole_png(temporary)) {
      std::filesystem::remove(temporary, ignored);
      std::fprintf(stderr, "quorvant: %s wrote an incomplete figure (is the disk full?); '%s' is unchanged\n",
                   options.gnuplot.c_str(), options.output_path.c_str());
      return kExitHostError;
    }
    install_temporary(temporary, options.output_path);
    return kExitSuccess;
  } catch (const std::exception& error) {
    return report_failure(error);
  }
}

}  // namespace quorvant::cli
