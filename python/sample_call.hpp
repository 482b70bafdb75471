#pragma once
// quorvant.sample: a study's zero-field cross section from encounters sampled
// on its interaction sphere, with the interpreter lock released and Ctrl-C
// stopping it after the rounds completed so far.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "quorvant/simulation_options.hpp"
#include "sampling/encounter_sampler.hpp"

namespace quorvant::python {

struct SampleRequest {
  double precision = 0.01;
  std::optional<int> threads;
  std::optional<double> seed;           // None: the study's own seed
  std::optional<std::string> rotation;  // None: params' "rotation", else conserving
  bool fixed_orientation = false;
  std::string steps = "adaptive";
  std::string gas_model = "one-site";
  std::int64_t max_trajectories = kDefaultMaxTrajectories;
};

// The result record as a dict (docs/sampled_encounters.md).
pybind11::object sample_study(const pybind11::handle& params, const SampleRequest& request);

}  // namespace quorvant::python
