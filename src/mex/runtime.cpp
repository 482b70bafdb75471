// Module-wide runtime state and the lifecycle exports.

#include "mex/runtime.hpp"

#include <omp.h>

#include <optional>

#include "mex.h"
#include "quorvant/host.hpp"

#if defined(QUORVANT_MEX_OCTAVE)
#include <octave/quit.h>
#else
// The other host's query of its pending-interrupt flag (not in its public headers).
extern "C" bool utIsInterruptPending(void);
#endif

namespace quorvant::mexrt {

namespace {

struct ModuleState {
  CreationRecord record{"Quorvant", 131643, {0x5143a7e1u, 0x9d02b64fu, 0x37c8e15au, 0xe6f4093bu}, true};
  std::optional<RootContext> root;
  omp_lock_t module_lock{};
  omp_nest_lock_t module_nest_lock{};
  bool locks_live = false;
  NonFiniteConstants non_finite;
};

ModuleState& state() {
  static ModuleState module;
  return module;
}

void create_root_context() {
  ModuleState& s = state();
  s.root.emplace();
  s.root->record = &s.record;
  s.root->lock_function = &module_lock_function;
  s.root->processor_count = omp_get_num_procs();
  s.root->encoding = "windows-1252";
}

void destroy_root_context() noexcept {
  ModuleState& s = state();
  if (s.root) {
    s.root->references.release_all();
    s.root.reset();
  }
}

}  // namespace

RootContext& root_context() {
  ModuleState& s = state();
  if (!s.root) host_raise_error("quorvant:mex:noContext", "Quorvant: the module was not initialised for this call");
  return *s.root;
}

const NonFiniteConstants& non_finite_constants() { return state().non_finite; }

void create_module_locks() {
  ModuleState& s = state();
  if (s.locks_live) return;
  omp_init_lock(&s.module_lock);
  omp_init_nest_lock(&s.module_nest_lock);
  s.locks_live = true;
}

void destroy_module_locks() {
  ModuleState& s = state();
  if (!s.locks_live) return;
  omp_destroy_lock(&s.module_lock);
  omp_destroy_nest_lock(&s.module_nest_lock);
  s.locks_live = false;
}

void module_lock_function(Lockee lockee, void* context, void* data) {
  ModuleState& s = state();
  omp_set_lock(&s.module_lock);
  try {
    lockee(context, data);
  } catch (...) {
    omp_unset_lock(&s.module_lock);
    throw;
  }
  omp_unset_lock(&s.module_lock);
}

#if defined(QUORVANT_MEX_OCTAVE)
bool host_interrupt_pending() { return octave_interrupt_state > 0; }
void acknowledge_host_interrupt() {
  if (octave_interrupt_state > 0) octave_interrupt_state = 0;
}
#else
bool host_interrupt_pending() { return utIsInterruptPending(); }
void acknowledge_host_interrupt() {}  // the host clears its flag as it reports the error
#endif

void abandon_call() noexcept { destroy_root_context(); }

}  // namespace quorvant::mexrt

using namespace quorvant::mexrt;

extern "C" {

void Quorvant_initialize(void) {
  ModuleState& s = state();
  create_root_context();
  // The interrupt flag's query is fetched anew for every call.
  s.root->interrupt_pending = &host_interrupt_pending;
  if (s.record.first_time) {
    s.record.first_time = false;
    s.non_finite.inf = mxGetInf();
    s.non_finite.minus_inf = -s.non_finite.inf;
    s.non_finite.nan = mxGetNaN();
    s.non_finite.inf_single = static_cast<float>(s.non_finite.inf);
    s.non_finite.minus_inf_single = -s.non_finite.inf_single;
    s.non_finite.nan_single = static_cast<float>(s.non_finite.nan);
  }
}

void Quorvant_terminate(void) { destroy_root_context(); }

void Quorvant_atexit(void) {
  ModuleState& s = state();
  create_root_context();
  create_module_locks();
  // Nothing here can fail, so no error can escape into the host while it
  // unloads the module.
  destroy_root_context();
  // Exit-time clean-up of the creation record: a later load starts afresh.
  s.record.first_time = true;
  destroy_module_locks();
}

}  // extern "C"
