// The host's entry point and the interface-version query.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "mex.h"
#include "mex/marshal.hpp"
#include "mex/runtime.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant::mexrt {

namespace {

// The identifier and message of the error that ends a call, held without any
// resource that needs releasing: the host's error call does not return.
struct ErrorText {
  char identifier[128] = {};
  char message[2048] = {};
  bool interrupted = false;

  void set(const char* id, const char* text) {
    std::snprintf(identifier, sizeof identifier, "%s", id);
    std::snprintf(message, sizeof message, "%s", text);
  }
};

void run_call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != kInputCount) {
    host_raise_error("EMLRT:runTime:WrongNumberOfInputs", std::to_string(kInputCount) +
                                                              " inputs required for entry-point 'Quorvant'; " +
                                                              std::to_string(nrhs) + " were given.");
  }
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
  using namespace quorvant::mexrt;
  mexAtExit(&Quorvant_atexit);
  create_module_locks();
  Quorvant_initialize();

  ErrorText error;
  bool failed = true;
  // The landing point of every error of the call.
  try {
    run_call(nlhs, plhs, nrhs, prhs);
    failed = false;
  } catch (const quorvant::InterruptError& e) {
    error.set(e.identifier().c_str(), e.what());
    error.interrupted = true;
  } catch (const quorvant::HostError& e) {
    error.set(e.identifier().c_str(), e.what());
  } catch (const std::bad_alloc&) {
    error.set("quorvant:outOfMemory", "Quorvant: out of memory");
  } catch (const std::exception& e) {
    error.set("quorvant:runTime", e.what());
  } catch (...) {
    error.set("quorvant:runTime", "Quorvant: the call failed");
  }

  if (!failed) {
    Quorvant_terminate();
    destroy_module_locks();
    return;
  }
  // Every resource of the call is released before the error goes to the host.
  abandon_call();
  destroy_module_locks();
  if (error.interrupted) acknowledge_host_interrupt();
  mexErrMsgIdAndTxt(error.identifier, "%s", error.message);
}

// The host release the module was built for and the interface version it
// targets. A host whose build command links a definition of its own defines
// QUORVANT_HOST_PROVIDES_API_VERSION to leave this one out.
#if !defined(QUORVANT_HOST_PROVIDES_API_VERSION)
extern "C" void mexfilerequiredapiversion(std::uint32_t* built_by_release, std::uint32_t* target_api_version) {
  *built_by_release = 131658;       // 0x2024A
  *target_api_version = 134217728;  // 0x08000000
}
#endif
