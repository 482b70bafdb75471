#pragma once
// `quorvant prepare STRUCTURE [options]`: builds a complete parameter file
// from an ion's structure file and the conditions of the experiment.

#include <string>
#include <vector>

#include "study/study.hpp"

namespace CLI {
class App;
}

namespace quorvant::cli {

// The options that are text on the command line; the conditions go straight
// into the study's options, whose defaults are the command's.
struct PrepareOptions {
  std::vector<std::string> structure_paths;  // one, or several with output_dir
  std::string format;                        // a name of study::format_names(); empty: from the extension
  std::string mixture;                       // GAS=FRACTION, empty: one gas
  std::string model = study::model_name(study::StudyOptions{}.model);  // a name study::model_from_name reads
  std::string lj_path;
  std::string output_path;    // empty: the parameter file goes to stdout
  std::string output_dir;     // one study per conformer, and ensemble.json
  std::string energies_path;  // the conformers' energies (with output_dir)
  std::string energy_field;   // or NAME:UNIT, their data item in the files
  study::StudyOptions study;  // command: the command as typed
};

CLI::App* add_prepare_command(CLI::App& app, PrepareOptions& options);

// The command line as one line of text that a POSIX shell reads back as the
// same arguments: every argument with other than plain letters is quoted.
std::string command_text(int argc, char** argv);

int prepare_command(const PrepareOptions& options);

}  // namespace quorvant::cli
