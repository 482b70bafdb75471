// One call of a module's entry point: initialisation, locks and the landing
// point of its errors; and the interface-version query of the modules.

#include "mex/call_landing.hpp"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>

#include "mex/runtime.hpp"
#include "quorvant/host.hpp"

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

}  // namespace

void run_landed_call(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], CallBody body) {
  mexAtExit(&Quorvant_atexit);
  create_module_locks();
  Quorvant_initialize();

  ErrorText error;
  bool failed = true;
  // The landing point of every error of the call.
  try {
    body(nlhs, plhs, nrhs, prhs);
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

}  // namespace quorvant::mexrt

// The host release the module was built for and the interface version it
// targets. A host whose build command links a definition of its own defines
// QUORVANT_HOST_PROVIDES_API_VERSION to leave this one out.
#if !defined(QUORVANT_HOST_PROVIDES_API_VERSION)
extern "C" void mexfilerequiredapiversion(std::uint32_t* built_by_release, std::uint32_t* target_api_version) {
  *built_by_release = 131658;       // 0x2024A
  *target_api_version = 134217728;  // 0x08000000
}
#endif
