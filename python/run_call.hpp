#pragma once
// quorvant.run: one simulation with the interpreter lock released, stopped
// by Ctrl-C through the run's interrupt flag, with the command line's summary.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "quorvant/simulation_options.hpp"

namespace quorvant::python {

struct RunRequest {
  std::optional<int> threads;           // None: the OpenMP runtime's default
  pybind11::object progress;            // False, True (a status line on sys.stderr) or a callable
  std::optional<std::int64_t> copies;   // None: threadc of the inputs
  std::optional<int> charge;            // the summary's charge state; None: from the atom table
  std::optional<double> burn_in_ns;     // the summary's burn-in; None: the default share
  std::optional<std::string> rotation;  // a name of rotation_scheme_names(); None: params' "rotation", else written
};

pybind11::object run_study(const pybind11::handle& params, const RunRequest& request);

}  // namespace quorvant::python
