// The host's entry point of quorvant_run_mex: the simulation with a rotation
// scheme other than the written one, for the functions by input name
// (matlab/quorvant_run.m). Its first argument names the scheme, the 53
// inputs follow in input order; the results are those of Quorvant_mex.

#include <optional>
#include <string>
#include <vector>

#include "mex.h"
#include "mex/call_landing.hpp"
#include "mex/marshal.hpp"
#include "mex/runtime.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant::mexrt {

namespace {

constexpr const char* kName = "quorvant_run_mex";

RotationScheme scheme_of(const mxArray* name) {
  const std::string names = choice_list(rotation_scheme_names(), "\"");
  if (!mxIsChar(name))
    host_raise_error("quorvant:badInput", std::string(kName) + ": the first input names a rotation scheme, " + names);
  std::vector<char> text(mxGetNumberOfElements(name) + 1);
  mxGetString(name, text.data(), text.size());
  const std::optional<RotationScheme> scheme = rotation_scheme_from_name(text.data());
  if (!scheme)
    host_raise_error("quorvant:badInput", std::string(kName) + ": the rotation scheme must be " + names + " (it is \"" +
                                              text.data() + "\")");
  return *scheme;
}

void run_call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != kInputCount + 1) {
    host_raise_error("quorvant:badInput", std::string(kName) + ": the rotation scheme and the " +
                                              std::to_string(kInputCount) + " inputs required; " +
                                              std::to_string(nrhs) + " inputs were given");
  }
  if (nlhs > kResultCount) {
    host_raise_error("quorvant:badInput", std::string(kName) + ": at most " + std::to_string(kResultCount) +
                                              " outputs; " + std::to_string(nlhs) + " were requested");
  }
  SimulationOptions options;
  options.rotation = scheme_of(prhs[0]);
  marshal_and_run(nlhs, plhs, prhs + 1, root_context(), &options);
}

}  // namespace

}  // namespace quorvant::mexrt

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  quorvant::mexrt::run_landed_call(nlhs, plhs, nrhs, prhs, &quorvant::mexrt::run_call);
}
