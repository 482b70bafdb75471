#pragma once
// `quorvant prepare STRUCTURE [options]`: builds a complete parameter file
// from an ion's structure file and the conditions of the experiment.

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace quorvant::cli {

struct PrepareOptions {
  std::string structure_path;
  std::string format;            // xyz, pqr or table; empty: from the extension
  std::string gas = "He";
  std::string mixture;           // GAS=FRACTION, empty: one gas
  double temperature = 300;
  double pressure = 101325;
  std::optional<double> reduced_field;
  std::optional<double> field;
  std::string model = "trajectory";
  std::optional<double> charge;
  long gas_count = 300;
  long copies = 4;
  std::optional<long> steps;
  std::optional<double> time_ns;
  double seed = 1;
  std::optional<double> practdist;
  std::string lj_path;
  std::string output_path;       // empty: the parameter file goes to stdout
  std::string command;           // the command as typed
};

CLI::App* add_prepare_command(CLI::App& app, PrepareOptions& options);

// The command line as one line of text that a POSIX shell reads back as the
// same arguments: every argument with other than plain letters is quoted.
std::string command_text(int argc, char** argv);

int prepare_command(const PrepareOptions& options);

}  // namespace quorvant::cli
