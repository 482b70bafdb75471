#pragma once
// Between the host's argument arrays and the entry function: checks, views,
// the private copies of the in/out inputs, and the hand-over of the results.

#include "mex.h"
#include "mex/root_context.hpp"
#include "quorvant/simulation_options.hpp"

namespace quorvant::mexrt {

// Runs the entry function on the kInputCount arrays of prhs and puts
// max(nlhs, 1) results into plhs. Raises a HostError (nothing is put into
// plhs) when an input fails its check or the run fails. options: the call
// with those simulation options (nullptr: the call without options, as the
// 53-input module makes it).
void marshal_and_run(int nlhs, mxArray* plhs[], const mxArray* const prhs[], RootContext& root,
                     const SimulationOptions* options = nullptr);

}  // namespace quorvant::mexrt
