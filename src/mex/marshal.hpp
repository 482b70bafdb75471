#pragma once
// Between the host's argument arrays and the entry function: checks, views,
// the private copies of the in/out inputs, and the hand-over of the results.

#include "mex.h"
#include "mex/root_context.hpp"

namespace quorvant::mexrt {

// Runs the entry function on the kInputCount arrays of prhs and puts
// max(nlhs, 1) results into plhs. Raises a HostError (nothing is put into
// plhs) when an input fails its check or the run fails.
void marshal_and_run(int nlhs, mxArray* plhs[], const mxArray* const prhs[], RootContext& root);

}  // namespace quorvant::mexrt
