#pragma once
// One call of a module's entry point from start to end: the module's
// initialisation and locks, the call itself, and the single landing point of
// every error, which releases everything before the host's error call (which
// does not return).

#include "mex.h"

namespace quorvant::mexrt {

using CallBody = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// Runs body(nlhs, plhs, nrhs, prhs) between Quorvant_initialize and
// Quorvant_terminate; an error of the body ends the call through the host's
// error call with its identifier and message.
void run_landed_call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], CallBody body);

}  // namespace quorvant::mexrt
