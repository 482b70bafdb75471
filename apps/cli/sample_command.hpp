#pragma once
// `quorvant sample PARAMS.json [--precision P] [--max-trajectories N]
//                  [--threads N] [--seed S] [--rotation written|conserving|frozen]
//                  [--fixed-orientation] [--steps adaptive|fixed] [--gas-model one-site|two-site]
//                  [--force-cutoff R]
//                  [--summary text|json] [--output OUT.json] [--quiet]`:
// the zero-field cross section of a trajectory-method study from encounters
// sampled on its interaction sphere (docs/sampled_encounters.md).

#include <cstdint>
#include <string>

#include "quorvant/simulation_options.hpp"
#include "sampling/encounter_sampler.hpp"

namespace CLI {
class App;
}

namespace quorvant::cli {

struct SampleOptions {
  std::string params_path;
  std::string precision = "1%";
  std::int64_t max_trajectories = kDefaultMaxTrajectories;
  int threads = 0;
  double seed = -1;      // below 0: the study's own seed
  std::string rotation;  // empty: the file's "rotation", else conserving
  bool fixed_orientation = false;
  double force_cutoff = 0;  // A; 0: the exact force field
  std::string steps = "adaptive";
  std::string gas_model = "one-site";
  bool no_quadrupole = false;
  std::string summary = "text";
  std::string output_path;
  bool quiet = false;
};

CLI::App* add_sample_command(CLI::App& app, SampleOptions& options);
int sample_command(const SampleOptions& options);

}  // namespace quorvant::cli
