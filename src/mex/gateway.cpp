// The host's entry point of Quorvant_mex: the 53 inputs in input order.

#include <string>

#include "mex.h"
#include "mex/call_landing.hpp"
#include "mex/marshal.hpp"
#include "mex/runtime.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant::mexrt {

namespace {

// Checks the argument counts of one host call, then passes the arrays to marshal_and_run with the
// context of that call. mexFunction hands run_call to run_landed_call as a function pointer
// instead of calling it directly.
void run_call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // marshal_and_run is not told nrhs and reads kInputCount entries of prhs, so a shorter list must
  // stop here.
  if (nrhs != kInputCount) {
    host_raise_error("EMLRT:runTime:WrongNumberOfInputs", std::to_string(kInputCount) +
                                                              " inputs required for entry-point 'Quorvant'; " +
                                                              std::to_string(nrhs) + " were given.");
  }
  // Zero requested outputs pass; one result is still returned then.
  if (nlhs > kResultCount) {
    host_raise_error("EMLRT:runTime:TooManyOutputArguments",
                     "Too many output arguments for entry-point 'Quorvant': at most " + std::to_string(kResultCount) +
                         " are returned; " + std::to_string(nlhs) + " were requested.");
  }
  marshal_and_run(nlhs, plhs, prhs, root_context());
}

}  // namespace

}  // namespace quorvant::mexrt

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  quorvant::mexrt::run_landed_call(nlhs, plhs, nrhs, prhs, &quorvant::mexrt::run_call);
}
